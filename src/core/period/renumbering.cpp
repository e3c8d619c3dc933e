#include "core/period/renumbering.h"

#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

Renumbering::Renumbering(const QSqlDatabase &db, int year, int month)
    : m_db(db)
    , m_year(year)
    , m_month(month)
{}

QList<int> Renumbering::numbers() const
{
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral("select distinct pzbh from account where kjnf=? and kjyf=? order by pzbh"),
        {m_year, m_month});
    QList<int> found;
    while (query.next())
        found.append(query.value(0).toInt());
    return found;
}

std::optional<int> Renumbering::gapIn(const QList<int> &numbers)
{
    for (int k = 1; k <= numbers.size(); ++k) {
        if (numbers.at(k - 1) != k)
            return k - 1;
    }
    return std::nullopt;
}

std::optional<int> Renumbering::firstGap() const
{
    return gapIn(numbers());
}

QString Renumbering::question(int gapAfter)
{
    return QStringLiteral("第") + QString::number(gapAfter)
           + QStringLiteral("号凭证后出现断号，确认重排凭证吗？");
}

Result<int> Renumbering::renumber() const
{
    Transaction transaction(m_db);
    // A voucher saved into the month now waits, then takes the number after the last one.
    PeriodLock::take(m_db, m_year, m_month);
    const QList<int> found = numbers();
    if (!gapIn(found))
        return Refusal{RenumberMessages::NoGap};
    // Splits left behind by deleted vouchers would otherwise attach to the voucher moved onto
    // their number. Number 0 holds the opening values of the cash flow, never a voucher.
    Sql::exec(m_db,
              QStringLiteral("delete from xjll_workSheet where kjnf=? and kjyf=? and pzbh>0 and "
                             "pzbh not in (select distinct pzbh from account where kjnf=? and "
                             "kjyf=?)"),
              {m_year, m_month, m_year, m_month});
    // In ascending order each voucher moves onto a number that is free by then: the vouchers
    // before it already hold the numbers below, those after it stand above its old one.
    QList<QVariantList> moves;
    for (int k = 1; k <= found.size(); ++k) {
        if (found.at(k - 1) != k)
            moves.append({k, m_year, m_month, found.at(k - 1)});
    }
    Sql::execBatch(m_db,
                   QStringLiteral("update account set pzbh=? where kjnf=? and kjyf=? and pzbh=?"),
                   moves);
    Sql::execBatch(
        m_db, QStringLiteral("update xjll_workSheet set pzbh=? where kjnf=? and kjyf=? and pzbh=?"),
        moves);
    transaction.commit();
    return int(moves.size());
}
