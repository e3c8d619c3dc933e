// Times review on a busy month, on the backend of LANX_TEST_PROVIDER (and LANX_TEST_PG for
// PostgreSQL): 84,000 lines in 8,400 vouchers over 450 leaf accounts, all in May 2024. Prints:
//   - the review list showing its first screen (read, names, model, the window shown);
//   - the batch review of the whole month (list read, checks, one transaction);
//   - un-review of the month, and renumbering it after voucher 1 was deleted.
//   bench_review [lines, default 84000] [--shot FILE]   FILE: a picture of the review list

#include "testbooks.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/period/renumbering.h"
#include "core/period/review.h"
#include "core/voucher/voucherservice.h"
#include "ui/period/reviewlistmodel.h"
#include "ui/period/tpzsh.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// A month holds at most 9999 vouchers: 84,000 lines take 8,400 vouchers of ten lines.
constexpr int LinesPerVoucher = 10;
const QString Maker = QStringLiteral("制单员");

// 15 level-1 accounts (codes 7000..7014) with 30 leaves each.
QStringList addChart(const QSqlDatabase &db)
{
    QList<QVariantList> rows;
    QStringList leaves;
    for (int p = 0; p < 15; ++p) {
        const QString parent = QString::number(7000 + p);
        rows.append({parent, QStringLiteral("测试科目%1").arg(p), 1, 1, 1});
        for (int c = 1; c <= 30; ++c) {
            const QString code = parent + QString::number(c).rightJustified(3, QLatin1Char('0'));
            rows.append({code, QStringLiteral("明细%1-%2").arg(p).arg(c), 1, 1, 2});
            leaves.append(code);
        }
    }
    Transaction transaction(db);
    Sql::execBatch(db,
                   QStringLiteral("insert into iteminfo (itembm,itemmc,zl,jhd,kmjc,bmhs,xmhs,wbhs,"
                                  "xjll) values (?,?,?,?,?,0,0,0,0)"),
                   rows);
    transaction.commit();
    return leaves;
}

// The month's vouchers saved in one transaction through the core (as an import is).
void addVouchers(const QSqlDatabase &db, const QStringList &leaves, int lines)
{
    QRandomGenerator random(13);
    VoucherSession session;
    session.operatorName = Maker;
    session.canEnterVouchers = true;
    session.curYear = 2024;
    session.curMonth = 5;
    QList<Voucher> vouchers;
    for (int v = 0; v < lines / LinesPerVoucher; ++v) {
        Voucher voucher;
        voucher.mode = Voucher::Mode::New;
        voucher.loadedKey = VoucherKey::placeholder();
        voucher.header.date = QDate(2024, 5, 1 + v % 28);
        voucher.header.number = v + 1;
        Money amount;
        for (int i = 0; i < LinesPerVoucher; ++i) {
            VoucherLine line;
            line.pzzy = QStringLiteral("业务摘要%1").arg(random.bounded(1000));
            line.itembm = leaves.at(int(random.bounded(qsizetype(leaves.size()))));
            // A debit, then a credit of the same amount.
            if (i % 2 == 0) {
                amount = Money::fromCents(100 + random.bounded(10'000'000));
                line.jfje = amount;
            } else {
                line.dfje = amount;
            }
            voucher.setLine(voucher.appendLine(), line);
        }
        vouchers.append(voucher);
    }
    const VoucherSaveResult saved = VoucherService(db, session).saveAll(vouchers, {});
    if (!saved.ok())
        std::fprintf(stderr, "vouchers not saved: %s\n", qPrintable(saved.check.message));
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype shot = args.indexOf(QStringLiteral("--shot"));
    const int lines = args.size() > 1 && shot != 1 ? args.at(1).toInt() : 84'000;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("复核测速"));
    Tdm1 dataModule;
    dataModule.connectMaster(books.settings().prefix());
    dataModule.connectSet(books.settings().prefix(), set.code);
    const QSqlDatabase db = dataModule.ADOConnection1();
    Sql::exec(db, QStringLiteral("update ztInfo set qykjnf=2024,qykjyf=1,kjnf=2024,kjyf=5"));
    const QStringList leaves = addChart(db);
    QElapsedTimer timer;
    timer.start();
    addVouchers(db, leaves, lines);
    std::printf("%s: %d lines of May 2024 over %lld leaf accounts generated in %.1f s\n",
                qPrintable(ConnectionSettings::providerName(TestBooks::provider())), lines,
                qsizetype(leaves.size()), msSince(timer) / 1000);
    dataModule.LoadContext();
    AppContext.OperatorName = QStringLiteral("审核员");
    ScriptedMessages quiet;

    timer.restart();
    {
        Tpzsh list;
        list.readList(2024, 5, false);
        list.show();
        list.grab(); // paints the first screen
        std::printf("review list, first screen shown: %.0f ms\n", msSince(timer));
        list.finishReading();
        std::printf("review list, all %d lines read into it: %.0f ms\n", list.model()->rowCount(),
                    msSince(timer));
        if (shot > 0 && shot + 1 < args.size())
            list.grab().save(args.at(shot + 1));
    }

    const ReviewService service(db, ReviewSession::fromAppContext());
    timer.restart();
    const ReviewList shown = service.readList(2024, 5, true);
    const double readMs = msSince(timer);
    const Result<BatchReviewOutcome> outcome = service.batchReview(shown, {});
    if (!outcome) {
        std::fprintf(stderr, "batch review refused: %s\n", qPrintable(outcome.message()));
        return 1;
    }
    std::printf("batch review of %d lines: %.2f s (reading the list %.2f s)\n",
                outcome->reviewedLines, msSince(timer) / 1000, readMs / 1000);

    timer.restart();
    const Result<int> unreviewed = service.unreview();
    std::printf("un-review of %d lines: %.2f s\n", unreviewed ? unreviewed.value() : 0,
                msSince(timer) / 1000);

    Sql::exec(db, QStringLiteral("delete from account where kjnf=2024 and kjyf=5 and pzbh=1"));
    timer.restart();
    const Result<int> moved = Renumbering(db, 2024, 5).renumber();
    std::printf("renumbering after voucher 1 was deleted, %d vouchers moved: %.2f s\n",
                moved ? moved.value() : 0, msSince(timer) / 1000);
    return 0;
}
