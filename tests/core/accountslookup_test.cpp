/*
 * Checks the lookups that classify account, department, project and cash-flow codes and write the
 * answer into the global AppContext. AccountKind becomes 1 for a code with nothing under it, 2 for
 * a code that others extend and 3 for a missing code; in the cases shown, the uncached lookups
 * return true together with 1. The fixture opens a Tdm1 on a fresh set and loads the context, and
 * the cached chart and AppContext are cleared after each test. Further tests cover full names,
 * proposed sub-account codes and seeing changes made on other connections.
 */
#include "testbooks.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dbconnection.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/masterdata/accountcodes.h"
#include "core/masterdata/accountlookup.h"
#include "core/masterdata/chartcache.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

// The data module on a fresh account set with the template's chart (levels 4-3-2-2-2-2).
class AccountLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppContext = AppContextRecord();
        m_set = m_books.createSet();
        m_dm.connectMaster(m_books.settings().prefix());
        m_dm.connectSet(m_books.settings().prefix(), m_set.code);
        // LoadContext reads the open set into AppContext before any lookup runs.
        m_dm.LoadContext();
    }
    void TearDown() override
    {
        // The cached chart would outlive the test unless it is closed here.
        CachedChart().close();
        AppContext = AppContextRecord();
    }

    QSqlDatabase db() const { return m_dm.ADOConnection1(); }
    // Rows go in with parent -1 whatever their level. The lookups here are driven by codes, not by
    // parent links.
    void addAccount(const QString &code, const QString &name, int level, int zl = 1)
    {
        Sql::exec(db(),
                  QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                 "values (?,?,-1,?,1,?)"),
                  {code, name, zl, level});
    }

    TestBooks m_books;
    AccountSet m_set;
    Tdm1 m_dm;
};

TEST_F(AccountLookupTest, LookupAccountClassifiesAndFillsTheContext)
{
    Sql::exec(db(), QStringLiteral("update iteminfo set bmhs=1, xmhs=1, wbhs=1, wbmc='美元' "
                                   "where itembm='1002001'"));
    // The flags set above come back with the found account, and kind 1 makes the call return true.
    EXPECT_TRUE(LookupAccount(QStringLiteral("1002001")));
    EXPECT_EQ(AppContext.AccountKind, 1);
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("基本户"));
    EXPECT_EQ(AppContext.AccountCategory, 1);
    EXPECT_EQ(AppContext.AccountDirection, 1);
    EXPECT_EQ(AppContext.AccountLevel, 2);
    EXPECT_EQ(AppContext.AccountDeptFlag, 1);
    EXPECT_EQ(AppContext.AccountProjFlag, 1);
    EXPECT_EQ(AppContext.AccountFxFlag, 1);
    EXPECT_EQ(AppContext.AccountCurrency, QStringLiteral("美元"));

    EXPECT_FALSE(LookupAccount(QStringLiteral("1002")));
    EXPECT_EQ(AppContext.AccountKind, 2);
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("银行存款"));
    EXPECT_EQ(AppContext.AccountFxFlag, 0);

    // A missing code leaves the fields of the last account found.
    EXPECT_FALSE(LookupAccount(QStringLiteral("1002009")));
    EXPECT_EQ(AppContext.AccountKind, 3);
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("银行存款"));

    // Leaf or not is decided by the codes that extend the code, whatever their length.
    addAccount(QStringLiteral("1003"), QStringLiteral("存放中央银行款项"), 1);
    EXPECT_TRUE(LookupAccount(QStringLiteral("1003")));
    // 10030 fits no level, yet it begins with 1003 and so makes 1003 a code with sub codes, while
    // 10030 itself is a leaf.
    addAccount(QStringLiteral("10030"), QStringLiteral("错长度"), 0);
    EXPECT_FALSE(LookupAccount(QStringLiteral("1003")));
    EXPECT_EQ(findAccount(db(), QStringLiteral("10030")).kind, CodeLookup::Leaf);
    // The last code of the chart has nothing after it.
    const QString last =
        Sql::scalar(db(), QStringLiteral("select max(itembm) from iteminfo")).toString();
    // max(itembm) is the highest code in text order, so no other code can extend it.
    EXPECT_TRUE(LookupAccount(last));
}

TEST_F(AccountLookupTest, TheCachedLookupCopiesTheFieldsWithoutClassifying)
{
    CachedChart().open(db());
    // Set to 1 beforehand to show that the cached lookup writes 3 even when it finds the code and
    // returns true.
    AppContext.AccountKind = 1;
    EXPECT_TRUE(LookupAccountCached(QStringLiteral("2202")));
    EXPECT_EQ(AppContext.AccountKind, 3);
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("应付账款"));
    EXPECT_EQ(AppContext.AccountCategory, 2);
    EXPECT_EQ(AppContext.AccountDirection, 0);
    EXPECT_FALSE(LookupAccountCached(QStringLiteral("9999")));
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("应付账款"));
}

TEST_F(AccountLookupTest, DepartmentProjectAndCashFlowLookups)
{
    Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values "
                                   "('01','办公室',-1),('0101','财务科',1),('02','车间',-1)"));
    Sql::exec(db(), QStringLiteral("insert into xmbm (xmbm,xmmc) values ('A1','一号工程')"));
    // The template's own cash-flow items make way for two.
    Sql::exec(db(), QStringLiteral("delete from xjll_code"));
    // parent holds the parent row's id, here 1.
    Sql::exec(db(), QStringLiteral("insert into xjll_code (parent,bm,mc,fx) values "
                                   "(-1,'01','经营活动','流入'),(1,'0101','销售商品','流入')"));

    EXPECT_FALSE(LookupDepartment(QStringLiteral("01")));
    EXPECT_EQ(AppContext.AccountKind, 2);
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("办公室"));
    EXPECT_TRUE(LookupDepartment(QStringLiteral("0101")));
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("财务科"));
    EXPECT_TRUE(LookupDepartment(QStringLiteral("02")));
    EXPECT_FALSE(LookupDepartment(QStringLiteral("03")));
    EXPECT_EQ(AppContext.AccountKind, 3);

    EXPECT_TRUE(LookupProject(QStringLiteral("A1")));
    EXPECT_EQ(AppContext.AccountKind, 1);
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("一号工程"));
    EXPECT_FALSE(LookupProject(QStringLiteral("A2")));
    EXPECT_EQ(AppContext.AccountKind, 3);

    AppContext.AccountName = QStringLiteral("不变");
    // Cash-flow lookups set only AccountKind, and the name stays 不变 through every call below.
    EXPECT_FALSE(LookupCashFlowCode(QStringLiteral("01")));
    EXPECT_EQ(AppContext.AccountKind, 2);
    EXPECT_TRUE(LookupCashFlowCode(QStringLiteral("0101")));
    EXPECT_EQ(AppContext.AccountKind, 1);
    EXPECT_FALSE(LookupCashFlowCode(QStringLiteral("0102")));
    EXPECT_EQ(AppContext.AccountKind, 3);
    EXPECT_EQ(AppContext.AccountName, QStringLiteral("不变"));
}

// Lookups answer what the tables hold now, whichever workstation changed them and whether or not
// the answer is kept between statements (PostgreSQL keeps the code tables in memory and reads
// them again when a change is announced).
TEST_F(AccountLookupTest, LookupsSeeTheChangesOfEveryWorkstation)
{
    const QString bank = QStringLiteral("1002001");
    ASSERT_TRUE(LookupAccount(bank));
    ASSERT_FALSE(LookupDepartment(QStringLiteral("09")));

    // Another workstation's committed change reaches this one once it is announced.
    {
        std::unique_ptr<DbConnection> other = m_books.open(m_set.code, QStringLiteral("other"));
        Sql::exec(other->db(),
                  QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                 "values ('1002001001','子户',-1,1,1,3)"));
        Sql::exec(other->db(), QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values "
                                              "('09','新部门',-1)"));
    }
    // The other connection's change may arrive late, so the loop polls every 5 ms, for up to ten
    // seconds, until 1002001 stops being a leaf.
    QDeadlineTimer deadline(10000);
    while (LookupAccount(bank) && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(AppContext.AccountKind, CodeLookup::HasSubCodes);
    EXPECT_TRUE(LookupDepartment(QStringLiteral("09")));

    // This workstation's own change, inside its transaction and after it.
    {
        // Inside the transaction the uncommitted row is already seen. Leaving the scope without a
        // commit undoes it, as the next lookup shows.
        Transaction transaction(db());
        addAccount(QStringLiteral("1002002001"), QStringLiteral("子户"), 3);
        EXPECT_FALSE(LookupAccount(QStringLiteral("1002002")));
    }
    EXPECT_TRUE(LookupAccount(QStringLiteral("1002002")));
    addAccount(QStringLiteral("1002002001"), QStringLiteral("子户"), 3);
    EXPECT_FALSE(LookupAccount(QStringLiteral("1002002")));
    // A project is found as soon as it is inserted, with no wait.
    EXPECT_EQ(findProject(db(), QStringLiteral("P9")).kind, CodeLookup::NotFound);
    Sql::exec(db(), QStringLiteral("insert into xmbm (xmbm,xmmc) values ('P9','九号')"));
    EXPECT_EQ(findProject(db(), QStringLiteral("P9")).name, QStringLiteral("九号"));

    if (TestBooks::provider() == Provider::SQLite)
        return;
    // On PostgreSQL the answer comes from memory: a change made without announcing it (no
    // program of ours does that) goes unseen until the next announced one.
    Sql::exec(db(), QStringLiteral("alter table iteminfo disable trigger all"));
    addAccount(QStringLiteral("1012001"), QStringLiteral("子户"), 2);
    Sql::exec(db(), QStringLiteral("alter table iteminfo enable trigger all"));
    EXPECT_TRUE(LookupAccount(QStringLiteral("1012")));
    // An update that changes nothing is still announced, which reloads the tables and reveals
    // 1012001.
    Sql::exec(db(), QStringLiteral("update iteminfo set itemmc=itemmc where itembm='1001'"));
    EXPECT_FALSE(LookupAccount(QStringLiteral("1012")));
}

TEST_F(AccountLookupTest, FullNamesWalkFromLevelOneDown)
{
    EXPECT_EQ(AccountFullName(QString()), QString());
    // A full name is the code, two spaces, then the names from level 1 down joined by '/'.
    EXPECT_EQ(AccountFullName(QStringLiteral("1002")), QStringLiteral("1002  银行存款"));
    EXPECT_EQ(AccountFullName(QStringLiteral("1002001")),
              QStringLiteral("1002001  银行存款/基本户"));
    // A quote and a percent sign in the name pass through unchanged.
    addAccount(QStringLiteral("100200101"), QStringLiteral("工行'人民币%"), 3);
    EXPECT_EQ(AccountFullName(QStringLiteral("100200101")),
              QStringLiteral("100200101  银行存款/基本户/工行'人民币%"));

    // With 4-3-3 levels the same rows read differently.
    addAccount(QStringLiteral("1002001001"), QStringLiteral("三级"), 3);
    // Levels passed explicitly take the place of AppContext's, so the 10-character code becomes
    // level 3 below 1002001.
    EXPECT_EQ(AccountFullName(db(), QStringLiteral("1002001001"), CodeLevels({4, 3, 3, 3, 3, 3})),
              QStringLiteral("1002001001  银行存款/基本户/三级"));
}

TEST_F(AccountLookupTest, NextSubAccountCodeProposesTheFollowingSegment)
{
    // The template has 1002001 and 1002002 under 1002.
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1002"), 2, 3), QStringLiteral("003"));
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1001"), 2, 3), QStringLiteral("001"));
    // An empty parent or level 0 gives no proposal.
    EXPECT_EQ(NextSubAccountCode(QString(), 1, 4), QString());
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1002"), 0, 3), QString());

    addAccount(QStringLiteral("1002009"), QStringLiteral("九"), 2);
    // 009 is now the highest, so the proposal is 010.
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1002"), 2, 3), QStringLiteral("010"));
    addAccount(QStringLiteral("100200101"), QStringLiteral("下级"), 3);
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1002001"), 3, 2), QStringLiteral("02"));

    // A segment that is not all digits restarts at one.
    addAccount(QStringLiteral("1002ABC"), QStringLiteral("字母"), 2);
    // With ABC among the segments, the proposal is 001.
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1002"), 2, 3), QStringLiteral("001"));
}

TEST_F(AccountLookupTest, AFullLevelOffersTheFirstGap)
{
    addAccount(QStringLiteral("100100101"), QStringLiteral("一"), 3);
    addAccount(QStringLiteral("100100199"), QStringLiteral("九十九"), 3);
    // 99 + 1 would need three digits, so the first unused number after 01 is offered instead.
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1001001"), 3, 2), QStringLiteral("02"));
    for (int n = 2; n <= 98; ++n)
        addAccount(QStringLiteral("1001001%1").arg(n, 2, 10, QLatin1Char('0')),
                   QStringLiteral("满"), 3);
    // No gap left: the overflowing proposal stands, and saving refuses its length.
    EXPECT_EQ(NextSubAccountCode(QStringLiteral("1001001"), 3, 2), QStringLiteral("100"));
}
