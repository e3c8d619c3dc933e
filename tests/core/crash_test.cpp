// A workstation killed in the middle of posting, un-posting, closing the year or reopening it
// leaves the books either as they were or fully changed, never half: each is one transaction,
// and the books' invariants hold after every kill.

#include "testbooks.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/period/bookscheck.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>

namespace {

// Each voucher has four lines, so a complete post or unpost changes 16000 lines.
constexpr int Vouchers = 4000; // four lines each, all reviewed, in one month of 2024

} // namespace

// The fixture runs the real CLI executable in child processes so that a run can be killed
// part-way. A direct connection inspects the books between runs.
class CrashTest : public ::testing::Test
{
protected:
    // A set opened in `month` of 2024 holding the month's vouchers, reviewed and not posted.
    void prepare(int month)
    {
        const QStringList administrator = m_books.cliAdministrator();
        ASSERT_EQ(run(QStringList{"sets", "create", "--name", "断电"} + administrator), 0);
        ASSERT_EQ(run({"sets", "init", "lanx2", "--year", "2024", "--month", QString::number(month),
                       "--levels", "4-3-2-2-2-2"}),
                  0);
        m_conn = m_books.open(QStringLiteral("lanx2"));
        // All inserts share one transaction and become visible only at the commit below.
        Transaction transaction(db());
        const char *const codes[] = {"1002001", "1122", "1001", "1122"};
        for (int number = 1; number <= Vouchers; ++number) {
            for (int position = 1; position <= 4; ++position) {
                // Odd positions are debits and each even position credits the amount debited just
                // before it. For voucher 7 that is debit 7.11 to 1002001, credit 7.11 to 1122,
                // debit 7.33 to 1001 and credit 7.33 to 1122, so every voucher balances.
                const QString amount = QStringLiteral("%1.%2").arg(number).arg(position * 11);
                const bool debit = position % 2 == 1;
                // Every line is written with fhbz=1, jzbz=0 and linecount 4, dated the 10th of the
                // month.
                Sql::exec(db(),
                          QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                         "jfje,dfje,fhbz,jzbz,zd,fh,linecount) values "
                                         "(2024,?,?,?,?,'收款',?,?,?,1,0,'会计','复核',4)"),
                          {month, number, position, Sql::dateValue(QDate(2024, month, 10)),
                           QString::fromLatin1(codes[position - 1]),
                           debit ? amount : QStringLiteral("0"),
                           debit ? QStringLiteral("0")
                                 : QStringLiteral("%1.%2").arg(number).arg((position - 1) * 11)});
            }
        }
        transaction.commit();
    }

    QSqlDatabase db() const { return m_conn->db(); }

    int run(const QStringList &arguments)
    {
        QProcess process;
        start(process, arguments);
        // The wait is at most two minutes; a child still running after that is not killed here.
        process.waitForFinished(120000);
        return process.exitCode();
    }

    void start(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits this process's environment except QT_QPA_PLATFORM.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LANX_CLI_PATH), m_books.cliConnectionOptions() + arguments);
        // A failed ASSERT only returns from start, so the caller goes on to wait on a process that
        // never started.
        ASSERT_TRUE(process.waitForStarted());
    }

    int posted()
    {
        // Counts lines with jzbz=1, the value the kill checks compare against zero or all lines.
        return Sql::scalar(db(), QStringLiteral("select count(*) from account where jzbz=1"))
            .toInt();
    }

    // The books as the current period stands now.
    OpenBooks books() const
    {
        // startYear and levels are fixed to what prepare used. The months and current year are
        // read from ztInfo on each call, so they follow whatever period a killed run left behind.
        OpenBooks books;
        books.startYear = 2024;
        books.startMonth = Sql::scalar(db(), QStringLiteral("select qykjyf from ztInfo")).toInt();
        books.curYear = Sql::scalar(db(), QStringLiteral("select kjnf from ztInfo")).toInt();
        books.curMonth = Sql::scalar(db(), QStringLiteral("select kjyf from ztInfo")).toInt();
        const int levels[] = {4, 3, 2, 2, 2, 2};
        std::copy(std::begin(levels), std::end(levels), books.levels);
        return books;
    }

    void expectWhole()
    {
        // Each violation becomes a non-fatal failure, so every broken rule after a kill is
        // reported, not only the first.
        for (const BooksCheck::Violation &violation : BooksCheck::run(db(), books()))
            ADD_FAILURE() << qPrintable(violation.rule + u' ' + violation.where + u' '
                                        + violation.what);
    }

    // Runs one of the two commands, whichever `forward` says the books need, sixteen times, each
    // killed at a random moment within the span of a whole run (timed first on this machine);
    // `whole` checks the state after each.
    void killRepeatedly(const QStringList &there, const QStringList &back,
                        const std::function<bool()> &forward, const std::function<void()> &whole)
    {
        QElapsedTimer timer;
        timer.start();
        // The first there-and-back pair checks that both commands succeed and times them.
        ASSERT_EQ(run(there), 0);
        ASSERT_EQ(run(back), 0);
        // The span is half the pair's time, at least 20 ms, plus a fifth. A pair taking 3000 ms
        // gives 1500 × 6/5 = 1800 ms, so some delays outlast a whole run and those rounds finish
        // normally.
        const int span = std::max(20, int(timer.elapsed() / 2)) * 6 / 5;
        // A fixed seed repeats the same kill delays each time the test runs.
        QRandomGenerator random(4242);
        int killed = 0;
        for (int round = 0; round < 16; ++round) {
            SCOPED_TRACE(round);
            QProcess process;
            // The direction is chosen from the current state. After a kill that left the books
            // unchanged the same command is tried again; after a run that completed, the opposite
            // command runs.
            start(process, forward() ? there : back);
            // waitForFinished returns false when the delay runs out. Only then is the child killed
            // and counted.
            if (!process.waitForFinished(int(random.bounded(span)))) {
                process.kill();
                ++killed;
            }
            // The database is inspected only after the killed or finished child has exited.
            process.waitForFinished(30000);
            whole();
            expectWhole();
        }
        std::printf("%d of 16 runs of %s killed within %d ms\n", killed,
                    qPrintable(there.mid(0, 2).join(u' ')), span);
    }

    const QStringList m_login{"--set", "lanx2", "--operator", "管理员"};

    TestBooks m_books;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(CrashTest, KilledPostingAndUnpostingLeaveTheBooksWholeEitherWay)
{
    prepare(5);
    expectWhole();
    killRepeatedly(
        QStringList{"period", "post"} + m_login, QStringList{"period", "unpost", "--yes"} + m_login,
        [this] { return posted() == 0; },
        [this] {
            const int lines = posted();
            // Posting or unposting is all or nothing: either no lines or all 16000 are posted.
            EXPECT_TRUE(lines == 0 || lines == 4 * Vouchers) << lines << " lines posted";
        });
}

TEST_F(CrashTest, KilledYearEndClosingAndReopeningLeaveTheBooksWholeEitherWay)
{
    prepare(12);
    // Close refuses a month with unposted vouchers, so December is posted once before the loop.
    ASSERT_EQ(run(QStringList{"period", "post"} + m_login), 0);
    // Counts the account_ye rows of 2025.
    const auto nextYearRows = [this] {
        return Sql::scalar(db(), QStringLiteral("select count(*) from account_ye where kjnf=2025"))
            .toInt();
    };
    killRepeatedly(
        QStringList{"period", "close"} + m_login, QStringList{"period", "reopen"} + m_login,
        [this] { return books().curYear == 2024; },
        [&] {
            // December 2024 with no rows of 2025, or January 2025 with them.
            const OpenBooks now = books();
            if (now.curYear == 2024) {
                EXPECT_EQ(now.curMonth, 12);
                EXPECT_EQ(nextYearRows(), 0);
            } else {
                EXPECT_EQ(now.curMonth, 1);
                EXPECT_GT(nextYearRows(), 0);
            }
        });
}
