/*
 * Tests three things, each on a fresh account set from TestBooks. First, OpLog::write numbers log
 * entries, stores the operator and title with the time cut to the minute, and stops writing once
 * the top id is taken. Second, Tdm1::LoadContext copies the set's ztInfo header into the global
 * AppContext, and WriteOpLog then logs under AppContext.OperatorName. Third, OpLog::condition
 * turns an operator and a from/to day pair into a where clause and bound values that select
 * entries by the workstation's wall-clock time.
 */
#include "testbooks.h"
#include "workstationzone.h"

#include "core/context/appcontext.h"
#include "core/context/oplog.h"
#include "core/context/oplogquery.h"
#include "core/context/syspublic.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

TEST(OpLog, NumbersEntriesAndStopsWhenFull)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    // The 37 seconds are deliberate: the stored time at the check below is 09:41, so write drops
    // the seconds.
    const QDateTime when(QDate(2008, 3, 5), QTime(9, 41, 37));

    // An empty operator is accepted and read back empty; the first entry of an empty log gets id
    // 1.
    ASSERT_TRUE(OpLog::write(db, QString(), QStringLiteral("进入录入凭证"), when));
    QSqlQuery first = Sql::exec(db, QStringLiteral("select id, czy, title, rq from Oplog"));
    ASSERT_TRUE(first.next());
    EXPECT_EQ(first.value(0).toInt(), 1);
    EXPECT_TRUE(first.value(1).toString().isEmpty());
    EXPECT_EQ(first.value(2).toString(), QStringLiteral("进入录入凭证"));
    EXPECT_EQ(first.value(3).toDateTime(), QDateTime(QDate(2008, 3, 5), QTime(9, 41)));
    // Releases the open result before the same connection runs the later statements.
    first.finish();

    // Taking OpLog::MaxId directly makes the log full, so the next write returns false instead of
    // wrapping round; the count of 2 confirms nothing was stored.
    Sql::exec(db, QStringLiteral("insert into Oplog (id,czy,title) values (?,'x','y')"),
              {OpLog::MaxId});
    EXPECT_FALSE(OpLog::write(db, QStringLiteral("a'b"), QStringLiteral("查看上机日志"), when));
    EXPECT_EQ(Sql::scalar(db, QStringLiteral("select count(*) from Oplog")).toInt(), 2);

    // Deleting the oldest entries does not help; deleting the newest does.
    Sql::exec(db, QStringLiteral("delete from Oplog where id=1"));
    // With id 1 freed but MaxId still present, writing still fails, so the next id does not come
    // from the first gap.
    EXPECT_FALSE(OpLog::write(db, QStringLiteral("a"), QStringLiteral("t"), when));
    Sql::exec(db, QStringLiteral("delete from Oplog where id=?"), {OpLog::MaxId});
    // With both rows gone the log is empty and the entry takes id 1 again; the operator's
    // apostrophe is read back unchanged.
    EXPECT_TRUE(OpLog::write(db, QStringLiteral("a'b"), QStringLiteral("t"), when));
    EXPECT_EQ(Sql::scalar(db, QStringLiteral("select czy from Oplog where id=1")).toString(),
              QStringLiteral("a'b"));
}

TEST(Tdm1, LoadContextCopiesTheSetHeaderAndWriteOpLogUsesTheOperator)
{
    TestBooks books;
    const AccountSet set = books.createSet();
    Tdm1 dm;
    // Connects the master first and then the set; LoadContext and WriteOpLog below work through
    // the set connection, ADOConnection1.
    dm.connectMaster(books.settings().prefix());
    dm.connectSet(books.settings().prefix(), set.code);
    Sql::exec(
        dm.ADOConnection1(),
        QStringLiteral("update ztInfo set qykjnf=2008,qykjyf=1,kjnf=2008,kjyf=3,kmcd3=3,bz1=1"));
    // Worked numbers: kjnf=2008 and kjyf=3 give CurPeriod 2008*12+3 = 24099, qykjyf=1 gives
    // StartMonth 1, and kmcd3=3 gives a level-3 length of 3. With bz1=1 the test expects
    // SameReviewer 1 and EditOthers 0.
    dm.LoadContext();
    EXPECT_EQ(AppContext.CurYear, 2008);
    EXPECT_EQ(AppContext.CurMonth, 3);
    EXPECT_EQ(AppContext.CurPeriod, 2008 * 12 + 3);
    EXPECT_EQ(AppContext.StartMonth, 1);
    EXPECT_EQ(AppContext.levelLength(3), 3);
    EXPECT_EQ(AppContext.SameReviewer, 1);
    EXPECT_EQ(AppContext.EditOthers, 0);

    AppContext.OperatorName = QStringLiteral("张三");
    // WriteOpLog takes only the title; the operator comes from AppContext.OperatorName, and the
    // entry is read back through dm's set connection.
    WriteOpLog(QStringLiteral("进入凭证登帐"));
    EXPECT_EQ(Sql::scalar(dm.ADOConnection1(), QStringLiteral("select czy from Oplog")).toString(),
              QStringLiteral("张三"));
    // AppContext is global, so it is reset here to keep these values out of later tests.
    AppContext = AppContextRecord();
}

// The log keeps the workstation's wall-clock time, and the viewer's day bounds select by it,
// whatever zone the server runs in.
TEST(OpLog, TimesAreTheWorkstationsWallClock)
{
    // Gives the workstation a named zone. On PostgreSQL the session zone is then set to UTC, so
    // the two zones differ and any conversion would shift the stored hour.
    const WorkstationZone shanghai("Asia/Shanghai");
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    if (TestBooks::provider() == Provider::PostgreSQL)
        Sql::exec(db, QStringLiteral("set time zone 'UTC'"));
    ASSERT_TRUE(OpLog::write(db, QStringLiteral("a"), QStringLiteral("t"),
                             QDateTime(QDate(2024, 6, 1), QTime(7, 5, 9))));
    EXPECT_EQ(Sql::scalar(db, QStringLiteral("select rq from Oplog")).toDateTime(),
              QDateTime(QDate(2024, 6, 1), QTime(7, 5)));

    // Builds the where clause with an empty operator and the two day bounds; condition appends the
    // bound parameters to values in the order the clause uses them.
    const auto count = [&db](const QDate &from, const QDate &to) {
        QVariantList values;
        const QString where = OpLog::condition({QString(), from, to}, &values);
        return Sql::scalar(db, QStringLiteral("select count(*) from Oplog") + where, values)
            .toInt();
    };
    // The single entry is at 07:05 on 1 June. A from-day includes its own day, so 1 June counts it
    // and 2 June does not. A to-day of 2 June counts it, while a to-day of 1 June does not.
    EXPECT_EQ(count(QDate(2024, 6, 1), QDate()), 1);
    EXPECT_EQ(count(QDate(2024, 6, 2), QDate()), 0);
    EXPECT_EQ(count(QDate(), QDate(2024, 6, 2)), 1);
    EXPECT_EQ(count(QDate(), QDate(2024, 6, 1)), 0); // the last day's entries after 00:00
}
