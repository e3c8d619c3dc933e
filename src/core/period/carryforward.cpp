/*
 * Builds the month's profit-and-loss carry-forward proposal without writing anything. propose
 * first refuses a month with unposted lines or one that already carries the carry-forward marker.
 * It then walks the category-5 accounts in code order, keeps the leaves with a nonzero closing
 * balance, and gives each a line that clears that balance. Their net goes to the account chosen by
 * profitAccount, on a line placed first.
 */
#include "core/period/carryforward.h"

#include "core/db/sql.h"
#include "core/ledger/balances.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

CarryForwardProposal refusal(CarryForwardProposal::Kind kind, const QString &message)
{
    CarryForwardProposal proposal;
    proposal.kind = kind;
    proposal.message = message;
    return proposal;
}

bool anyLine(const QSqlDatabase &db, const QString &condition, QVariantList values)
{
    // The condition's own placeholders are bound first and then year and month, so for "pzly=?"
    // the values are {Origin, year, month}.
    return Sql::scalar(db,
                       QStringLiteral("select 1 from account where %1 and kjnf=? and kjyf=? "
                                      "limit 1")
                           .arg(condition),
                       values)
        .isValid();
}

// The chart's codes in text order; a leaf is a code the next one does not extend.
QStringList chartCodes(const QSqlDatabase &db)
{
    QStringList codes;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select itembm from iteminfo"));
    while (query.next())
        codes.append(query.value(0).toString());
    // Sorting places each code's descendants right after it, as in 5101, 510101, 510102, 5102,
    // which isLeaf relies on.
    std::sort(codes.begin(), codes.end());
    return codes;
}

bool isLeaf(const QStringList &sortedCodes, const QString &code)
{
    // The first greater code is the first child if there is one: 5101 is followed by 510101, so it
    // is not a leaf, while 510102 is followed by 5102 and is a leaf.
    const auto next = std::upper_bound(sortedCodes.cbegin(), sortedCodes.cend(), code);
    return next == sortedCodes.cend() || !next->startsWith(code);
}

} // namespace

QString CarryForward::profitAccount(const QSqlDatabase &db)
{
    QSqlQuery query =
        Sql::exec(db,
                  QStringLiteral("select itembm from iteminfo where itemmc like ? "
                                 "or itembm=? or itembm=?"),
                  {QStringLiteral("%本年利润%"), QStringLiteral("321"), QStringLiteral("3131")});
    QString best;
    // Text order decides, so "321" beats "3131" because '2' > '1'. With no matching row, the empty
    // starting value is returned.
    while (query.next())
        best = std::max(best, query.value(0).toString());
    return best;
}

CarryForwardProposal CarryForward::propose(const QSqlDatabase &db, int year, int month)
{
    using Balances::Side;
    if (anyLine(db, QStringLiteral("jzbz<1"), {year, month}))
        return refusal(CarryForwardProposal::NotAllPosted, CarryForwardMessages::NotAllPosted);
    if (anyLine(db, QStringLiteral("pzly=?"), {CarryForward::Origin, year, month}))
        return refusal(CarryForwardProposal::AlreadyCarried, CarryForwardMessages::AlreadyCarried);

    const QStringList codes = chartCodes(db);
    const Balances::YearBalances balances(db, year);
    CarryForwardProposal proposal;
    QSqlQuery accounts =
        Sql::exec(db, QStringLiteral("select itembm,jhd from iteminfo where zl=5 order by itembm"));
    QList<std::pair<QString, int>> candidates;
    while (accounts.next())
        candidates.append({accounts.value(0).toString(), accounts.value(1).toInt()});
    std::sort(candidates.begin(), candidates.end());
    for (const auto &[code, jhd] : candidates) {
        if (!isLeaf(codes, code))
            continue;
        const Side side = Balances::sideOfJhd(jhd);
        const Balances::YearRow *row = balances.row(code);
        const Money closing = row ? row->balanceAfter(month, side) : Money();
        if (closing.isZero())
            continue;
        GeneratedLine line{code, CarryForward::Summary, {}, {}, CarryForward::Origin};
        // A debit-side account with a closing balance of 600 is credited 600, which lowers profit.
        // A credit-side account with 1000 is debited 1000, which raises it, leaving a profit of
        // 400.
        if (side == Side::Debit) {
            line.dfje = closing;
            proposal.profit -= closing;
        } else {
            line.jfje = closing;
            proposal.profit += closing;
        }
        proposal.lines.append(line);
    }
    if (proposal.lines.isEmpty())
        return refusal(CarryForwardProposal::NothingToCarry, CarryForwardMessages::NothingToCarry);
    proposal.profitAccount = profitAccount(db);
    if (proposal.profitAccount.isEmpty())
        return refusal(CarryForwardProposal::NoProfitAccount,
                       CarryForwardMessages::NoProfitAccount);
    GeneratedLine first{
        proposal.profitAccount, CarryForward::Summary, {}, {}, CarryForward::Origin};
    // With a profit of 400 the profit account is credited 400, balancing the 1000 debit against
    // 600+400 in credits. A loss is debited at its absolute value.
    if (proposal.profit >= Money())
        first.dfje = proposal.profit;
    else
        first.jfje = -proposal.profit;
    proposal.lines.prepend(first);
    return proposal;
}
