/*
 * Stores multi-column ledger definitions in dlz_info, one row per column carrying the ledger's
 * name, its summary account, the column's code, caption and side, and builds ledgers from them.
 * build starts from the account's posted opening and each column's prior year turnover. It then
 * reads the lines under the account in date order, merging consecutive lines of one voucher into a
 * single row whose amounts, column amounts and running balance accumulate, and adds month and year
 * totals. toRowSet and gridColumns name the columns d1, d2 and so on, by their index in the
 * definition's code order.
 */
#include "core/ledger/multicolumnledger.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/transaction.h"
#include "core/ledger/detailledger.h"
#include "core/masterdata/accountcodes.h"
#include "core/masterdata/accountlookup.h"

#include <QHash>

#include <algorithm>

namespace MultiColumnLedger {

using Balances::Side;

QString sideText(Side side)
{
    return side == Side::Debit ? QStringLiteral("借") : QStringLiteral("贷");
}

QList<Listed> list(const QSqlDatabase &db)
{
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("select distinct name,itembm from dlz_info order by name"));
    QList<Listed> found;
    while (query.next())
        found.append({query.value(0).toString(), query.value(1).toString()});
    // The same order on every server, whatever its collation.
    std::stable_sort(found.begin(), found.end(),
                     [](const Listed &a, const Listed &b) { return a.name < b.name; });
    return found;
}

std::optional<Definition> load(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("select itembm,columnbm,columnmc,fx from dlz_info where name=? order by "
                       "columnbm"),
        {name});
    Definition definition;
    definition.name = name;
    bool found = false;
    while (query.next()) {
        found = true;
        // Every row overwrites the account, so the definition keeps the itembm of the last row
        // read.
        definition.account = query.value(0).toString();
        definition.columns.append({query.value(1).toString(), query.value(2).toString(),
                                   Balances::sideOfText(query.value(3).toString())});
    }
    // A name with no rows in dlz_info counts as no definition.
    if (!found)
        return std::nullopt;
    // Code order as the program compares codes, whatever the server's collation.
    std::stable_sort(definition.columns.begin(), definition.columns.end(),
                     [](const Column &a, const Column &b) { return a.code < b.code; });
    return definition;
}

Status checkAccount(const QSqlDatabase &db, const QString &code)
{
    // An empty code and an account without sub-codes get the same refusal, prefixed by the code.
    if (code.isEmpty() || findAccount(db, code).kind != CodeLookup::HasSubCodes)
        return Refusal{code + QStringLiteral("不是汇总科目!  ")};
    return Done{};
}

QList<Column> arrange(const QSqlDatabase &db, const QString &account)
{
    QList<Column> columns;
    if (account.isEmpty())
        return columns;
    // The prefix test together with itembm>account yields every account below the given one at any
    // depth, but not the account itself: for "5501", both "550101" and "55010101".
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select itembm,itemmc,jhd from iteminfo where "
                                               "substr(itembm,1,?)=? and itembm>? order by itembm"),
                                {account.size(), account, account});
    while (query.next())
        columns.append({query.value(0).toString(), query.value(1).toString(),
                        Balances::sideOfJhd(query.value(2).toInt())});
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column &a, const Column &b) { return a.code < b.code; });
    return columns;
}

Status save(const QSqlDatabase &db, const Definition &definition, const QString &oldName)
{
    // Checks run before anything is written, so a refusal leaves dlz_info unchanged.
    if (const Status account = checkAccount(db, definition.account); !account)
        return account;
    const QString name = definition.name.trimmed();
    if (name.isEmpty())
        return Refusal{QStringLiteral("多栏帐名称不能为空!  ")};
    if (definition.columns.isEmpty())
        return Refusal{QStringLiteral("栏目不能为空!  ")};
    // Every column, not only the current one, must lie under the account: a column outside it
    // would never receive an amount.
    for (const Column &column : definition.columns) {
        if (!column.code.startsWith(definition.account))
            return Refusal{QStringLiteral("栏目不是多栏帐下级科目!  ")};
    }
    // An empty old name is bound as text: a null would make the comparison unknown.
    const QString old = oldName.isNull() ? QStringLiteral("") : oldName;
    // Another ledger already stored under the new name is a duplicate; the ledger's own old name
    // is excluded.
    if (!Sql::rows(db,
                   QStringLiteral("select distinct name from dlz_info where name=? and name<>?"),
                   {name, old})
             .isEmpty())
        return Refusal{QStringLiteral("多栏帐名称重复,请重新输入。  ")};

    Transaction transaction(db);
    // Replaces the definition as a whole. For a new ledger, old is empty, so this deletes the rows
    // stored under an empty name.
    Sql::exec(db, QStringLiteral("delete from dlz_info where name=?"), {old});
    if (old != name)
        Sql::exec(db, QStringLiteral("delete from dlz_info where name=?"), {name});
    QList<QVariantList> rows;
    for (const Column &column : definition.columns)
        rows.append({name, definition.account, column.code, column.caption.left(60),
                     sideText(column.side)});
    Sql::execBatch(db,
                   QStringLiteral("insert into dlz_info (name,itembm,columnbm,columnmc,fx) "
                                  "values (?,?,?,?,?)"),
                   rows);
    transaction.commit();
    return Done{};
}

void remove(const QSqlDatabase &db, const QString &name)
{
    Sql::exec(db, QStringLiteral("delete from dlz_info where name=?"), {name});
}

Status checkPeriod(const OpenBooks &books, int year, int fromMonth, int toMonth)
{
    // A first month below 1, a last month above 12 and a reversed span all get the same refusal.
    // Only the first month is then checked against the books.
    if (fromMonth < 1 || toMonth > 12 || fromMonth > toMonth)
        return Refusal{QStringLiteral("起始月份不能大于终止月份")};
    return DetailLedger::checkPeriod(books, year, fromMonth);
}

Result<Ledger> build(const QSqlDatabase &db, const OpenBooks &books, const Request &request,
                     const QString &name)
{
    // The definition is loaded before the period is checked, so an unknown name is refused first.
    const std::optional<Definition> definition = load(db, name);
    if (!definition)
        return Refusal{QStringLiteral("请选择多栏帐    ")};
    if (const Status period = checkPeriod(books, request.year, request.fromMonth, request.toMonth);
        !period)
        return Refusal{period.message()};
    return build(db, books, request, *definition);
}

namespace {

// The ledger being built: the running figures and the rows so far.
struct Run
{
    const Request &request;
    Ledger &ledger;
    Money balance, yearDebit, yearCredit, monthDebit, monthCredit;
    // Parallel to the definition's columns: element i belongs to column i.
    QList<Money> monthColumns, yearColumns;
    int month = 0;

    QString direction() const
    {
        if (balance.isZero())
            return QStringLiteral("平");
        // Uses the summary account's side whatever the sign of the balance.
        return sideText(ledger.side);
    }

    Row row(RowKind kind) const
    {
        Row row;
        row.kind = kind;
        row.year = request.year;
        // Every row gets one amount per column, so the totals in toRowSet stay aligned with the
        // d1, d2 names.
        row.columns.resize(monthColumns.size());
        return row;
    }

    void totals()
    {
        const QDate last = Balances::MonthLastDay(request.year, month);
        Row total = row(RowKind::MonthTotal);
        total.summary = QStringLiteral("本月合计");
        total.date = last;
        total.debit = monthDebit;
        total.credit = monthCredit;
        total.columns = monthColumns;
        total.balance = balance;
        total.direction = direction();
        ledger.rows.append(total);
        Row year = row(RowKind::YearTotal);
        year.summary = QStringLiteral("本年累计");
        year.date = last;
        year.debit = yearDebit;
        year.credit = yearCredit;
        year.columns = yearColumns;
        ledger.rows.append(year);
    }
};

} // namespace

Ledger build(const QSqlDatabase &db, const OpenBooks &books, const Request &request,
             const Definition &definition)
{
    Ledger ledger;
    ledger.definition = definition;
    const QString &code = definition.account;
    const CodeLevels levels = CodeLevels::fromBooks(books);
    const CodeLookup account = findAccount(db, code);
    // The ledger's side, name and full name come from the summary account, not from its columns.
    ledger.side = Balances::sideOfJhd(account.direction);
    ledger.name = account.name;
    ledger.fullName = AccountFullName(db, code, levels).left(80);

    // The account's and every column's posted figures before the first month, from one read of
    // the year's balance rows.
    const Balances::YearBalances balances(db, request.year);
    const Balances::Opening opening =
        balances.ReadAccountOpening(request.fromMonth, code, ledger.side);
    Run run{request, ledger};
    run.balance = opening.balance;
    run.yearDebit = opening.debitsBefore;
    run.yearCredit = opening.creditsBefore;
    run.month = request.fromMonth;
    const qsizetype columns = definition.columns.size();
    run.monthColumns.resize(columns);
    run.yearColumns.resize(columns);
    // A column's year figure starts at its row's ljjf or ljdf plus its debits or credits of the
    // months before fromMonth, by the column's side. A column without a balance row starts at
    // zero.
    for (qsizetype i = 0; i < columns; ++i) {
        const Column &column = definition.columns.at(i);
        if (const Balances::YearRow *row = balances.row(column.code)) {
            run.yearColumns[i] = column.side == Side::Debit
                                     ? row->ljjf + row->debits(1, request.fromMonth - 1)
                                     : row->ljdf + row->credits(1, request.fromMonth - 1);
        }
    }

    Row first = run.row(RowKind::Opening);
    first.summary = QStringLiteral("期初余额");
    first.date = Balances::MonthFirstDay(request.year, request.fromMonth);
    first.balance = run.balance;
    first.direction = run.direction();
    ledger.rows.append(first);

    QSqlQuery lines = Sql::exec(
        db,
        // The accounts under the ledger's come from the chart, so that the index on the line's
        // account finds their lines. The date as a day (handed over faster), the order by the
        // stored date-time.
        QStringLiteral("select kjyf,%1,pzbh,pzzy,itembm,jfje,dfje from account where kjnf=? and "
                       "kjyf>=? and kjyf<=? and itembm in (select itembm from iteminfo where "
                       "substr(itembm,1,?)=?) and jzbz>=? order by account.rq,pzbh,pzfl")
            .arg(SqlDialect::of(db).dayOf(QStringLiteral("rq"))),
        {request.year, request.fromMonth, request.toMonth, code.size(), code,
         request.includeUnposted ? 0 : 1});
    // Reset on each month change, so a voucher number that recurs in a new month starts a new row.
    int number = -1; // the voucher of the current row, none yet
    qsizetype current = -1;
    while (lines.next()) {
        const int month = lines.value(0).toInt();
        if (month != run.month) {
            run.totals();
            run.month = month;
            number = -1;
            run.monthDebit = run.monthCredit = Money();
            // Month figures start again from zero, while the year figures keep running.
            std::fill(run.monthColumns.begin(), run.monthColumns.end(), Money());
        }
        const int lineNumber = lines.value(2).toInt();
        // Consecutive lines with the same voucher number merge into one row, which shows the
        // running balance after its last line.
        if (lineNumber != number) {
            number = lineNumber;
            Row row = run.row(RowKind::Voucher);
            row.month = month;
            row.date = Sql::dateOf(lines.value(1));
            row.number = number;
            row.summary = lines.value(3).toString();
            ledger.rows.append(row);
            current = ledger.rows.size() - 1;
        }
        const QString lineCode = lines.value(4).toString();
        const Money debit = Money::fromSqlValue(lines.value(5));
        const Money credit = Money::fromSqlValue(lines.value(6));
        run.monthDebit += debit;
        run.yearDebit += debit;
        run.monthCredit += credit;
        run.yearCredit += credit;
        // On a credit-side ledger, a credit of 80 raises the balance by 80 and a debit lowers it.
        run.balance += ledger.side == Side::Debit ? debit - credit : credit - debit;
        // Taken after the possible append above, so a growing list cannot leave the reference
        // stale.
        Row &row = ledger.rows[current];
        row.debit += debit;
        row.credit += credit;
        row.balance = run.balance;
        row.direction = run.direction();
        // A line feeds every column whose account holds it, on the column's side only.
        for (qsizetype i = 0; i < columns; ++i) {
            const Column &column = definition.columns.at(i);
            // A prefix test, so a line of a code below the column's account also feeds the column.
            if (!lineCode.startsWith(column.code))
                continue;
            // A debit column takes only debits: a credit line of 30 adds nothing to it, and a zero
            // amount is skipped.
            const Money amount = column.side == Side::Debit ? debit : credit;
            if (amount.isZero())
                continue;
            run.monthColumns[i] += amount;
            run.yearColumns[i] += amount;
            row.columns[i] += amount;
        }
    }
    // Closes the last month with lines, or fromMonth when there were none.
    run.totals();
    return ledger;
}

RowSet toRowSet(const Ledger &ledger)
{
    QList<RowSet::Column> names = {{QStringLiteral("kjnf")},
                                   {QStringLiteral("kjyf")},
                                   {QStringLiteral("rq"), QStringLiteral("日期")},
                                   {QStringLiteral("pzbh"), QStringLiteral("凭证号")},
                                   {QStringLiteral("pzzy"), QStringLiteral("摘要")},
                                   {QStringLiteral("itembm")},
                                   {QStringLiteral("jfje"), QStringLiteral("借方")},
                                   {QStringLiteral("dfje"), QStringLiteral("贷方")},
                                   {QStringLiteral("kmmc")},
                                   {QStringLiteral("kmmc_long")},
                                   {QStringLiteral("jhdmc"), QStringLiteral("方向")},
                                   {QStringLiteral("ye"), QStringLiteral("余额")}};
    const QList<Column> &columns = ledger.definition.columns;
    for (qsizetype i = 0; i < columns.size(); ++i)
        names.append({QStringLiteral("d%1").arg(i + 1), columns.at(i).caption});
    RowSet set(names);
    const auto amount = [](Money value) {
        // Zero amounts become null, so empty columns show blank.
        return value.isZero() ? QVariant() : QVariant(value.toFixed());
    };
    for (const Row &row : ledger.rows) {
        const bool voucher = row.kind == RowKind::Voucher;
        const bool balance = row.kind != RowKind::YearTotal;
        QVariantList values = {row.year,
                               voucher ? QVariant(row.month) : QVariant(),
                               row.date,
                               voucher ? QVariant(row.number) : QVariant(),
                               row.summary,
                               ledger.definition.account,
                               amount(row.debit),
                               amount(row.credit),
                               ledger.name,
                               ledger.fullName,
                               balance ? QVariant(row.direction) : QVariant(),
                               voucher   ? QVariant(row.balance.toFixed())
                               : balance ? amount(row.balance)
                                         : QVariant()};
        // Column amounts follow the definition's order, matching the d1, d2 names appended above.
        for (const Money &value : row.columns)
            values.append(amount(value));
        set.appendRow(values);
    }
    return set;
}

QList<GridColumn> gridColumns(const Ledger &ledger)
{
    QList<GridColumn> grid = {{QStringLiteral("rq"), QStringLiteral("日期")},
                              {QStringLiteral("pzbh"), QStringLiteral("凭证号")},
                              {QStringLiteral("pzzy"), QStringLiteral("摘要")}};
    const QList<Column> &columns = ledger.definition.columns;
    // Appends, in definition order, the columns on the wanted side and then that side's amount
    // column. The amount column gets the total caption when at least one column lies on that side
    // and the plain caption otherwise.
    const auto side = [&](Side wanted) {
        bool any = false;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (columns.at(i).side == wanted) {
                grid.append({QStringLiteral("d%1").arg(i + 1), columns.at(i).caption});
                any = true;
            }
        }
        const bool debit = wanted == Side::Debit;
        grid.append({debit ? QStringLiteral("jfje") : QStringLiteral("dfje"),
                     debit ? (any ? QStringLiteral("借方合计") : QStringLiteral("借方"))
                           : (any ? QStringLiteral("贷方合计") : QStringLiteral("贷方"))});
    };
    // The ledger's own side comes first. For a debit ledger with d1 debit, d2 credit and d3 debit,
    // the grid runs rq, pzbh, pzzy, d1, d3, jfje, d2, dfje, jhdmc, ye.
    side(ledger.side);
    side(ledger.side == Side::Debit ? Side::Credit : Side::Debit);
    grid.append({QStringLiteral("jhdmc"), QStringLiteral("方向")});
    grid.append({QStringLiteral("ye"), QStringLiteral("余额")});
    return grid;
}

} // namespace MultiColumnLedger
