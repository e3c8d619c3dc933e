// A workstation killed in the middle of posting or un-posting a busy month leaves the books
// either as they were or fully changed, never half: the posting is one transaction, and the
// books' invariants hold after every kill.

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
#include <cstdio>

namespace {

constexpr int Vouchers = 4000; // four lines each, all reviewed, in May 2024

} // namespace

class CrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QStringList administrator = m_books.cliAdministrator();
        ASSERT_EQ(run(QStringList{"sets", "create", "--name", "断电"} + administrator), 0);
        ASSERT_EQ(run({"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels",
                       "4-3-2-2-2-2"}),
                  0);
        m_conn = m_books.open(QStringLiteral("lanx2"));
        Transaction transaction(db());
        const char *const codes[] = {"1002001", "1122", "1001", "1122"};
        for (int number = 1; number <= Vouchers; ++number) {
            for (int position = 1; position <= 4; ++position) {
                const QString amount = QStringLiteral("%1.%2").arg(number).arg(position * 11);
                const bool debit = position % 2 == 1;
                Sql::exec(db(),
                          QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                         "jfje,dfje,fhbz,jzbz,zd,fh,linecount) values "
                                         "(2024,5,?,?,?,'收款',?,?,?,1,0,'会计','复核',4)"),
                          {number, position, Sql::dateValue(QDate(2024, 5, 10)),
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
        process.waitForFinished(120000);
        return process.exitCode();
    }

    void start(QProcess &process, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(LANX_CLI_PATH), m_books.cliConnectionOptions() + arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    int posted()
    {
        return Sql::scalar(db(), QStringLiteral("select count(*) from account where jzbz=1"))
            .toInt();
    }

    static OpenBooks books()
    {
        OpenBooks books;
        books.startYear = books.curYear = 2024;
        books.startMonth = books.curMonth = 5;
        const int levels[] = {4, 3, 2, 2, 2, 2};
        std::copy(std::begin(levels), std::end(levels), books.levels);
        return books;
    }

    TestBooks m_books;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(CrashTest, KilledPostingAndUnpostingLeaveTheBooksWholeEitherWay)
{
    ASSERT_EQ(BooksCheck::run(db(), books()).size(), 0);
    const QStringList login{"--set", "lanx2", "--operator", "管理员"};
    const QStringList post = QStringList{"period", "post"} + login;
    const QStringList unpost = QStringList{"period", "unpost", "--yes"} + login;
    // A whole run of each, from the program's start to its end, sets the span the kills fall in.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(run(post), 0);
    ASSERT_EQ(run(unpost), 0);
    const int span = std::max(20, int(timer.elapsed() / 2));

    QRandomGenerator random(4242);
    int killed = 0, changed = 0;
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        const int before = posted();
        QProcess process;
        start(process, before == 0 ? post : unpost);
        if (!process.waitForFinished(int(random.bounded(span * 6 / 5)))) {
            process.kill();
            ++killed;
        }
        process.waitForFinished(30000);
        const int lines = posted();
        EXPECT_TRUE(lines == 0 || lines == 4 * Vouchers) << lines << " lines posted";
        changed += lines != before;
        for (const BooksCheck::Violation &violation : BooksCheck::run(db(), books()))
            ADD_FAILURE() << qPrintable(violation.rule + u' ' + violation.where + u' '
                                        + violation.what);
    }
    std::printf("%d of 16 runs killed within %d ms, %d changed the books\n", killed, span * 6 / 5,
                changed);
}
