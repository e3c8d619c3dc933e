/*
 * Checks the store of account sets. bootstrap creates the master list and the first set once, and
 * create gives each new set the next id and a code built from it. drop removes a set unless it is
 * the first one, unknown, or open on another connection. A new set's template catalog is rebuilt
 * when its version is stale. TestBooks supplies a temporary home and opens connections, and the
 * tests branch on the provider where SQLite differs.
 */
#include "testbooks.h"

#include "core/db/dberror.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/templatebuilder.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Collects the codes in the store's list order, so whole lists can be compared.
QStringList codesOf(const QList<AccountSet> &sets)
{
    QStringList codes;
    for (const AccountSet &set : sets)
        codes << set.code;
    return codes;
}

} // namespace

TEST(AccountSetStore, BootstrapCreatesTheListAndTheFirstSetOnce)
{
    TestBooks books;
    AccountSetStore &store = books.store();
    const QList<AccountSet> sets = store.list();
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets.first().id, 1);
    EXPECT_EQ(sets.first().code, QStringLiteral("V8_URU_ZEZ"));
    EXPECT_EQ(sets.first().name, QStringLiteral("企业财务帐套"));

    // bootstrap does nothing once the list exists, so the count stays 1.
    store.bootstrap(); // the list exists: nothing happens
    EXPECT_EQ(store.list().size(), 1);
}

TEST(AccountSetStore, BootstrapKeepsAnExistingFirstSet)
{
    TestBooks books;
    books.store();
    {
        auto set = books.open(QStringLiteral("V8_URU_ZEZ"));
        Sql::exec(set->db(), QStringLiteral("update ztInfo set kjnf=2008"));
    }
    // Dropping only the list makes bootstrap run again. It must rebuild the list yet keep the
    // first set's own data, which the 2008 read back proves.
    Sql::exec(books.store().master(), QStringLiteral("drop table lxfs_ztmc"));
    books.store().bootstrap();
    EXPECT_EQ(codesOf(books.store().list()), QStringList{QStringLiteral("V8_URU_ZEZ")});
    auto set = books.open(QStringLiteral("V8_URU_ZEZ"));
    EXPECT_EQ(Sql::scalar(set->db(), QStringLiteral("select kjnf from ztInfo")).toInt(), 2008);
}

TEST(AccountSetStore, NewSetsTakeMaxPlusOneAndDroppedIdsAreNotReused)
{
    TestBooks books;
    // Codes are lanx plus the id, and ids start at 2 because the bootstrap set holds 1.
    EXPECT_EQ(books.createSet(QStringLiteral("二")).code, QStringLiteral("lanx2"));
    EXPECT_EQ(books.createSet(QStringLiteral("三")).code, QStringLiteral("lanx3"));
    ASSERT_TRUE(books.store().drop(QStringLiteral("lanx2")).ok());
    // The new id is the largest present plus one, 3 + 1 = 4, so the freed 2 is not handed out
    // again.
    const AccountSet fourth = books.createSet(QStringLiteral("四"));
    EXPECT_EQ(fourth.id, 4);
    EXPECT_EQ(fourth.code, QStringLiteral("lanx4"));
    EXPECT_EQ(codesOf(books.store().list()),
              (QStringList{QStringLiteral("V8_URU_ZEZ"), QStringLiteral("lanx3"),
                           QStringLiteral("lanx4")}));
    // Only on SQLite does a set have its own file, and the dropped set's file must be gone.
    EXPECT_FALSE(books.store().settings().provider == Provider::SQLite
                 && QFile::exists(books.home() + QStringLiteral("/data/lanx2.db")));
    // Opening a dropped set throws instead of creating it anew.
    EXPECT_THROW(books.open(QStringLiteral("lanx2")), DbError);
}

// A set that another workstation has open stays, on SQLite as on the server: dropping it under
// that workstation would make every one of its writes fail.
TEST(AccountSetStore, ASetOpenElsewhereIsNotDropped)
{
    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("在用"));
    // A second connection under its own name stands in for another workstation, and 1900 is the
    // year a fresh set holds.
    auto elsewhere = books.open(set.code, QStringLiteral("elsewhere"));
    const auto year = [&elsewhere] {
        return Sql::scalar(elsewhere->db(), QStringLiteral("select kjnf from ztInfo")).toInt();
    };
    EXPECT_EQ(year(), 1900);

    // Dropping an open set must throw DbError with the system's message. A returned Status of any
    // value counts as a failure.
    try {
        const Status dropped = books.store().drop(set.code);
        ADD_FAILURE() << "dropped a set in use: " << dropped.message().toStdString();
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("删除出错！")))
            << error.message().toStdString();
    }
    EXPECT_EQ(codesOf(books.store().list()).last(), set.code);
    // The other connection can still write after the refusal.
    Sql::exec(elsewhere->db(), QStringLiteral("update ztInfo set kjnf=2024"));
    EXPECT_EQ(year(), 2024);

    // Closing the other connection lets the same drop succeed.
    elsewhere.reset();
    EXPECT_TRUE(books.store().drop(set.code).ok());
    EXPECT_EQ(books.store().list().size(), 1);
    EXPECT_THROW(books.open(set.code), DbError);
}

TEST(AccountSetStore, RefusesEmptyNamesAndDroppingTheFirstOrAnUnknownSet)
{
    TestBooks books;
    const Result<AccountSet> blank = books.store().create(QStringLiteral("   "));
    ASSERT_FALSE(blank.ok());
    // The refusal text ends with the name exactly as typed, spaces included.
    EXPECT_EQ(blank.message(), QStringLiteral("请输入帐套名称。   "));
    // A 51-character name is refused as well.
    EXPECT_FALSE(books.store().create(QString(51, u'帐')).ok());
    EXPECT_FALSE(books.store().drop(QStringLiteral("V8_URU_ZEZ")).ok());
    EXPECT_FALSE(books.store().drop(QStringLiteral("lanx9")).ok());
    EXPECT_EQ(books.store().list().size(), 1);
}

TEST(AccountSetStore, NamesAreStoredExactlyAsTyped)
{
    TestBooks books;
    // Quotes, a percent sign, an underscore and a backslash each have special meaning in SQL
    // literals or LIKE patterns, and the name must come back unchanged.
    const QString name = QStringLiteral("O'Brien \"公司\" 100% a_b\\c");
    books.createSet(name);
    EXPECT_EQ(books.store().list().last().name, name);
}

TEST(AccountSetStore, AFreshSetHoldsEveryTableAndTheStartingRows)
{
    TestBooks books;
    const AccountSet set = books.createSet();
    auto conn = books.open(set.code);
    const QSqlDatabase db = conn->db();

    const QStringList tables = {
        "ztInfo",     "iteminfo",       "account",     "account_ye",   "op_detail", "Oplog",
        "account_zy", "moneyhl",        "bmbm",        "xmbm",         "bmqc",      "xmqc",
        "xjll_code",  "xjll_workSheet", "dlz_info",    "report",       "bb_excel",  "rpt_data",
        "gz_xm",      "gz_list",        "gz_YGInfo",   "gz_PZitem",    "gdzc_kp",   "gdzc_zcType",
        "gdzc_zjfs",  "gdzc_useInfo",   "gdzc_zjlist", "gdzc_jiansao", "gdzc_gzl"};
    // Table names are compared without case, since PostgreSQL folds unquoted names to lowercase.
    const QStringList present = db.tables();
    for (const QString &table : tables)
        EXPECT_TRUE(present.contains(table, Qt::CaseInsensitive)) << table.toStdString();
    // The list of sets lives only in the master database.
    EXPECT_FALSE(present.contains(QStringLiteral("lxfs_ztmc"), Qt::CaseInsensitive));
    // The column counts pin down the table layouts.
    EXPECT_EQ(db.record(QStringLiteral("account_ye")).count(), 56);
    EXPECT_EQ(db.record(QStringLiteral("account")).count(), 25);

    // A fresh set holds a single ztInfo row, with 1900 as qykjnf.
    QSqlQuery header = Sql::exec(db, QStringLiteral("select qykjnf, kmcd1, kmcd2 from ztInfo"));
    ASSERT_TRUE(header.next());
    EXPECT_EQ(header.value(0).toInt(), 1900);
    EXPECT_FALSE(header.next()) << "exactly one header row";

    // The only operator is id 1, 管理员, with an empty password and all twenty flags bz1 to bz20 set
    // to 1.
    QSqlQuery admin = Sql::exec(db, QStringLiteral("select * from op_detail"));
    ASSERT_TRUE(admin.next());
    EXPECT_EQ(admin.value(QStringLiteral("id")).toInt(), 1);
    EXPECT_EQ(admin.value(QStringLiteral("name")).toString(), QStringLiteral("管理员"));
    EXPECT_TRUE(admin.value(QStringLiteral("password")).toString().isEmpty());
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(admin.value(QStringLiteral("bz%1").arg(i)).toInt(), 1) << i;
    EXPECT_FALSE(admin.next());
}

TEST(AccountSetStore, TheStartingChartIsTheSmallEnterpriseChartWithBalanceRows)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();

    // There are 66 level-1 accounts, and all of them have parent -1.
    EXPECT_EQ(Sql::scalar(db, QStringLiteral("select count(*) from iteminfo where kmjc=1")).toInt(),
              66);
    EXPECT_EQ(
        Sql::scalar(db, QStringLiteral("select count(*) from iteminfo where parent=-1")).toInt(),
        66);
    // Every account has its balance row under the placeholder year, and nothing else.
    EXPECT_EQ(Sql::scalar(db,
                          QStringLiteral("select count(*) from iteminfo i join account_ye y "
                                         "on y.itembm=i.itembm and y.kjnf=?"),
                          {TemplateBuilder::PlaceholderYear}),
              Sql::scalar(db, QStringLiteral("select count(*) from account_ye")));
    // Both counts equal the chart's size, so each account has exactly one balance row, under the
    // placeholder year, and no other row exists.
    EXPECT_EQ(Sql::scalar(db, QStringLiteral("select count(*) from iteminfo")),
              Sql::scalar(db, QStringLiteral("select count(*) from account_ye")));

    struct Account
    {
        const char *code;
        const char *name;
        int category;
        int debit;
        const char *parent;
    };
    // A sample across categories. kmjc must be 2 exactly when a parent is given, and the parent is
    // found through parent holding its id.
    const Account expected[] = {
        {"1001", "库存现金", 1, 1, nullptr}, {"1602", "累计折旧", 1, 0, nullptr},
        {"2211001", "工资", 2, 0, "2211"},   {"2221001", "应交增值税", 2, 0, "2221"},
        {"3103", "本年利润", 3, 0, nullptr}, {"5403", "税金及附加", 5, 1, nullptr},
    };
    for (const Account &a : expected) {
        QSqlQuery q =
            Sql::exec(db,
                      QStringLiteral("select i.itemmc, i.zl, i.jhd, i.kmjc, p.itembm from "
                                     "iteminfo i left join iteminfo p on p.id=i.parent "
                                     "where i.itembm=?"),
                      {QString::fromUtf8(a.code)});
        ASSERT_TRUE(q.next()) << a.code;
        EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(a.name));
        EXPECT_EQ(q.value(1).toInt(), a.category) << a.code;
        EXPECT_EQ(q.value(2).toInt(), a.debit) << a.code;
        EXPECT_EQ(q.value(3).toInt(), a.parent ? 2 : 1) << a.code;
        EXPECT_EQ(q.value(4).toString(), a.parent ? QString::fromUtf8(a.parent) : QString());
    }
}

TEST(AccountSetStore, AmountsDefaultToZeroAndAVoucherLineIdentityIsUnique)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    const QString insert = QStringLiteral(
        "insert into account (kjnf,kjyf,pzbh,pzfl,itembm) values (2024,3,1,1,'1001')");
    // Leaving out jfje must store zero, not null.
    Sql::exec(db, insert);
    const QVariant debit = Sql::scalar(db, QStringLiteral("select jfje from account"));
    EXPECT_FALSE(debit.isNull());
    EXPECT_TRUE(Money::fromSqlValue(debit).isZero());
    // The same year, month, voucher number, kind and code a second time is refused as a duplicate.
    EXPECT_THROW(Sql::exec(db, insert), DbError);
    // The template already has a placeholder-year balance row for 1001, so another is refused.
    EXPECT_THROW(Sql::exec(db, QStringLiteral("insert into account_ye (kjnf,itembm) values (?,?)"),
                           {TemplateBuilder::PlaceholderYear, QStringLiteral("1001")}),
                 DbError);
}

TEST(AccountSetStore, AStaleTemplateIsRebuilt)
{
    TestBooks books;
    books.store();
    {
        // The template catalog is opened directly, its version is marked old and its chart is
        // emptied.
        auto tpl = books.open(SqlDialect::forProvider(TestBooks::provider()).templateCatalog());
        Sql::exec(tpl->db(), QStringLiteral("update schema_version set version='old'"));
        Sql::exec(tpl->db(), QStringLiteral("delete from iteminfo"));
    }
    // Creating a set then rebuilds the template, so the new set carries the current version and a
    // full chart again.
    auto conn = books.open(books.createSet().code);
    EXPECT_EQ(TemplateBuilder::versionOf(conn->db()), TemplateBuilder::version());
    EXPECT_GT(Sql::scalar(conn->db(), QStringLiteral("select count(*) from iteminfo")).toInt(),
              100);
}
