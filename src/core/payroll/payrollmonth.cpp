/*
 * Opens, edits and recalculates one month of gz_list. A recalculation first builds a plan:
 * statements() lists the formula texts in computing order, and plan() compiles each one against
 * the names and columns of the items in use, so a bad formula is refused before the database is
 * touched. Then, inside one transaction, bringInLine() makes the rows match the active employees
 * and readRows() loads all fifty money columns of each row. compute() evaluates each step over
 * every row in memory and stores the result in the row, so later steps read earlier results.
 * writeRows() then stores only the computed columns. A compute failure returns without committing.
 */
#include "core/payroll/payrollmonth.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/payroll/payrollformula.h"
#include "core/payroll/payrollitems.h"

#include <QHash>
#include <QSqlQuery>

namespace PayrollMonth {

namespace {

using PayrollFormula::Program;
using PayrollFormula::RowValues;
using PayrollItems::Item;

// One statement of the recalculation: an item, the formula text it is computed by (for a total
// without a formula of its own, the default text built for it) and the compiled formula.
struct Computation
{
    // The item's name, or empty when a total has no gz_xm row.
    QString item;
    QString formula;
    // The gz_list column the result is written to.
    int field = 0;
    Program program;
};

// Yields "je1, je2, …, je50": every money column, in number order.
QString allColumns()
{
    QStringList columns;
    for (int n = 1; n <= PayrollItems::LastField; ++n)
        columns << QStringLiteral("je%1").arg(n);
    return columns.join(QStringLiteral(", "));
}

// The texts the recalculation computes, in its order: additions with a formula, gross pay,
// deductions with a formula, total deductions, net pay.
QList<std::pair<const Item *, QString>> statements(const QList<Item> &used, const QList<Item> &all)
{
    // Looks a column up among all items, in use or not; nullptr when no row holds it.
    const auto reserved = [&](int field) -> const Item * {
        for (const Item &item : all) {
            if (item.fieldId == field)
                return &item;
        }
        return nullptr;
    };
    // Builds the default sum for a total and starts it with 0, so a kind with no items still gives
    // a valid formula: additions A and B give 0+A+B. Only items in use count. Each one that has
    // its own formula is queued, in id order, ahead of its total, so the total reads the freshly
    // computed value.
    const auto ofKind = [&](const QString &kind, QList<std::pair<const Item *, QString>> *out) {
        QString sum = QStringLiteral("0");
        for (const Item &item : used) {
            if (item.reserved() || item.zjbz != kind)
                continue;
            sum += QStringLiteral("+") + item.xmmc;
            if (item.computed())
                out->append({&item, item.exp.trimmed()});
        }
        return sum;
    };
    // A total's own formula takes precedence over the default sum; when the reserved row is
    // missing, the statement still goes in with a null item.
    const auto total = [&](int field, const QString &fallback,
                           QList<std::pair<const Item *, QString>> *out) {
        const Item *item = reserved(field);
        const QString own = item ? item->exp.trimmed() : QString();
        out->append({item, own.isEmpty() ? fallback : own});
    };
    QList<std::pair<const Item *, QString>> out;
    const QString gross = ofKind(PayrollItems::Addition, &out);
    total(PayrollItems::GrossField, gross, &out);
    const QString deductions = ofKind(PayrollItems::Deduction, &out);
    total(PayrollItems::DeductionsField, deductions, &out);
    total(PayrollItems::NetField,
          PayrollItems::GrossName + QStringLiteral("-") + PayrollItems::DeductionsName, &out);
    return out;
}

Result<QList<Computation>> plan(const QSqlDatabase &db)
{
    const QList<Item> all = PayrollItems::all(db);
    const QList<Item> used = PayrollItems::inUse(db);
    QStringList names;
    QList<int> fields;
    for (const Item &item : used) {
        names << item.xmmc;
        fields << item.fieldId;
    }
    const int totalFields[] = {PayrollItems::GrossField, PayrollItems::DeductionsField,
                               PayrollItems::NetField};
    QList<Computation> plan;
    int totalIndex = 0;
    // names and fields are passed in step, so a name in a formula reads that item's column.
    for (const auto &[item, formula] : statements(used, all)) {
        const Result<Program> program = PayrollFormula::compile(formula, names, fields);
        // The refusal quotes the formula text that failed, together with the compile message.
        if (!program)
            return Refusal{Messages::formulaError(formula, program.message())};
        // Only total() emits a reserved item or a null one, so these are exactly the three totals.
        // Their columns come from totalFields in the order statements() emits them, so the third
        // total goes to NetField even without a reserved row.
        const bool isTotal = !item || item->reserved();
        const int field = isTotal ? totalFields[totalIndex++] : item->fieldId;
        plan.append({item ? item->xmmc : QString(), formula, field, program.value()});
    }
    return plan;
}

// Trims and lowers A–Z only, so employee numbers match regardless of ASCII case and surrounding
// blanks, while every other character must match exactly.
QString asciiLower(const QString &text)
{
    QString lower = text.trimmed();
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lower;
}

// Step one: a row per active employee, in the employee's current department; the rows of
// everybody else go.
Outcome bringInLine(const QSqlDatabase &db, Month month)
{
    // Keyed by the folded number; if two active numbers fold to the same key, the one read later
    // replaces the earlier.
    QHash<QString, QVariantList> active;
    for (const QVariantList &employee :
         Sql::rows(db, QStringLiteral("select ygbh, bmbm from gz_YGInfo where zz=1 order by ygbh")))
        active.insert(asciiLower(employee.at(0).toString()), employee);
    QList<QVariantList> updates, deletions;
    QSet<QString> matched;
    for (const QVariantList &row :
         Sql::rows(db, QStringLiteral("select ygbh, bmbm from gz_list where nian=? and yue=?"),
                   {month.year, month.month})) {
        // A row whose folded number matches no active employee is deleted. A matched row keeps its
        // stored number, and its department is updated only when it differs.
        const auto found = active.constFind(asciiLower(row.at(0).toString()));
        if (found == active.constEnd()) {
            deletions.append({month.year, month.month, row.at(0)});
            continue;
        }
        // Remembers the keys that already have a row, so the insertion pass below adds rows only
        // for active employees without one.
        matched.insert(found.key());
        if (row.at(1).toString() != found->at(1).toString())
            updates.append({found->at(1), month.year, month.month, row.at(0)});
    }
    QList<QVariantList> insertions;
    for (auto it = active.constBegin(); it != active.constEnd(); ++it) {
        if (!matched.contains(it.key()))
            insertions.append({month.year, month.month, it->at(0), it->at(1)});
    }
    // The changes are written only after all reading is done. New rows are given only year, month,
    // number and department, so no money column is set for them.
    Sql::execBatch(db, QStringLiteral("delete from gz_list where nian=? and yue=? and ygbh=?"),
                   deletions);
    Sql::execBatch(
        db, QStringLiteral("update gz_list set bmbm=? where nian=? and yue=? and ygbh=?"), updates);
    Sql::execBatch(db,
                   QStringLiteral("insert into gz_list (nian, yue, ygbh, bmbm) values (?,?,?,?)"),
                   insertions);
    // The row count is left at 0 here; recalculate() fills it in after reading the rows.
    return {0, int(insertions.size()), int(deletions.size())};
}

struct Row
{
    QString ygbh;
    // Indexed by column number: values[n] is jeN, and index 0 is unused.
    RowValues values;
};

QList<Row> readRows(const QSqlDatabase &db, Month month)
{
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("select ygbh, %1 from gz_list where nian=? and yue=? order by ygbh")
            .arg(allColumns()),
        {month.year, month.month});
    QList<Row> rows;
    while (query.next()) {
        // Every column from je1 to je50 is read, because formulas may name any item in use. Query
        // position n is jeN because ygbh sits at position 0.
        Row row{query.value(0).toString(), {}};
        for (int n = 1; n <= PayrollItems::LastField; ++n)
            row.values[n] = Money::fromSqlValue(query.value(n));
        rows.append(row);
    }
    return rows;
}

// Computes every formula on every row in memory, in plan order; a failure names the item and
// the employee.
Status compute(const QList<Computation> &plan, QList<Row> *rows)
{
    // Steps form the outer loop and rows the inner one, so on every row a step sees what earlier
    // steps wrote, as the gross total does after the additions. The first failure stops everything
    // and names the item, the formula and the trimmed employee number; nothing is written.
    for (const Computation &step : plan) {
        for (Row &row : *rows) {
            Program::Failure failure = Program::Failure::None;
            const Money value = step.program.evaluate(row.values, &failure);
            if (failure == Program::Failure::DivideByZero)
                return Refusal{Messages::divideByZero(step.item, step.formula, row.ygbh.trimmed())};
            if (failure == Program::Failure::OutOfRange)
                return Refusal{Messages::outOfRange(step.item, step.formula, row.ygbh.trimmed())};
            row.values[step.field] = value;
        }
    }
    return Done{};
}

void writeRows(const QSqlDatabase &db, Month month, const QList<Computation> &plan,
               const QList<Row> &rows)
{
    // Each target column is assigned once, in plan order. The plan always holds the three totals,
    // so the SET list is never empty.
    QList<int> fields;
    QStringList assignments;
    for (const Computation &step : plan) {
        if (fields.contains(step.field))
            continue;
        fields << step.field;
        assignments << QStringLiteral("je%1=?").arg(step.field);
    }
    QList<QVariantList> batch;
    batch.reserve(rows.size());
    for (const Row &row : rows) {
        QVariantList values;
        for (const int field : fields)
            values << row.values.at(field).toSqlValue();
        // The key values follow the amounts to match the placeholder order of the statement below.
        values << month.year << month.month << row.ygbh;
        batch.append(values);
    }
    Sql::execBatch(db,
                   QStringLiteral("update gz_list set %1 where nian=? and yue=? and ygbh=?")
                       .arg(assignments.join(QStringLiteral(", "))),
                   batch);
}

} // namespace

QString Messages::formulaError(const QString &formula, const QString &reason)
{
    const QString text = QStringLiteral("公式定义错'") + formula + QStringLiteral("'");
    // Without a reason the message is only the quoted formula.
    return reason.isEmpty() ? text : text + QStringLiteral("：") + reason;
}

QString Messages::divideByZero(const QString &item, const QString &formula, const QString &employee)
{
    return QStringLiteral("工资项目'%1'的公式'%2'对员工%3被零除，本月工资未重新计算。")
        .arg(item, formula, employee);
}

QString Messages::outOfRange(const QString &item, const QString &formula, const QString &employee)
{
    return QStringLiteral("工资项目'%1'的公式'%2'对员工%3的结果超出金额范围，本月工资未重新计算。")
        .arg(item, formula, employee);
}

QString Messages::noRow(const QString &employee)
{
    return QStringLiteral("本月没有该员工的工资数据：%1").arg(employee);
}

Status checkMonth(Month month, Month opening)
{
    // Compared year first, then month: with opening month 7 of year Y, month 6 of Y is refused,
    // while month 7 of Y and any month of Y+1 pass.
    if (month.year < opening.year || (month.year == opening.year && month.month < opening.month))
        return Refusal{Messages::BeforeStart};
    return Done{};
}

Month previous(Month month)
{
    // January steps back to December of the year before.
    return month.month == 1 ? Month{month.year - 1, 12} : Month{month.year, month.month - 1};
}

int rowCount(const QSqlDatabase &db, Month month)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from gz_list where nian=? and yue=?"),
                       {month.year, month.month})
        .toInt();
}

int copyPrevious(const QSqlDatabase &db, Month month)
{
    // The emptiness test and the copy run in one transaction; the early return leaves it
    // uncommitted.
    Transaction transaction(db);
    if (rowCount(db, month) > 0)
        return 0;
    const Month before = previous(month);
    const QString columns = allColumns();
    // One INSERT…SELECT copies every money column and the old department as they stand, totals
    // included.
    Sql::exec(db,
              QStringLiteral("insert into gz_list (nian, yue, ygbh, bmbm, %1) select ?, ?, ygbh, "
                             "bmbm, %1 from gz_list where nian=? and yue=?")
                  .arg(columns),
              {month.year, month.month, before.year, before.month});
    // The month was empty before the copy, so the count after it equals the number of rows copied.
    const int copied = rowCount(db, month);
    transaction.commit();
    return copied;
}

Status setAmount(const QSqlDatabase &db, Month month, const QString &employee, int fieldId,
                 Money amount)
{
    // The column must belong to an item in use that is neither reserved nor computed; a column of
    // an out-of-use item, or of no item, is refused.
    bool enterable = false;
    for (const Item &item : PayrollItems::inUse(db))
        enterable = enterable || (item.fieldId == fieldId && !item.reserved() && !item.computed());
    if (!enterable)
        return Refusal{Messages::NotEnterable};
    // A missing row gives an invalid scalar; without this test the update would change nothing and
    // still report success.
    if (!Sql::scalar(db,
                     QStringLiteral("select ygbh from gz_list where nian=? and yue=? and ygbh=?"),
                     {month.year, month.month, employee})
             .isValid())
        return Refusal{Messages::noRow(employee)};
    // fieldId has passed the item test above, so only an item's column number is formatted into
    // the SQL.
    Sql::exec(
        db,
        QStringLiteral("update gz_list set je%1=? where nian=? and yue=? and ygbh=?").arg(fieldId),
        {amount.toSqlValue(), month.year, month.month, employee});
    return Done{};
}

Money amount(const QSqlDatabase &db, Month month, const QString &employee, int fieldId)
{
    // A column number outside 1 to 50 returns a default Money without querying.
    if (fieldId < 1 || fieldId > PayrollItems::LastField)
        return {};
    return Money::fromSqlValue(Sql::scalar(
        db,
        QStringLiteral("select je%1 from gz_list where nian=? and yue=? and ygbh=?").arg(fieldId),
        {month.year, month.month, employee}));
}

void removeRow(const QSqlDatabase &db, Month month, const QString &employee)
{
    Sql::exec(db, QStringLiteral("delete from gz_list where nian=? and yue=? and ygbh=?"),
              {month.year, month.month, employee});
}

Result<Outcome> recalculate(const QSqlDatabase &db, Month month)
{
    // The plan is built before the transaction starts, so a formula error refuses before any row
    // is touched.
    const Result<QList<Computation>> steps = plan(db);
    if (!steps)
        return Refusal{steps.message()};
    Transaction transaction(db);
    // Runs inside the transaction, so its row changes are not committed when compute() fails.
    Outcome outcome = bringInLine(db, month);
    QList<Row> rows = readRows(db, month);
    if (const Status computed = compute(steps.value(), &rows); !computed)
        return Refusal{computed.message()};
    writeRows(db, month, steps.value(), rows);
    transaction.commit();
    // The number of rows read after bringing the month in line.
    outcome.rows = int(rows.size());
    return outcome;
}

} // namespace PayrollMonth
