// The shipped statements on a busy year, on the backend of LANX_TEST_PROVIDER (LANX_TEST_PG for
// PostgreSQL): a generated book of 1,000,000 lines over the leaf accounts of the template chart,
// one line in eight on the bank account with its cash flow split over the template's items,
// every month posted and its profit carried forward into 本年利润 by a carry-forward voucher.
// Prints the time of generating the income statement (102), the cash-flow statement (103) and
// the balance sheet (101) for a quarter and for the year, each into its workbook.
// Arguments: [lines, default 1000000]

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/period/posting.h"
#include "core/reports/shippedstatements.h"
#include "core/reports/statementbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>
#include <functional>

namespace {

constexpr int Year = 2024;
// These are the posting levels. Bank's code 1002001 is a four-digit parent plus three digits.
const CodeLevels Levels({4, 3, 2, 2, 2, 2});
const QString Bank = QStringLiteral("1002001");
// 本年利润 is kept out of the random lines and only receives each month's carry-forward difference.
const QString Profit = QStringLiteral("3103");

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

QStringList leafAccounts(const QSqlDatabase &db)
{
    QStringList codes;
    // Sorting puts each code directly before the codes that extend it.
    QSqlQuery query = Sql::exec(db, QStringLiteral("select itembm from iteminfo order by itembm"));
    while (query.next())
        codes << query.value(0).toString();
    QStringList leaves;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // A code counts as a parent when the next code in sorted order starts with it. For
        // example, 1002, 1002001, 1003 make 1002 a parent and the other two leaves.
        const bool parent = i + 1 < codes.size() && codes.at(i + 1).startsWith(codes.at(i));
        if (!parent && codes.at(i) != Profit)
            leaves << codes.at(i);
    }
    return leaves;
}

QStringList flowItems(const QSqlDatabase &db)
{
    QStringList items;
    // Only six-character codes are taken as the cash-flow items that bank splits may use.
    QSqlQuery query = Sql::exec(db, QStringLiteral("select bm from xjll_code where length(bm)=6"));
    while (query.next())
        items << query.value(0).toString();
    return items;
}

// Inserts rows in statements of many rows each.
void insertRows(const QSqlDatabase &db, const QString &head, int columns,
                const QList<QVariantList> &rows)
{
    // Each statement carries up to 50 rows. For example, 120 rows go as 50, 50 and 20, and with 15
    // columns that is up to 750 parameters.
    constexpr qsizetype PerStatement = 50;
    // One tuple of placeholders. For example, columns 3 gives "(?,?,?)".
    const QString one =
        QLatin1Char('(') + QStringLiteral("?,").repeated(columns).chopped(1) + QLatin1Char(')');
    for (qsizetype first = 0; first < rows.size(); first += PerStatement) {
        const qsizetype count = std::min(PerStatement, rows.size() - first);
        QStringList tuples;
        QVariantList values;
        for (qsizetype i = first; i < first + count; ++i) {
            tuples << one;
            // The values are flattened in row order, so they line up with the tuples joined below.
            values += rows.at(i);
        }
        Sql::exec(db, head + QStringLiteral(" values ") + tuples.join(QLatin1Char(',')), values);
    }
}

// These 15 columns match, in order, the 15 values lineRow returns.
const QString LineHead = QStringLiteral(
    "insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,dfje,zd,fhbz,fh,jzbz,linecount,"
    "pzly)");

QVariantList lineRow(int month, int voucher, int line, int lines, const QString &code, qint64 debit,
                     qint64 credit, const QVariant &origin = {})
{
    return {Year,
            month,
            voucher,
            line,
            Sql::dateValue(QDate(Year, month, 1 + voucher % 28)),
            QStringLiteral("业务摘要"),
            code,
            Money::fromCents(debit).toSqlValue(),
            Money::fromCents(credit).toSqlValue(),
            QStringLiteral("制单"),
            1,
            QStringLiteral("复核"),
            0,
            lines,
            origin};
}

// A month of balanced vouchers of 2 to 14 lines; the bank's lines are split.
int addMonth(const QSqlDatabase &db, const QStringList &leaves, const QStringList &items, int month,
             int lineCount, QRandomGenerator &random)
{
    QList<QVariantList> rows, splits;
    int voucher = 0;
    for (int written = 0; written < lineCount;) {
        ++voucher;
        // The size is drawn from 2 to 14 and capped by the lines still to write.
        int lines = std::min(2 + int(random.bounded(13)), lineCount - written);
        // If exactly one line would be left over, it joins this voucher. For example, with 5 left
        // and 4 drawn, the voucher takes 5.
        if (lineCount - written - lines == 1)
            ++lines;
        qint64 total = 0;
        for (int l = 1; l <= lines; ++l) {
            const bool last = l == lines;
            // Every line but the last debits 100 to 1,000,099 cents. The last credits their sum,
            // so each voucher balances: debits 500 and 700 give a credit of 1,200.
            const qint64 cents = last ? total : 100 + random.bounded(1'000'000);
            total += last ? 0 : cents;
            const QString code =
                random.bounded(8) == 0 ? Bank : leaves.at(random.bounded(leaves.size()));
            const qint64 debit = last ? 0 : cents, credit = last ? cents : 0;
            rows.append(lineRow(month, voucher, l, lines, code, debit, credit));
            if (code == Bank)
                splits.append({Year, month, voucher, items.at(random.bounded(items.size())),
                               Money::fromCents(debit).toSqlValue(),
                               Money::fromCents(credit).toSqlValue()});
        }
        written += lines;
    }
    Transaction transaction(db);
    insertRows(db, LineHead, 15, rows);
    insertRows(db, QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm,lrje,lcje)"), 6,
               splits);
    transaction.commit();
    // Returns the last voucher number used; main numbers the carry-forward voucher one above it.
    return voucher;
}

// The month's carry-forward voucher: every profit-and-loss leaf's movement back to zero, the
// difference into 本年利润.
void carryForward(const QSqlDatabase &db, int month, int voucher)
{
    // This sums the month's lines on accounts starting with 5, in cents. It runs before this
    // month's carry-forward rows are inserted, so they are not counted.
    QSqlQuery sums =
        Sql::exec(db,
                  QStringLiteral("select itembm, %1, %2 from account where kjnf=? and kjyf=? and "
                                 "substr(itembm,1,1)='5' group by itembm order by itembm")
                      .arg(SqlDialect::of(db).sumCents(QStringLiteral("jfje")),
                           SqlDialect::of(db).sumCents(QStringLiteral("dfje"))),
                  {Year, month});
    // Each move is credit minus debit. A positive move is written as a debit, which brings the
    // account to zero.
    QList<std::pair<QString, qint64>> moves; // debit minus credit to bring the leaf to zero
    while (sums.next())
        moves.append(
            {sums.value(0).toString(), sums.value(2).toLongLong() - sums.value(1).toLongLong()});
    QList<QVariantList> rows;
    qint64 profit = 0;
    // The line count includes the 本年利润 line. A month without movements on 5 accounts gets a single
    // zero line.
    const int lines = int(moves.size()) + 1;
    int line = 0;
    for (const auto &[code, move] : moves) {
        rows.append(lineRow(month, voucher, ++line, lines, code, std::max<qint64>(move, 0),
                            std::max<qint64>(-move, 0), QStringLiteral("sys_jzsy")));
        profit += move;
    }
    // The difference goes to 本年利润. For example, moves of +7,000 and -2,000 give a profit of 5,000
    // credited to 3103. The voucher's debits of 7,000 then equal its credits of 2,000 + 5,000.
    rows.append(lineRow(month, voucher, ++line, lines, Profit, std::max<qint64>(-profit, 0),
                        std::max<qint64>(profit, 0), QStringLiteral("sys_jzsy")));
    Transaction transaction(db);
    insertRows(db, LineHead, 15, rows);
    transaction.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1'000'000;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("报表测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-statements"));
    const QSqlDatabase db = conn->db();
    // Posting adds into the year's balance rows, one per account.
    Sql::exec(db, QStringLiteral("delete from account_ye where kjnf=?"), {Year});
    Sql::exec(db,
              QStringLiteral("insert into account_ye (kjnf,itembm) select ?, itembm from iteminfo"),
              {Year});
    const QStringList leaves = leafAccounts(db);
    const QStringList items = flowItems(db);
    // One generator runs through all twelve months, so the whole book is reproducible.
    QRandomGenerator random(2024);
    const double loading = seconds([&] {
        for (int month = 1; month <= 12; ++month) {
            // Each month gets lines / 12 lines and any remainder is dropped. For example,
            // 1,000,000 gives 83,333 a month.
            const int vouchers = addMonth(db, leaves, items, month, lines / 12, random);
            carryForward(db, month, vouchers + 1);
        }
    });
    int posted = 0;
    const double posting = seconds([&] {
        for (int month = 1; month <= 12; ++month)
            posted += Posting(db, {QStringLiteral("记帐员"), Year, month, Levels}).post().lines;
    });
    std::printf("%s: %d lines over %lld leaf accounts; loaded in %.1f s, posted in %.1f s\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", posted,
                qlonglong(leaves.size()), loading, posting);

    // The shipped statement templates are put into the books' home before any statement is
    // generated.
    ShippedStatements::installMissing(books.home());
    for (const char *label : {"一季度", "全年"}) {
        // The labels here are dereferenced without a check, so each must be one ofLabel
        // recognises.
        const auto period = *AskFormula::ReportPeriod::ofLabel(QString::fromUtf8(label));
        double total = 0;
        for (const char *code : {"102", "103", "101"}) {
            Status generated = Status(Done{});
            const double time = seconds([&] {
                generated = StatementBook::generate(
                    db, books.home(), {QString::fromLatin1(code), Year, period, set.name});
            });
            total += time;
            std::printf("generate %s for %-10s %.3f s %s\n", code, label, time,
                        generated ? "" : qPrintable(generated.message()));
        }
        // The balance sheet's last used row is read back. Columns 3 and 7 are printed as the two
        // totals, and if no sheet is found both are empty.
        const auto sheet =
            StatementBook::generatedSheet(books.home(), QStringLiteral("101"), period.label);
        const int last = sheet ? sheet->sheet.usedRange().lastRow : 0;
        const auto text = [&](int column) {
            const Sheet::Cell *cell = sheet ? sheet->sheet.cell(last, column) : nullptr;
            return cell ? cell->text() : QString();
        };
        std::printf(
            "the three statements for %-10s %.3f s (资产总计 %s, 负债和所有者权益总计 %s)\n", label,
            total, qPrintable(text(3)), qPrintable(text(7)));
    }
    return 0;
}
