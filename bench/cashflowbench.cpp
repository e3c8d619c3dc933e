// The cash-flow worksheet and figures on a busy year, on the backend of LANX_TEST_PROVIDER
// (LANX_TEST_PG for PostgreSQL): every month holds vouchers of two lines, two in three of them
// on a cash account, and half of the cash vouchers are split over two items. Prints the time of
// the worksheet of one month without and with the split vouchers, of a whole year, of splitting
// one more voucher, and of the cash-flow figures a statement asks for.
// Arguments: [vouchers a month, default 3000]

#include "testbooks.h"

#include "core/cashflow/cashflowcodes.h"
#include "core/cashflow/cashflowsplit.h"
#include "core/cashflow/cashflowworksheet.h"
#include "core/db/dbconnection.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/login/openbooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int Year = 2024;

// Lines of `perMonth` vouchers a month; every third voucher moves no cash. Half of the cash
// vouchers get their split and their flag.
void addYear(const QSqlDatabase &db, int perMonth)
{
    QList<QVariantList> lines;
    QList<QVariantList> splits;
    for (int month = 1; month <= 12; ++month) {
        const QVariant date = Sql::dateValue(QDate(Year, month, 15));
        for (int number = 1; number <= perMonth; ++number) {
            const bool cash = number % 3 != 0;
            const bool split = cash && number % 2 == 0;
            const Money amount = Money::fromCents(10'000 + number * 37);
            const QString first = cash ? QStringLiteral("1001") : QStringLiteral("1122");
            lines.append(
                {Year, month, number, 1, date, first, amount.toSqlValue(), 0, split ? 1 : 0});
            lines.append({Year, month, number, 2, date, QStringLiteral("5001001"), 0,
                          amount.toSqlValue(), split ? 1 : 0});
            if (split) {
                const Money part = Money::fromCents(amount.cents() / 3);
                splits.append({Year, month, number, QStringLiteral("010101"),
                               (amount - part).toSqlValue(), 0});
                splits.append(
                    {Year, month, number, QStringLiteral("010102"), part.toSqlValue(), 0});
            }
        }
    }
    Transaction transaction(db);
    Sql::execBatch(db,
                   QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,"
                                  "dfje,xjllcf,zd,fhbz,jzbz,linecount) values "
                                  "(?,?,?,?,?,'收款',?,?,?,?,'制单',0,0,2)"),
                   lines);
    Sql::execBatch(db,
                   QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm,lrje,lcje) "
                                  "values (?,?,?,?,?,?)"),
                   splits);
    transaction.commit();
}

void timed(const char *what, const std::function<QString()> &run)
{
    QElapsedTimer timer;
    timer.start();
    const QString result = run();
    std::printf("%-46s %10s  %.3f s\n", what, qPrintable(result), timer.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int perMonth = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 3000;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("现金流量测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-cashflow"));
    const QSqlDatabase db = conn->db();
    addYear(db, perMonth);
    std::printf("%s: %d vouchers a month for a year\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", perMonth);

    OpenBooks opened;
    opened.startYear = Year;
    opened.startMonth = 1;
    const auto worksheet = [&](int from, int to, bool includeSplit) {
        return [&db, &opened, from, to, includeSplit] {
            const Result<RowSet> rows =
                CashFlowWorksheet::build(db, opened, {Year, from, to, includeSplit});
            return QStringLiteral("%1 rows").arg(rows ? rows->rowCount() : -1);
        };
    };
    timed("worksheet of June, unsplit vouchers", worksheet(6, 6, false));
    timed("worksheet of June, split ones too", worksheet(6, 6, true));
    timed("worksheet of the year, split ones too", worksheet(1, 12, true));
    timed("split dialog's list and balance, one voucher", [&] {
        const QList<CashFlowSplit::Row> rows = CashFlowSplit::workingList(db, {Year, 6, 1});
        return CashFlowSplit::balanceOf(db, {Year, 6, 1}, rows).voucher.toPlain();
    });
    timed("splitting one voucher", [&] {
        const Result<CashFlowSplit::Outcome> saved = CashFlowSplit::save(
            db, {Year, 6, 1}, {{QStringLiteral("010101"), {}, Money::fromCents(10'037), Money()}},
            false);
        return saved ? QStringLiteral("flag %1").arg(saved->flag) : saved.message();
    });
    timed("CashFlowFigure 01 流入 for the year", [&] {
        return CashFlowFigure(db, QStringLiteral("01"), Year, 1, CashFlowCodes::Inflow, 12)
            .toPlain();
    });
    timed("24 figures of a statement (12 months x 2)", [&] {
        Money sum;
        for (int month = 1; month <= 12; ++month) {
            sum += CashFlowFigure(db, QStringLiteral("0101"), Year, month, CashFlowCodes::Inflow,
                                  month);
            sum +=
                CashFlowFigure(db, QStringLiteral("0102"), Year, 1, QStringLiteral("流出"), month);
        }
        return sum.toPlain();
    });
    return 0;
}
