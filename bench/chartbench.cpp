// Times the chart of accounts with 5,000 accounts on the backend of LANX_TEST_PROVIDER (and
// LANX_TEST_PG for PostgreSQL): opening 科目字典维护, LookupAccount and AccountFullName per
// second. Prints the figures.

#include "testbooks.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/masterdata/accountcodes.h"
#include "core/masterdata/accountlookup.h"
#include "ui/widgets/messages.h"
#include "ui/masterdata/tzw_kmzd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QTabBar>
#include <QTreeWidget>

#include <cstdio>

namespace {

// The cap counts every row of iteminfo, including the accounts the new set already holds.
constexpr int ChartSize = 5000;

// Fills the asset category up to ChartSize accounts in all: ten level-1 accounts (13xx), twenty
// sub-accounts each, and below them level-3 and level-4 accounts.
void buildChart(const QSqlDatabase &db)
{
    // Only ChartSize minus this many accounts are added; if the set already holds ChartSize,
    // nothing is.
    const int existing = Sql::scalar(db, QStringLiteral("select count(*) from iteminfo")).toInt();
    QList<QVariantList> rows;
    // add drops every code once the cap is reached, so the loops below may produce more codes than
    // are kept.
    auto add = [&](const QString &code, int level) {
        if (existing + rows.size() < ChartSize)
            rows.append({code, QStringLiteral("科目%1").arg(code), level});
    };
    QStringList levelTwo;
    for (int a = 1; a <= 10; ++a) {
        // Level-1 codes run from 1301 to 1310, each with level-2 codes such as 1301001 to 1301020:
        // 200 level-2 codes in all.
        const QString one = QStringLiteral("13%1").arg(a, 2, 10, QLatin1Char('0'));
        add(one, 1);
        for (int b = 1; b <= 20; ++b) {
            levelTwo << one + QStringLiteral("%1").arg(b, 3, 10, QLatin1Char('0'));
            add(levelTwo.last(), 2);
        }
    }
    // Each pass gives every level-2 code one level-3 code and two level-4 codes, up to 600 rows.
    // Pass 0 under 1301001 gives 130100101, 13010010101 and 13010010102. Passes go on until the
    // cap is reached.
    for (int depth = 0; existing + rows.size() < ChartSize; ++depth) {
        for (const QString &two : levelTwo) {
            const QString three =
                two + QStringLiteral("%1").arg(depth + 1, 2, 10, QLatin1Char('0'));
            add(three, 3);
            add(three + QStringLiteral("01"), 4);
            add(three + QStringLiteral("02"), 4);
        }
    }
    Transaction transaction(db);
    // Rows go in with parent -1, because the real parent ids are only known after the insert.
    Sql::execBatch(db,
                   QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                  "values (?,?,-1,1,1,?)"),
                   rows);
    // Maps the code of every account, old and new, to its id.
    QHash<QString, int> idOf;
    QSqlQuery ids = Sql::exec(db, QStringLiteral("select id, itembm from iteminfo"));
    while (ids.next())
        idOf.insert(ids.value(1).toString(), ids.value(0).toInt());
    QList<QVariantList> parents;
    for (auto it = idOf.cbegin(); it != idOf.cend(); ++it) {
        // An account is linked only when ParentAccountCode gives a code that exists in the table;
        // the others keep the parent they had.
        const QString parent = ParentAccountCode(it.key());
        if (!parent.isEmpty() && idOf.contains(parent))
            parents.append({idOf.value(parent), it.key()});
    }
    Sql::execBatch(db, QStringLiteral("update iteminfo set parent=? where itembm=?"), parents);
    transaction.commit();
}

// For example, 5,000 calls in 2,500,000 ns give 2,000,000 a second; a zero time gives 0 rather
// than a division by zero.
double perSecond(qint64 count, qint64 nanoseconds)
{
    return nanoseconds > 0 ? double(count) * 1e9 / double(nanoseconds) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    // An existing QT_QPA_PLATFORM is kept; otherwise the offscreen platform lets the screen be
    // shown without a display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    TestBooks books;
    const AccountSet set = books.createSet();
    Tdm1 dm;
    dm.connectMaster(books.settings().prefix());
    dm.connectSet(books.settings().prefix(), set.code);
    dm.LoadContext();
    const QSqlDatabase db = dm.ADOConnection1();
    buildChart(db);

    QStringList codes;
    QSqlQuery all = Sql::exec(db, QStringLiteral("select itembm from iteminfo order by itembm"));
    while (all.next())
        codes << all.value(0).toString();
    // The accounts with zl = 1 are what the tree of the first tab is checked against; every
    // account buildChart adds has zl 1.
    const int assets =
        Sql::scalar(db, QStringLiteral("select count(*) from iteminfo where zl=1")).toInt();

    // Opening the screen reads the first tab (the assets, nearly all of the chart) into the
    // tree; it is timed until the tree is filled, five times.
    ScriptedMessages quiet;
    QElapsedTimer timer;
    qint64 openNs = 0;
    constexpr int Opens = 5;
    // Each pass builds and shows a new screen. A tree whose size differs from the expected count
    // is reported on stderr but does not stop the run.
    for (int i = 0; i < Opens; ++i) {
        AppContext.FormMode = 1;
        timer.start();
        Tzw_kmzd chart;
        chart.show();
        openNs += timer.nsecsElapsed();
        if (chart.accounts().size() != assets)
            std::fprintf(stderr, "the tree shows %lld accounts, expected %d\n",
                         qlonglong(chart.accounts().size()), assets);
        chart.hide();
    }

    int leaves = 0;
    timer.start();
    for (const QString &code : codes)
        leaves += LookupAccount(code) ? 1 : 0;
    const qint64 lookupNs = timer.nsecsElapsed();

    // The summed lengths decide the exit status below, so an empty name for every code makes the
    // run fail.
    qint64 nameLength = 0;
    timer.start();
    for (const QString &code : codes)
        nameLength += AccountFullName(code).size();
    const qint64 fullNameNs = timer.nsecsElapsed();

    // The open time is the mean of the five opens, converted from nanoseconds to milliseconds.
    std::printf("%s: chart of %lld accounts (%d assets, %d leaves)\n"
                "  open 科目字典维护 (asset tab): %.1f ms\n"
                "  LookupAccount: %.0f per second\n"
                "  AccountFullName: %.0f per second\n",
                qPrintable(ConnectionSettings::providerName(TestBooks::provider())),
                qlonglong(codes.size()), assets, leaves, openNs / 1e6 / Opens,
                perSecond(codes.size(), lookupNs), perSecond(codes.size(), fullNameNs));
    return nameLength > 0 ? 0 : 1;
}
