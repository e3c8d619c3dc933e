/*
 * Tests operator passwords and the books login. Password hashes are checked against fixed
 * derivation results, for per-hash salts, exact matching and the iteration count read from the
 * stored text. Operators are then added, logged in and changed on a fresh account set, covering
 * the move from an older scrambled value, and from a weak hash, to a current hash at the next
 * successful login. The last test walks the login order of set, then operator, then rights.
 */
#include "testbooks.h"

#include "core/context/scramble.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "core/login/openbooks.h"
#include "core/login/operators.h"
#include "core/login/passwordhash.h"

#include <gtest/gtest.h>

// Fixed expected outputs for this password, salt and each iteration count; the hex text is
// compared as it stands.
TEST(PasswordHash, Pbkdf2GivesThePublishedVectors)
{
    struct Vector
    {
        int iterations;
        const char *hex;
    };
    const Vector vectors[] = {
        {1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
    };
    for (const Vector &v : vectors) {
        EXPECT_EQ(PasswordHash::pbkdf2Sha256("password", "salt", v.iterations).toHex(),
                  QByteArray(v.hex))
            << v.iterations << " iterations";
    }
}

TEST(PasswordHash, HashesAreSaltedAndOpenOnlyForTheirPassword)
{
    const QString password = QStringLiteral("记帐 Pw1");
    // Two hashes of one password differ, yet each verifies it, while a changed letter case, a
    // trailing space or an empty text do not.
    const QString first = PasswordHash::hash(password);
    const QString second = PasswordHash::hash(password);
    EXPECT_TRUE(PasswordHash::isHash(first));
    EXPECT_NE(first, second) << "each hash has its own salt";
    EXPECT_FALSE(first.contains(password));
    EXPECT_TRUE(PasswordHash::verify(password, first));
    EXPECT_TRUE(PasswordHash::verify(password, second));
    for (const QString &wrong :
         {QStringLiteral("记帐 pw1"), QStringLiteral("记帐 Pw1 "), QString()})
        EXPECT_FALSE(PasswordHash::verify(wrong, first)) << wrong.toStdString();

    // No password stays visible as such.
    EXPECT_EQ(PasswordHash::hash(QString()), QString());
    EXPECT_FALSE(PasswordHash::isHash(QString()));
    // Damaged stored values open for nobody.
    QStringList damaged = first.split(u'$');
    damaged[1] = QStringLiteral("0");
    EXPECT_FALSE(PasswordHash::verify(password, damaged.join(u'$')));
    EXPECT_FALSE(PasswordHash::verify(password, first.section(u'$', 0, 2)));
}

TEST(PasswordHash, NewHashesTakeTodaysWorkFactorAndStoredCountsAreBounded)
{
    const QString stored = PasswordHash::hash(QStringLiteral("pw"));
    // New hashes carry 600000 iterations; a stored count of 60000 is lower and asks for rehashing,
    // while an empty stored password does not.
    EXPECT_EQ(stored.section(u'$', 1, 1), QStringLiteral("600000"));
    EXPECT_FALSE(PasswordHash::needsRehash(stored));
    EXPECT_TRUE(PasswordHash::needsRehash(QStringLiteral("pbkdf2-sha256$60000$c2FsdA==$eA==")));
    EXPECT_FALSE(PasswordHash::needsRehash(QString())) << "no password is left as it is";

    // A count written into op_detail beyond the bound opens for nobody, and is not computed.
    QStringList parts = stored.split(u'$');
    // Counts from 10000001 upward, including ones past the int range, make iterationsOf return 0
    // and verification fail.
    for (const char *count : {"10000001", "2147483647", "99999999999"}) {
        parts[1] = QString::fromLatin1(count);
        EXPECT_EQ(PasswordHash::iterationsOf(parts.join(u'$')), 0) << count;
        EXPECT_FALSE(PasswordHash::verify(QStringLiteral("pw"), parts.join(u'$'))) << count;
    }
}

class OperatorsTest : public ::testing::Test
{
protected:
    // Each test gets a freshly created set and its own connection to it.
    void SetUp() override { m_conn = m_books.open(m_books.createSet().code); }

    QSqlDatabase db() const { return m_conn->db(); }
    // Reads the raw password column of op_detail for one operator id.
    QString storedPassword(int id) const
    {
        return Sql::scalar(db(), QStringLiteral("select password from op_detail where id=?"), {id})
            .toString();
    }

    TestBooks m_books;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(OperatorsTest, AScrambledPasswordOfAnEarlierVersionOpensOnceAndIsThenHashed)
{
    // The same scrambled value goes to two operators, so one takes the failing attempts while the
    // other is used to log in.
    const quint16 key = 0x2B67;
    const QString scrambled = Scramble(QStringLiteral("旧密码x"), key);
    Sql::exec(db(), QStringLiteral("insert into op_detail (id,name,password) values (2,'Old',?)"),
              {scrambled});
    Sql::exec(db(), QStringLiteral("insert into op_detail (id,name,password) values (3,'Other',?)"),
              {scrambled});

    // Under another key the old value means something else: refused, and left as it was.
    const auto wrongKey =
        Operators::logIn(db(), QStringLiteral("Other"), QStringLiteral("旧密码x"), 0);
    // Both refusals give the wrong-password message and leave the stored scrambled value
    // untouched.
    EXPECT_EQ(wrongKey.message(), QStringLiteral("密码不正确，不能打开财务系统！   "));
    EXPECT_EQ(storedPassword(3), scrambled);
    // The old value is compared as exactly as a hash: another letter case does not open it.
    const auto wrongCase =
        Operators::logIn(db(), QStringLiteral("Other"), QStringLiteral("旧密码X"), key);
    EXPECT_EQ(wrongCase.message(), QStringLiteral("密码不正确，不能打开财务系统！   "));
    EXPECT_EQ(storedPassword(3), scrambled);

    // The name is given in lower case and still finds the operator stored as Old.
    const auto first =
        Operators::logIn(db(), QStringLiteral("old"), QStringLiteral("旧密码x"), key);
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    EXPECT_EQ(first->id, 2);
    EXPECT_FALSE(first->emptyPassword);
    // After the first success the stored value is replaced by a hash of the plain password.
    const QString stored = storedPassword(2);
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("旧密码x"), stored));

    // From now on the hash answers, whatever key the program holds.
    EXPECT_TRUE(Operators::logIn(db(), QStringLiteral("Old"), QStringLiteral("旧密码x"), 0).ok());
    // The scrambled text itself no longer opens the account.
    EXPECT_FALSE(Operators::logIn(db(), QStringLiteral("Old"), scrambled, key).ok());
}

TEST_F(OperatorsTest, NewPasswordsAreStoredTrimmedAndHashed)
{
    // One slot more than RightCount, with only right 1 set.
    QList<int> rights(Operators::RightCount + 1, 0);
    rights[1] = 1;
    // Name and password are trimmed before storing: the login below finds the name in upper case,
    // and only the trimmed password opens it, so the padded one is refused.
    const Result<int> added =
        Operators::add(db(), QStringLiteral(" Wang "), QStringLiteral(" Secret  "), rights);
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
    const QString stored = storedPassword(added.value());
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret")));

    EXPECT_TRUE(Operators::logIn(db(), QStringLiteral("WANG"), QStringLiteral("Secret"), 0).ok());
    EXPECT_FALSE(
        Operators::logIn(db(), QStringLiteral("Wang"), QStringLiteral(" Secret  "), 0).ok());
    EXPECT_EQ(Operators::add(db(), QStringLiteral("wang"), QString(), rights).message(),
              QStringLiteral("操作员姓名已存在。   "))
        << "logins find names in any letter case, so two may not share one";

    // The arguments are the id, the old password, the new password twice and the key; the new
    // password is trimmed as well.
    const Status changed =
        Operators::changePassword(db(), added.value(), QStringLiteral("Secret"),
                                  QStringLiteral("新 "), QStringLiteral("新 "), 0);
    ASSERT_TRUE(changed.ok()) << changed.message().toStdString();
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("新"), storedPassword(added.value())));
}

TEST_F(OperatorsTest, AHashWeakerThanTodaysIsRenewedAtTheNextSuccessfulLogin)
{
    // Builds a stored value in the hash format by hand with only 1000 iterations.
    const QByteArray salt("0123456789abcdef");
    const QString weak =
        QStringLiteral("pbkdf2-sha256$1000$%1$%2")
            .arg(QString::fromLatin1(salt.toBase64()),
                 QString::fromLatin1(PasswordHash::pbkdf2Sha256("旧 pw", salt, 1000).toBase64()));
    // Added with no password and no rights, then overwritten with the weak value.
    const int id = Operators::add(db(), QStringLiteral("出纳"), QString(), {}).value();
    Sql::exec(db(), QStringLiteral("update op_detail set password=? where id=?"), {weak, id});

    EXPECT_FALSE(Operators::logIn(db(), QStringLiteral("出纳"), QStringLiteral("旧"), 0).ok());
    EXPECT_EQ(storedPassword(id), weak) << "a failed login changes nothing";

    ASSERT_TRUE(Operators::logIn(db(), QStringLiteral("出纳"), QStringLiteral("旧 pw"), 0).ok());
    const QString renewed = storedPassword(id);
    // The successful login rewrote the value with the current Iterations count, and it still
    // verifies.
    EXPECT_EQ(PasswordHash::iterationsOf(renewed), PasswordHash::Iterations);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("旧 pw"), renewed));
    EXPECT_TRUE(Operators::logIn(db(), QStringLiteral("出纳"), QStringLiteral("旧 pw"), 0).ok());
}

// The one login of the screens and lanx-cli: the set must be initialised first, then the
// operator, then what the work asks of him.
TEST_F(OperatorsTest, TheBooksLoginChecksTheSetThenTheOperatorThenHisRights)
{
    QList<int> rights(Operators::RightCount + 1, 0);
    rights[1] = 1;
    ASSERT_TRUE(Operators::add(db(), QStringLiteral("会计"), QStringLiteral("pw"), rights).ok());
    const AccountSet set{2, QStringLiteral("lanx2"), QStringLiteral(" 测试帐套 ")};
    auto logIn = [&](const char *name, BooksLogin::Request request) {
        request.operatorName = QString::fromUtf8(name);
        request.password =
            request.operatorName == QStringLiteral("会计") ? QStringLiteral("pw") : QString();
        return BooksLogin::logIn(db(), set, request);
    };

    // Before the set is initialised every name, even an unknown one, gets NotInitialised.
    EXPECT_EQ(logIn("管理员", {}).message(), BooksLogin::NotInitialised);
    EXPECT_EQ(logIn("nobody", {}).message(), BooksLogin::NotInitialised) << "the set comes first";
    // A request for the administrator only that does not need an initialised set passes
    // beforehand.
    BooksLogin::Request deleting;
    deleting.administratorOnly = true;
    deleting.initialised = false;
    EXPECT_TRUE(logIn("管理员", deleting).ok());

    AccountSetSetup::Settings settings;
    settings.year = 2008;
    settings.month = 3;
    settings.levels[2] = 3;
    settings.editOthers = true;
    // Initialises with first year 2008, month 3, a three-digit third level and editing of others'
    // entries allowed.
    ASSERT_TRUE(AccountSetSetup::initialise(db(), settings).ok());

    BooksLogin::Request needsRight13;
    needsRight13.right = 13;
    BooksLogin::Request administrator;
    administrator.administrator = true;
    // Lacking right 13 and not being the administrator both give NoRight; the administrator-only
    // request instead reports the name as wrong.
    EXPECT_EQ(logIn("会计", needsRight13).message(), BooksLogin::NoRight);
    EXPECT_EQ(logIn("会计", administrator).message(), BooksLogin::NoRight);
    EXPECT_EQ(logIn("会计", deleting).message(),
              QStringLiteral("用户名不正确，不能打开财务系统！   "));
    EXPECT_TRUE(logIn("管理员", administrator).ok());

    BooksLogin::Request needsRight1;
    needsRight1.right = 1;
    const Result<OpenBooks> books = logIn("会计", needsRight1);
    ASSERT_TRUE(books.ok()) << books.message().toStdString();
    // The set name comes back trimmed, and right after initialisation the current year and month
    // equal the starting ones.
    EXPECT_EQ(books->set.name, QStringLiteral("测试帐套"));
    EXPECT_EQ(books->operatorName, QStringLiteral("会计"));
    EXPECT_FALSE(books->isAdministrator());
    EXPECT_FALSE(books->emptyPassword);
    EXPECT_TRUE(books->rights.may(1));
    EXPECT_FALSE(books->rights.may(2));
    EXPECT_FALSE(books->rights.may(0));
    EXPECT_EQ((std::vector<int>{books->startYear, books->startMonth, books->curYear,
                                books->curMonth, books->levels[2]}),
              (std::vector<int>{2008, 3, 2008, 3, 3}));
    EXPECT_TRUE(books->editOthers);
    // sameReviewer was not set in the settings and stays false.
    EXPECT_FALSE(books->sameReviewer);
}
