/*
 * Tests ChartOfAccounts on a freshly created account set. Each test opens a new set and moves
 * every balance row into one year. It then seeds voucher lines, balance rows or opening rows with
 * raw SQL, calls the chart's draft, save, adopt, deletion and ERP-code methods, and reads the
 * tables back. Refusals are recognised by comparing their message with the chart's own constants.
 * The fixture's snapshot text proves that a refusal left the account, balance and voucher tables
 * as they were.
 */
#include "testbooks.h"

#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/masterdata/chartofaccounts.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// SetUp puts every balance row into this year, so tests use Year as this year and Year - 1 as last
// year.
const int Year = 2024;

// Dereferences the parse result without checking it, so every literal passed here must be a
// decimal text Money::parse accepts, such as "10.00".
Money yuan(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

// A fresh account set with the template's chart and levels 4-3-2-2-2-2.
class ChartOfAccountsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a set of its own, so rows seeded by one test never reach another.
        m_conn = m_books.open(m_books.createSet().code);
        // Updates every account_ye row with no condition, so the template's balance rows all
        // belong to Year before any test runs.
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year});
    }

    QSqlDatabase db() const { return m_conn->db(); }
    // With levels 4-3-2-2-2-2 a level-1 code has 4 digits and a level-2 code has 7 (4+3). A
    // level-6 code has 15 digits, so 1002003 is a sub-account of 1002.
    ChartOfAccounts chart(const CodeLevels &levels = CodeLevels({4, 3, 2, 2, 2, 2})) const
    {
        return ChartOfAccounts(db(), levels);
    }
    // Meant for count(*) and other single-number queries; the first column of the first row is
    // read as an int.
    int count(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(db(), statement, values).toInt();
    }
    // Everything the chart's rules may touch, to show that a refusal changed nothing.
    QString snapshot() const
    {
        // Each row becomes its values joined by '|', one row per line. The order by clauses keep
        // the text stable, so two snapshots are equal only when the table contents are.
        QString text;
        for (const char *statement :
             {"select itembm, itemmc, parent, zl, jhd, erpKmcode from iteminfo order by itembm",
              "select kjnf, itembm, ncye from account_ye order by kjnf, itembm",
              "select kjnf, kjyf, pzbh, pzfl, itembm from account order by kjnf, kjyf, pzbh, "
              "pzfl"}) {
            QSqlQuery rows = Sql::exec(db(), QString::fromLatin1(statement));
            while (rows.next()) {
                for (int i = 0; i < rows.record().count(); ++i)
                    text += rows.value(i).toString() + u'|';
                text += u'\n';
            }
        }
        return text;
    }
    // The voucher type pzfl is always 1 and the department always '01'. The foreign amount
    // defaults to an empty Money.
    void addLine(int year, int month, int number, const QString &code, Money debit, Money credit,
                 Money foreign = Money())
    {
        Sql::exec(db(),
                  QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje,dfje,wbjf,"
                                 "bmbm) values (?,?,?,1,?,?,?,?,'01')"),
                  {year, month, number, code, debit.toSqlValue(), credit.toSqlValue(),
                   foreign.toSqlValue()});
    }
    // Only ncye, jf3, df3 and wbjf3 are written; every other column of the row keeps what it had
    // or its default.
    void setBalances(int year, const QString &code, Money ncye, Money jf3, Money df3, Money wbjf3)
    {
        // Inserts the row first when it is missing, so the update below always has a row to
        // change.
        if (count(QStringLiteral("select count(*) from account_ye where kjnf=? and itembm=?"),
                  {year, code})
            == 0)
            Sql::exec(db(), QStringLiteral("insert into account_ye (kjnf,itembm) values (?,?)"),
                      {year, code});
        Sql::exec(db(),
                  QStringLiteral("update account_ye set ncye=?, jf3=?, df3=?, wbjf3=? "
                                 "where kjnf=? and itembm=?"),
                  {ncye.toSqlValue(), jf3.toSqlValue(), df3.toSqlValue(), wbjf3.toSqlValue(), year,
                   code});
    }
    ChartOfAccounts::Draft newDraft(const QString &code, const QString &name)
    {
        // Category 1 is passed for every draft made here. EXPECT rather than ASSERT lets the test
        // go on and report its own check.
        Result<ChartOfAccounts::Draft> draft = chart().draftForCode(code, 1);
        EXPECT_TRUE(draft.ok()) << draft.message().toStdString();
        ChartOfAccounts::Draft result = draft.value();
        // The name is set after drafting, because the draft carries only what draftForCode derived
        // from the code.
        result.account.itemmc = name;
        return result;
    }

    TestBooks m_books;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(ChartOfAccountsTest, BadInputIsRefusedWithTheSystemsMessageAndChangesNothing)
{
    const QString before = snapshot();
    const ChartOfAccounts accounts = chart();

    // message refers to one of the chart's static strings and is compared by value.
    struct Case
    {
        const char *segment;
        const char *name;
        const QString &message;
    };
    // All cases sit under 1002, whose segment has 3 digits. "03" is too short, "0003" too long,
    // and "0a3" and "-03" have the right length but are not all digits. " 003 " passes once
    // trimmed, so its blank name is what fails. "001" already exists as 1002001.
    const Case cases[] = {
        {"03", "短", ChartOfAccounts::CodeLengthWrong},
        {"0003", "长", ChartOfAccounts::CodeLengthWrong},
        {"0a3", "字母", ChartOfAccounts::CodeLengthWrong},
        {"-03", "负号", ChartOfAccounts::CodeLengthWrong},
        {" 003 ", "  ", ChartOfAccounts::NameMissing},
        {"001", "重复", ChartOfAccounts::CodeInUse},
    };
    for (const Case &c : cases) {
        ChartOfAccounts::Draft draft =
            newDraft(QStringLiteral("1002003"), QString::fromUtf8(c.name));
        draft.segment = QString::fromLatin1(c.segment);
        const Result<AccountRecord> saved = accounts.save(draft, Year);
        EXPECT_EQ(saved.message(), c.message) << c.segment;
    }

    // Codes that fit no level, or a seventh level, or a parent that does not exist.
    EXPECT_EQ(accounts.draftForCode(QStringLiteral("10021"), 1).message(),
              ChartOfAccounts::CodeLengthWrong);
    // Sixteen digits is longer than the 15 of a level-6 code, and this is reported as too many
    // levels rather than a wrong length.
    EXPECT_EQ(accounts.draftForCode(QStringLiteral("1002001010101010"), 1).message(),
              ChartOfAccounts::TooManyLevels);
    // 1999 is no account in the template chart, so the code fits level 2 but has no parent.
    EXPECT_EQ(accounts.draftForCode(QStringLiteral("1999001"), 1).message(),
              ChartOfAccounts::ParentMissing);
    // Only kmjc is set: level 6 is the last level and cannot take a child, while level 5 still
    // can.
    AccountRecord levelSix;
    levelSix.kmjc = 6;
    EXPECT_EQ(accounts.canAddSubAccount(levelSix).message(), ChartOfAccounts::TooManyLevels);
    levelSix.kmjc = 5;
    EXPECT_TRUE(accounts.canAddSubAccount(levelSix).ok());

    // A stored account may not take another account's code.
    ChartOfAccounts::Draft basic = accounts.draftFor(*accounts.find(QStringLiteral("1002001")));
    // 1002002 already exists in the template, as the next test shows.
    basic.segment = QStringLiteral("002");
    EXPECT_EQ(accounts.save(basic, Year).message(), ChartOfAccounts::CodeInUse);

    // None of the refused saves or drafts above wrote anything.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ChartOfAccountsTest, ANewAccountIsStoredWithItsDefaultsAndAnEmptyBalanceRow)
{
    const ChartOfAccounts accounts = chart();
    ChartOfAccounts::Draft draft =
        newDraft(QStringLiteral("2202001"), QStringLiteral("O'Neil 100%"));
    // The spaces are trimmed, giving 2202001. The quote and percent sign in the name are stored
    // verbatim.
    draft.segment = QStringLiteral(" 001 ");
    draft.account.wbmc = QStringLiteral("美元"); // without 外币核算 the currency is dropped
    const Result<AccountRecord> saved = accounts.save(draft, Year);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();

    const AccountRecord stored = *accounts.find(QStringLiteral("2202001"));
    EXPECT_EQ(stored, saved.value());
    EXPECT_EQ(stored.itemmc, QStringLiteral("O'Neil 100%"));
    EXPECT_EQ(stored.parent, accounts.find(QStringLiteral("2202"))->id);
    EXPECT_EQ(stored.zl, 2);
    EXPECT_EQ(stored.jhd, 0);
    EXPECT_EQ(stored.kmjc, 2);
    EXPECT_EQ(stored.wbmc, QString());
    // The new account's balance row for Year starts at zero; three columns from different groups
    // stand for the rest.
    EXPECT_EQ(count(QStringLiteral("select count(*) from account_ye where itembm='2202001' and "
                                   "kjnf=? and ncye=0 and jf1=0 and wbdf12=0"),
                    {Year}),
              1);

    // A level-1 account takes the category given; its code is typed whole.
    ChartOfAccounts::Draft top = chart().draftForCode(QStringLiteral("5999"), 5).value();
    top.account.itemmc = QStringLiteral("其他损益");
    ASSERT_TRUE(accounts.save(top, Year).ok());
    EXPECT_EQ(accounts.find(QStringLiteral("5999"))->parent, -1);
    EXPECT_EQ(accounts.find(QStringLiteral("5999"))->jhd, 1);
}

TEST_F(ChartOfAccountsTest, ALeafWithoutLinesChangesItsCodeWithAllItsBalanceRows)
{
    const ChartOfAccounts accounts = chart();
    // Rows for both years are written, then this year's is deleted, so only last year's row exists
    // before the code changes.
    setBalances(Year - 1, QStringLiteral("1002002"), yuan("10.00"), Money(), Money(), Money());
    setBalances(Year, QStringLiteral("1002002"), yuan("20.00"), Money(), Money(), Money());
    Sql::exec(db(), QStringLiteral("delete from account_ye where itembm='1002002' and kjnf=?"),
              {Year});

    ChartOfAccounts::Draft draft = accounts.draftFor(*accounts.find(QStringLiteral("1002002")));
    EXPECT_EQ(draft.parentCode, QStringLiteral("1002"));
    EXPECT_EQ(draft.segment, QStringLiteral("002"));
    draft.segment = QStringLiteral("005");
    draft.account.itemmc = QStringLiteral("一般户（工行）");
    draft.account.wbhs = 1;
    draft.account.wbmc = QStringLiteral("港币");
    ASSERT_TRUE(accounts.save(draft, Year).ok());

    EXPECT_FALSE(accounts.find(QStringLiteral("1002002")));
    const AccountRecord moved = *accounts.find(QStringLiteral("1002005"));
    EXPECT_EQ(moved.itemmc, QStringLiteral("一般户（工行）"));
    EXPECT_EQ(moved.wbmc, QStringLiteral("港币"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from account_ye where itembm='1002002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from account_ye where itembm='1002005'")), 2)
        << "last year's row moves along, this year's missing row is appended";

    // Once it has voucher lines the code is fixed; the rest may still change.
    addLine(Year, 3, 1, QStringLiteral("1002005"), yuan("1.00"), Money());
    draft = accounts.draftFor(moved);
    draft.segment = QStringLiteral("006");
    EXPECT_EQ(accounts.save(draft, Year).message(), ChartOfAccounts::CodeFixed);
    // Saving with the unchanged segment is no code change, so the name may still change.
    draft.segment = QStringLiteral("005");
    draft.account.itemmc = QStringLiteral("一般户");
    EXPECT_TRUE(accounts.save(draft, Year).ok());
    EXPECT_EQ(accounts.find(QStringLiteral("1002005"))->itemmc, QStringLiteral("一般户"));
}

TEST_F(ChartOfAccountsTest, ASubAccountUnderAUsedAccountTakesOverItsLinesAndBalances)
{
    const ChartOfAccounts accounts = chart();
    const QString parent = QStringLiteral("1001");
    // Gives the parent an ERP code so the test can check that adopting clears it.
    Sql::exec(db(), QStringLiteral("update iteminfo set erpKmcode='1001' where itembm=?"),
              {parent});
    // Three lines across two years, one of them with a foreign amount, plus balance rows for both
    // years and a department opening row: everything that should move to the sub-account.
    addLine(Year - 1, 5, 1, parent, yuan("1000.10"), Money(), yuan("150.00"));
    addLine(Year - 1, 6, 2, parent, Money(), yuan("200.05"));
    addLine(Year, 3, 1, parent, yuan("0.01"), Money());
    setBalances(Year - 1, parent, yuan("500.00"), yuan("1000.10"), yuan("200.05"), yuan("150.00"));
    setBalances(Year, parent, yuan("1300.05"), yuan("0.01"), Money(), Money());
    Sql::exec(db(), QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye) values (?,'01',?,?)"),
              {Year, parent, yuan("1300.05").toSqlValue()});
    // Precondition: without lines adoptSubAccount only drops the ERP code, as the next test shows.
    ASSERT_TRUE(accounts.hasVoucherLines(parent));

    ChartOfAccounts::Draft child = newDraft(QStringLiteral("1001001"), QStringLiteral("人民币"));
    ASSERT_TRUE(accounts.save(child, Year).ok());
    // true asks for the used parent's lines and balances to move; the return value is the code of
    // the sub-account that took them.
    EXPECT_EQ(accounts.adoptSubAccount(parent, true), QStringLiteral("1001001"));

    EXPECT_EQ(count(QStringLiteral("select count(*) from account where itembm=?"), {parent}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where itembm='1001001'")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from bmqc where itembm='1001001'")), 1);
    EXPECT_EQ(accounts.find(parent)->erpKmcode, QString());

    // Every amount of the parent's rows, in every year, equals the sum over its sub-accounts.
    const QString sum = SqlDialect::of(db()).sumCents(QStringLiteral("%1"));
    // The like pattern '1001_%' matches every longer code that starts with 1001. The parent's row
    // must equal the sum over those rows for each column and each year.
    for (const char *column : {"ncye", "jf3", "df3", "wbjf3", "jf12"}) {
        for (int year : {Year - 1, Year}) {
            const QString c = QString::fromLatin1(column);
            const qint64 own = Sql::scalar(db(),
                                           QStringLiteral("select %1 from account_ye where "
                                                          "kjnf=? and itembm=?")
                                               .arg(sum.arg(c)),
                                           {year, parent})
                                   .toLongLong();
            const qint64 children =
                Sql::scalar(db(),
                            QStringLiteral("select %1 from account_ye where kjnf=? and "
                                           "itembm like '1001_%'")
                                .arg(sum.arg(c)),
                            {year})
                    .toLongLong();
            EXPECT_EQ(own, children) << column << ' ' << year;
        }
    }
    // The sub-account has a row for each of the two years the parent had.
    EXPECT_EQ(count(QStringLiteral("select count(*) from account_ye where itembm='1001001'")), 2);

    // The sub-account is now in use and cannot be deleted.
    EXPECT_EQ(accounts.checkDeletion(QStringLiteral("1001001")).message(),
              ChartOfAccounts::UsedByVouchers);
    // The parent now has a sub-account, so it is refused as a summary account rather than for its
    // old lines.
    EXPECT_EQ(accounts.checkDeletion(parent).message(), ChartOfAccounts::IsSummaryAccount);
}

TEST_F(ChartOfAccountsTest, AddingUnderAnUnusedAccountOnlyDropsItsErpCode)
{
    const ChartOfAccounts accounts = chart();
    Sql::exec(db(), QStringLiteral("update iteminfo set erpKmcode='1221' where itembm='1122'"));
    setBalances(Year, QStringLiteral("1122"), yuan("88.00"), Money(), Money(), Money());

    // The editor was cancelled: nothing was stored under the account, nothing changes.
    EXPECT_EQ(accounts.adoptSubAccount(QStringLiteral("1122"), false), QString());
    EXPECT_EQ(accounts.find(QStringLiteral("1122"))->erpKmcode, QStringLiteral("1221"));

    ASSERT_TRUE(
        accounts.save(newDraft(QStringLiteral("1122001"), QStringLiteral("甲公司")), Year).ok());
    // The sub-account's ncye is 0 while the parent was given 88.00, so the balance stays where it
    // is; only the ERP code is dropped.
    EXPECT_EQ(accounts.adoptSubAccount(QStringLiteral("1122"), false), QStringLiteral("1122001"));
    EXPECT_EQ(accounts.find(QStringLiteral("1122"))->erpKmcode, QString());
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from account_ye where itembm='1122001' and ncye=0")),
        1);
}

TEST_F(ChartOfAccountsTest, DeletionRulesRunInOrder)
{
    // The refusals below are checked in a fixed order: summary account, voucher lines, department
    // openings, then project openings.
    const ChartOfAccounts accounts = chart();
    addLine(Year, 3, 1, QStringLiteral("1001"), yuan("1.00"), Money());
    Sql::exec(db(), QStringLiteral("insert into bmqc (kjnf,bmbm,itembm) values (?,'01','1012')"),
              {Year});
    Sql::exec(db(), QStringLiteral("insert into xmqc (kjnf,xmbm,itembm) values (?,'A1','1101')"),
              {Year});
    // 1121 is in department openings and project openings: the department rule speaks first.
    Sql::exec(db(), QStringLiteral("insert into bmqc (kjnf,bmbm,itembm) values (?,'01','1121')"),
              {Year});
    Sql::exec(db(), QStringLiteral("insert into xmqc (kjnf,xmbm,itembm) values (?,'A1','1121')"),
              {Year});

    const QString before = snapshot();
    struct Case
    {
        const char *code;
        const QString &message;
    };
    const Case refused[] = {
        {"1002", ChartOfAccounts::IsSummaryAccount},  {"1001", ChartOfAccounts::UsedByVouchers},
        {"1012", ChartOfAccounts::UsedByDepartments}, {"1101", ChartOfAccounts::UsedByProjects},
        {"1121", ChartOfAccounts::UsedByDepartments},
    };
    for (const Case &c : refused) {
        EXPECT_EQ(accounts.checkDeletion(QString::fromLatin1(c.code)).message(), c.message)
            << c.code;
        // remove gives the same message as checkDeletion and writes nothing, as the snapshot check
        // below shows.
        EXPECT_EQ(accounts.remove(QString::fromLatin1(c.code)).message(), c.message) << c.code;
    }
    EXPECT_EQ(snapshot(), before);

    // A balance row from last year does not block removal, and it is removed along with the
    // account.
    setBalances(Year - 1, QStringLiteral("1122"), yuan("5.00"), Money(), Money(), Money());
    ASSERT_TRUE(accounts.remove(QStringLiteral("1122")).ok());
    EXPECT_FALSE(accounts.find(QStringLiteral("1122")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from account_ye where itembm='1122'")), 0);
}

TEST_F(ChartOfAccountsTest, ErpCodesGivenTwiceAreListed)
{
    const ChartOfAccounts accounts = chart();
    // No template account has an ERP code set twice.
    EXPECT_TRUE(accounts.duplicateErpCodes().isEmpty()) << "empty codes are no mapping";
    Sql::exec(db(), QStringLiteral(
                        "update iteminfo set erpKmcode='5102' where itembm in ('1001','1012')"));
    Sql::exec(db(),
              QStringLiteral(
                  "update iteminfo set erpKmcode='5101' where itembm in ('1101','1121','1122')"));
    // 5103 is given once, so it is not listed.
    Sql::exec(db(), QStringLiteral("update iteminfo set erpKmcode='5103' where itembm='1123'"));
    const QStringList codes = accounts.duplicateErpCodes();
    // The codes come back in ascending order, although 5102 was set first.
    EXPECT_EQ(codes, QStringList({QStringLiteral("5101"), QStringLiteral("5102")}));
    // Each code follows a comma inside the system's fixed text.
    EXPECT_EQ(ChartOfAccounts::duplicateErpMessage(codes),
              QStringLiteral("D8AZO的科目：,5101,5102重复设置！"));
}
