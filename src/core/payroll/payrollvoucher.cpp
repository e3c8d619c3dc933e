/*
 * Builds the payroll distribution voucher. Rules are read, with blank ones seeded on first use,
 * and renumbered. propose then refuses a voucher period that already holds the payroll marker,
 * reads the month's payroll rows once, and sums each complete rule's formula over the rows of its
 * department prefix. The amounts are written back to the rules, and linesOf turns each nonzero
 * amount into a credit line and a debit line, optionally merging them per account and side through
 * charge.
 */
#include "core/payroll/payrollvoucher.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/payroll/payrollformula.h"
#include "core/payroll/payrollitems.h"

#include <QSqlQuery>

namespace PayrollVoucher {

namespace {

using PayrollFormula::Program;
using PayrollMonth::Month;

struct PayRow
{
    QString bmbm;
    PayrollFormula::RowValues values;
};

QList<PayRow> payRows(const QSqlDatabase &db, Month month)
{
    QStringList columns;
    // The query selects je1..jeLastField after bmbm, so query column n holds field n and the loop
    // below stores it under key n.
    for (int n = 1; n <= PayrollItems::LastField; ++n)
        columns << QStringLiteral("je%1").arg(n);
    QSqlQuery query =
        Sql::exec(db,
                  QStringLiteral("select bmbm, %1 from gz_list where nian=? and yue=?")
                      .arg(columns.join(u',')),
                  {month.year, month.month});
    QList<PayRow> rows;
    while (query.next()) {
        PayRow row{query.value(0).toString().trimmed(), {}};
        for (int n = 1; n <= PayrollItems::LastField; ++n)
            row.values[n] = Money::fromSqlValue(query.value(n));
        rows.append(row);
    }
    return rows;
}

// The rule's amount: its formula on every row of its department, each rounded to cents.
Result<Money> amountOf(const Rule &rule, const QList<PayRow> &rows, const QStringList &names,
                       const QList<int> &fields)
{
    const Result<Program> program = PayrollFormula::compile(rule.exp, names, fields);
    if (!program)
        return Refusal{PayrollMonth::Messages::formulaError(rule.exp.trimmed(), program.message())};
    Money sum;
    for (const PayRow &row : rows) {
        // This is a prefix test: a rule on department 01 takes the rows of 01, 0101, 0102 and so
        // on. complete() has already kept out rules with an empty department.
        if (!row.bmbm.startsWith(rule.bmbm))
            continue;
        Program::Failure failure = Program::Failure::None;
        sum += program->evaluate(row.values, &failure);
        // One failing row refuses the whole rule, and propose then refuses the whole proposal.
        if (failure != Program::Failure::None)
            return Refusal{PayrollMonth::Messages::formulaError(rule.exp.trimmed())};
    }
    return sum;
}

// Adds the amount to the side's line of the account when merging and one exists, otherwise
// appends a line.
void charge(QList<GeneratedLine> *lines, const QString &account, Money amount, bool debit,
            bool merge)
{
    if (merge) {
        for (GeneratedLine &line : *lines) {
            // Only a line that already holds an amount on this side can absorb the new amount, so
            // a credit never lands on that account's debit line. Example: rule A (debit 5001,
            // credit 2211, 100) and rule B (debit 5002, credit 2211, 50) give three lines: credit
            // 2211 150, debit 5001 100, debit 5002 50.
            Money &side = debit ? line.jfje : line.dfje;
            if (line.itembm == account && !side.isZero()) {
                side += amount;
                return;
            }
        }
    }
    GeneratedLine line{account, Summary, {}, {}, Origin};
    (debit ? line.jfje : line.dfje) = amount;
    lines->append(line);
}

} // namespace

bool Rule::complete() const
{
    return !bmbm.trimmed().isEmpty() && !exp.trimmed().isEmpty() && !jfkm.trimmed().isEmpty()
           && !dfkm.trimmed().isEmpty();
}

QList<Rule> rules(const QSqlDatabase &db)
{
    // An empty table gets InitialRules blank rows with ids 1..InitialRules, so the grid has rows
    // to fill. These rows stay incomplete and give no amount until they are edited.
    if (Sql::scalar(db, QStringLiteral("select count(*) from gz_PZitem")).toInt() == 0) {
        QList<QVariantList> empty;
        for (int id = 1; id <= InitialRules; ++id)
            empty.append(QVariantList{id});
        Sql::execBatch(db,
                       QStringLiteral("insert into gz_PZitem (id, bmbm, exp, jfkm, dfkm, je) "
                                      "values (?, '', '', '', '', 0)"),
                       empty);
    }
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select id, bmbm, exp, jfkm, dfkm, je from gz_PZitem order by id"));
    QList<Rule> result;
    while (query.next())
        result.append({query.value(0).toInt(), query.value(1).toString().trimmed(),
                       query.value(2).toString(), query.value(3).toString().trimmed(),
                       query.value(4).toString().trimmed(), Money::fromSqlValue(query.value(5))});
    return result;
}

void saveRules(const QSqlDatabase &db, const QList<Rule> &rules)
{
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const Rule &rule = rules.at(i);
        // Ids are reassigned from list position, so the stored order is the list order whatever
        // ids the rules carried.
        rows.append({int(i + 1), rule.bmbm, rule.exp.trimmed(), rule.jfkm, rule.dfkm,
                     rule.je.toSqlValue()});
    }
    // The delete and the insert run in one transaction that is committed only after both, so the
    // table is replaced as a whole.
    Transaction transaction(db);
    Sql::exec(db, QStringLiteral("delete from gz_PZitem"));
    Sql::execBatch(db,
                   QStringLiteral("insert into gz_PZitem (id, bmbm, exp, jfkm, dfkm, je) "
                                  "values (?, ?, ?, ?, ?, ?)"),
                   rows);
    transaction.commit();
}

Result<Proposal> propose(const QSqlDatabase &db, Month voucherPeriod, Month payrollMonth,
                         bool merge)
{
    Proposal proposal{rules(db), {}};
    // Saving right after reading renumbers the stored rules, and this happens even when the checks
    // below refuse.
    saveRules(db, proposal.rules);
    if (Sql::scalar(db,
                    QStringLiteral("select itembm from account where pzly=? and kjnf=? and kjyf=?"),
                    {Origin, voucherPeriod.year, voucherPeriod.month})
            .isValid())
        return Refusal{Messages::AlreadyMade};
    QStringList names;
    QList<int> fields;
    for (const PayrollItems::Item &item : PayrollItems::inUse(db)) {
        names << item.xmmc;
        fields << item.fieldId;
    }
    const QList<PayRow> rows = payRows(db, payrollMonth);
    bool any = false;
    for (Rule &rule : proposal.rules) {
        // The amount is reset first, so an incomplete rule stores 0 and gives no line instead of
        // keeping an old amount.
        rule.je = Money();
        if (!rule.complete())
            continue;
        const Result<Money> amount = amountOf(rule, rows, names, fields);
        // A formula error returns before the second save, so the amounts already computed for
        // earlier rules are not stored.
        if (!amount)
            return Refusal{amount.message()};
        rule.je = amount.value();
        any = any || !rule.je.isZero();
    }
    saveRules(db, proposal.rules);
    if (!any)
        return Refusal{Messages::NothingToCharge};
    proposal.lines = linesOf(proposal.rules, merge);
    return proposal;
}

QList<GeneratedLine> linesOf(const QList<Rule> &rules, bool merge)
{
    QList<GeneratedLine> lines;
    for (const Rule &rule : rules) {
        if (rule.je.isZero())
            continue;
        charge(&lines, rule.dfkm, rule.je, false, merge);
        charge(&lines, rule.jfkm, rule.je, true, merge);
    }
    return lines;
}

} // namespace PayrollVoucher
