#include "testbooks.h"

#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

namespace {

int headerYear(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("select kjnf from ztInfo")).toInt();
}

} // namespace

TEST(Transaction, RollsBackUnlessCommitted)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    try {
        Transaction transaction(db);
        Sql::exec(db, QStringLiteral("update ztInfo set kjnf=2001"));
        Sql::exec(db, QStringLiteral("update no_such_table set x=1")); // throws
        transaction.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(headerYear(db), 1900);
    {
        Transaction transaction(db);
        Sql::exec(db, QStringLiteral("update ztInfo set kjnf=2002"));
    } // no commit
    EXPECT_EQ(headerYear(db), 1900);
    {
        Transaction transaction(db);
        Sql::exec(db, QStringLiteral("update ztInfo set kjnf=2003"));
        transaction.commit();
    }
    EXPECT_EQ(headerYear(db), 2003);
}

// A guard opened inside another one is a savepoint: its rollback undoes only its own work, and
// its commit counts only when the outer guard commits.
TEST(Transaction, NestedGuardsAreSavepoints)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    {
        Transaction outer(db);
        Sql::exec(db, QStringLiteral("update ztInfo set kjnf=2001"));
        try {
            Transaction inner(db);
            EXPECT_EQ(Transaction::depth(db), 2);
            Sql::exec(db, QStringLiteral("update ztInfo set kjnf=2002"));
            Sql::exec(db, QStringLiteral("update no_such_table set x=1")); // throws
            inner.commit();
        } catch (const DbError &) {
        }
        // The failed statement inside the savepoint does not spoil the outer transaction.
        EXPECT_EQ(headerYear(db), 2001);
        {
            Transaction inner(db);
            Sql::exec(db, QStringLiteral("update ztInfo set kjnf=kjnf+10"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(Transaction::depth(db), 0);
    EXPECT_EQ(headerYear(db), 2011);
    {
        Transaction outer(db);
        Transaction inner(db);
        Sql::exec(db, QStringLiteral("update ztInfo set kjnf=2020"));
        inner.commit();
    } // the outer guard rolls back what the inner one committed
    EXPECT_EQ(headerYear(db), 2011);
}

// A second workstation that wants to write while another one holds a write transaction waits
// for it instead of failing.
TEST(Transaction, ASecondWriterWaitsForTheFirst)
{
    TestBooks books;
    const AccountSet set = books.createSet();
    auto first = books.open(set.code, QStringLiteral("first"));
    auto transaction = std::make_unique<Transaction>(first->db());
    Sql::exec(first->db(), QStringLiteral("update ztInfo set kjnf=2010"));

    std::atomic<bool> secondDone = false;
    QString secondError;
    QThread *second = QThread::create([&] {
        try {
            auto conn = books.open(set.code, QStringLiteral("second"));
            Transaction mine(conn->db());
            Sql::exec(conn->db(), QStringLiteral("update ztInfo set kjnf=kjnf+1"));
            mine.commit();
        } catch (const DbError &error) {
            secondError = error.message();
        }
        secondDone = true;
    });
    second->start();
    QThread::msleep(300);
    EXPECT_FALSE(secondDone) << "the second writer went ahead while the first held the lock";
    transaction->commit();
    second->wait();
    delete second;
    EXPECT_TRUE(secondError.isEmpty()) << secondError.toStdString();
    EXPECT_EQ(headerYear(first->db()), 2011);
}

// Statements run together: in order, each seeing the ones before; the first failure stops the
// rest, and the connection goes on working (on PostgreSQL it leaves the pipeline it used).
TEST(Transaction, StatementsRunTogetherInOrderAndStopAtTheFirstFailure)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    for (int round = 0; round < 2; ++round) { // the second round reuses prepared statements
        Transaction transaction(db);
        const QString project = QStringLiteral("P%1").arg(round);
        const QList<QList<QVariantList>> answers = Sql::runTogether(
            db,
            {{QStringLiteral("update ztInfo set kjnf=?"), {2010 + round}},
             {QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"), {project, QString()}},
             {QStringLiteral("select z.kjnf, x.xmmc from ztInfo z, xmbm x where x.xmbm=?"),
              {project}},
             {QStringLiteral("select kjnf from ztInfo where kjnf=?"), {1900}}});
        ASSERT_EQ(answers.size(), 4);
        ASSERT_EQ(answers.at(2).size(), 1);
        EXPECT_EQ(answers.at(2).at(0).at(0).toInt(), 2010 + round);
        EXPECT_TRUE(answers.at(2).at(0).at(1).isNull()); // a null text is bound as NULL
        EXPECT_TRUE(answers.at(3).isEmpty());
        transaction.commit();
    }
    EXPECT_EQ(headerYear(db), 2011);

    try {
        Transaction transaction(db);
        Sql::runTogether(db, {{QStringLiteral("update ztInfo set kjnf=?"), {2020}},
                              {QStringLiteral("update no_such_table set x=?"), {1}},
                              {QStringLiteral("update ztInfo set kjnf=?"), {2030}}});
        ADD_FAILURE() << "the failing statement did not throw";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("no_such_table")));
    }
    EXPECT_EQ(headerYear(db), 2011);
    EXPECT_EQ(
        Sql::scalar(db, QStringLiteral("select count(*) from ztInfo where kjnf=?"), {2011}).toInt(),
        1);
}

// A transaction may start with its first statements and commit with its last; whatever fails on
// the way, in the first exchange, in between or in the last, leaves nothing behind.
TEST(Transaction, StartsWithItsFirstStatementsAndCommitsWithItsLast)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    const Sql::Statement setYear2005 = {QStringLiteral("update ztInfo set kjnf=?"), {2005}};
    const Sql::Statement failing = {QStringLiteral("update no_such_table set x=?"), {1}};
    using Start = Transaction::Start;
    {
        Transaction transaction(db, Start::WithFirstStatements);
        EXPECT_EQ(Transaction::depth(db), 1);
        const auto answers = transaction.begin(
            {setYear2005, {QStringLiteral("select kjnf from ztInfo where kjnf=?"), {2005}}});
        ASSERT_EQ(answers.size(), 2);
        EXPECT_EQ(answers.at(1).value(0).value(0).toInt(), 2005);
    } // no commit
    EXPECT_EQ(headerYear(db), 1900);

    // A failure in the first exchange, in the work between, in the last exchange.
    for (int where = 0; where < 3; ++where) {
        SCOPED_TRACE(where);
        try {
            Transaction transaction(db, Start::WithFirstStatements);
            transaction.begin(where == 0 ? QList<Sql::Statement>{setYear2005, failing}
                                         : QList<Sql::Statement>{setYear2005});
            if (where == 1)
                Sql::exec(db, failing.text, failing.values);
            transaction.commitWith({failing});
            ADD_FAILURE() << "the failing statement did not throw";
        } catch (const DbError &) {
        }
        EXPECT_EQ(Transaction::depth(db), 0);
        EXPECT_EQ(headerYear(db), 1900);
    }

    // A guard opened before the first statements: the outer start goes ahead of it.
    {
        Transaction outer(db, Start::WithFirstStatements);
        {
            Transaction inner(db);
            Sql::exec(db, QStringLiteral("update ztInfo set kjnf=2006"));
            inner.commit();
        }
        EXPECT_TRUE(outer.begin({setYear2005}).value(0).isEmpty());
    } // no commit
    EXPECT_EQ(headerYear(db), 1900);

    // Started and committed with no statement in between, or only with the last ones.
    {
        Transaction transaction(db, Start::WithFirstStatements);
        transaction.commitWith({setYear2005});
    }
    EXPECT_EQ(headerYear(db), 2005);
    {
        Transaction transaction(db, Start::WithFirstStatements);
        transaction.begin({});
        transaction.commit();
    }
    EXPECT_EQ(Transaction::depth(db), 0);
}
