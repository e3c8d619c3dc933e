// Times the voucher query on a busy month, on the backend of LANX_TEST_PROVIDER (and LANX_TEST_PG
// for PostgreSQL): a chart of 450 accounts, March 2024 with 84,000 voucher lines (8,400 vouchers
// of 10 lines) between February and April with half as many each. Prints, each the best of a
// few runs:
//   - the first screen of the first showing (the whole month): the first page of the list read,
//     handed to the model and the cells of its first 40 rows read, as a grid paints them;
//   - the whole list read at once, as printing and lanx-cli take it;
//   - the same for a few narrower conditions (an account range, a summary, a number range);
//   - the query window (凭证查询) from the query to its first screen painted.
//   bench_voucher_query [--shot FILE] [lines of the month, default 84000]
//   FILE: a picture of the query window on the month

#include "testbooks.h"

#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/rowset/rowsetmodel.h"
#include "core/voucher/voucherquery.h"
#include "ui/voucher/tpzcx.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTableView>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int LinesPerVoucher = 10;
constexpr int RowsPerStatement = 50;
constexpr int FirstScreenRows = 40;
constexpr int Runs = 5;

// 15 level-1 accounts (codes 7000 + i) with 30 leaves each (parent code + three digits).
QStringList addChart(const QSqlDatabase &db)
{
    QList<QVariantList> rows;
    QStringList leaves;
    for (int p = 0; p < 15; ++p) {
        const QString parent = QString::number(7000 + p);
        rows.append({parent, QStringLiteral("测试科目%1").arg(p), 1, 1, 1});
        for (int c = 1; c <= 30; ++c) {
            const QString code = parent + QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
            rows.append({code, QStringLiteral("明细%1-%2").arg(p).arg(c), 1, 1, 2});
            leaves.append(code);
        }
    }
    Sql::execBatch(db,
                   QStringLiteral("insert into iteminfo (itembm,itemmc,zl,jhd,kmjc) "
                                  "values (?,?,?,?,?)"),
                   rows);
    return leaves;
}

// `lines` lines of the month in vouchers of LinesPerVoucher, reviewed and posted in part, written
// many rows to a statement.
void addMonth(const QSqlDatabase &db, const QStringList &accounts, int month, int lines)
{
    QRandomGenerator random{quint32(month)};
    const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)");
    QStringList rowTexts;
    for (int i = 0; i < RowsPerStatement; ++i)
        rowTexts << row;
    const QString statement =
        QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,itembm,pzzy,jfje,dfje,fhbz,"
                       "jzbz) values ")
        + rowTexts.join(QLatin1Char(','));
    QVariantList values;
    QList<QVariantList> statements;
    const int vouchers = lines / LinesPerVoucher;
    for (int v = 0; v < vouchers; ++v) {
        const QDate date(2024, month, 1 + v * 28 / vouchers);
        const int state = int(random.bounded(3)); // 0 entered, 1 reviewed, 2 posted
        for (int l = 1; l <= LinesPerVoucher; ++l) {
            const Money amount = Money::fromCents(100 + random.bounded(10'000'000));
            const bool debit = l <= LinesPerVoucher / 2;
            values << 2024 << month << v + 1 << l << Sql::dateValue(date)
                   << accounts.at(int(random.bounded(qsizetype(accounts.size()))))
                   << QStringLiteral("业务摘要%1").arg(random.bounded(1000))
                   << (debit ? amount : Money()).toSqlValue()
                   << (debit ? Money() : amount).toSqlValue() << (state > 0 ? 1 : 0)
                   << (state > 1 ? 1 : 0);
            if (values.size() == RowsPerStatement * 11) {
                statements.append(values);
                values.clear();
            }
        }
    }
    Transaction transaction(db);
    Sql::execBatch(db, statement, statements);
    transaction.commit();
}

struct Timing
{
    double firstScreen = 1e9; // ms: the first page read, handed to the model, its cells read
    double whole = 1e9;       // ms: every line in one reading (printing, lanx-cli)
    int rows = 0;
};

double firstScreen(const QSqlDatabase &db, const VoucherQuery::Conditions &conditions)
{
    QElapsedTimer timer;
    timer.start();
    const Result<VoucherQuery::Pages> opened = VoucherQuery::Pages::open(db, conditions);
    if (!opened)
        return -1;
    auto pages = std::make_shared<VoucherQuery::Pages>(opened.value());
    RowSetModel model;
    model.setRowSet(pages->next(RowSetModel::PageRows),
                    [pages](int limit) { return pages->next(limit); });
    int cells = 0;
    for (int r = 0; r < qMin(FirstScreenRows, model.rowCount()); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            cells += model.data(model.index(r, c)).isValid();
    }
    return cells >= 0 ? timer.nsecsElapsed() / 1e6 : -1;
}

Timing measure(const QSqlDatabase &db, const VoucherQuery::Conditions &conditions)
{
    Timing best;
    for (int run = 0; run < Runs; ++run) {
        best.firstScreen = qMin(best.firstScreen, firstScreen(db, conditions));
        QElapsedTimer timer;
        timer.start();
        const Result<RowSet> rows = VoucherQuery::run(db, conditions);
        best.whole = qMin(best.whole, timer.nsecsElapsed() / 1e6);
        best.rows = rows ? rows->rowCount() : -1;
    }
    return best;
}

void report(const char *what, const Timing &timing)
{
    std::printf("%-40s %6d lines  first screen %6.1f ms  whole list %7.1f ms\n", what, timing.rows,
                timing.firstScreen, timing.whole);
}

// The query window from the query to its first screen painted, the best of a few runs.
double windowFirstScreen(const VoucherQuery::Conditions &conditions, const QString &shot)
{
    Tpzcx window;
    window.show();
    QCoreApplication::processEvents();
    double best = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!window.runQuery(conditions))
            return -1;
        window.grid()->viewport()->repaint();
        best = qMin(best, timer.nsecsElapsed() / 1e6);
    }
    if (!shot.isEmpty())
        window.grab().save(shot);
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString shot;
    if (args.size() >= 2 && args.first() == QLatin1String("--shot")) {
        shot = args.at(1);
        args = args.mid(2);
    }
    const int lines = args.isEmpty() ? 84000 : args.first().toInt();
    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("凭证查询"));
    Tdm1 dataModule;
    dataModule.connectMaster(books.settings().prefix());
    dataModule.connectSet(books.settings().prefix(), set.code);
    const QSqlDatabase db = dataModule.ADOConnection1();

    QElapsedTimer timer;
    timer.start();
    const QStringList accounts = addChart(db);
    addMonth(db, accounts, 2, lines / 2);
    addMonth(db, accounts, 3, lines);
    addMonth(db, accounts, 4, lines / 2);
    if (TestBooks::provider() == Provider::PostgreSQL)
        Sql::exec(db, QStringLiteral("analyze"));
    std::printf("%s: %d lines in March 2024 and %d each in February and April, over %lld "
                "accounts, written in %.1f s\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", lines,
                lines / 2, qsizetype(accounts.size()), timer.elapsed() / 1000.0);

    using VoucherQuery::Conditions;
    report("the month (first showing)", measure(db, Conditions::ofMonth(2024, 3)));
    Conditions account = Conditions::ofMonth(2024, 3);
    account.accountFrom = QStringLiteral("7003");
    account.accountTo = QStringLiteral("7003zz");
    report("the month, one account and its leaves", measure(db, account));
    Conditions summary = Conditions::ofMonth(2024, 3);
    summary.summary = QStringLiteral("摘要12");
    report("the month, a part of the summary", measure(db, summary));
    Conditions numbers = Conditions::ofMonth(2024, 3);
    numbers.numberFrom = 100;
    numbers.numberTo = 199;
    numbers.reviewed = VoucherQuery::Flag::Yes;
    report("the month, 100 numbers, reviewed", measure(db, numbers));
    Conditions quarter = Conditions::ofMonth(2024, 3);
    quarter.from = QDate(2024, 1, 1);
    quarter.to = QDate(2024, 6, 30);
    quarter.amountFrom = Money::fromCents(9'990'000);
    report("half a year, amounts from 99,900", measure(db, quarter));
    std::printf("the query window on the month: first screen painted %.1f ms\n",
                windowFirstScreen(Conditions::ofMonth(2024, 3), shot));
    return 0;
}
