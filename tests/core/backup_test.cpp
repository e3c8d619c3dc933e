/*
 * Covers backup and restore of an account set. The helpers put one row into every empty table and
 * dump every row as sorted text, so a restored copy can be compared with the original row for row.
 * Other tests cover the default file name and the refusals for files that are not backups, missing
 * files and unwritable targets. These fail either as a refused Result or as a thrown DbError.
 */
#include "testbooks.h"

#include "core/db/dberror.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/login/backup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// Every row of every table, in a stable order, as text.
QStringList contents(const QSqlDatabase &db)
{
    QStringList rows;
    QStringList tables = db.tables();
    // Tables are sorted case-insensitively, and rows within each table, so the dump does not
    // depend on the order the database returns them in.
    tables.sort(Qt::CaseInsensitive);
    for (const QString &table : tables) {
        QSqlQuery q = Sql::exec(db, QStringLiteral("select * from %1").arg(table));
        QStringList tableRows;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.record().fieldName(i).toLower() + u'=' + q.value(i).toString();
            tableRows << table.toLower() + u':' + values.join(u'|');
        }
        tableRows.sort();
        rows += tableRows;
    }
    return rows;
}

// A value of the field's type that fits every column of the schema (the narrowest text column
// takes two characters) and clashes with no key a new set already holds.
QVariant sampleValue(const QSqlField &field)
{
    // Every type not listed, integers included, gets 9999.
    switch (field.metaType().id()) {
    case QMetaType::QString:
        return QStringLiteral("Z9");
    case QMetaType::Double:
    case QMetaType::Float:
        return 12.5;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QDateTime(QDate(2008, 3, 26), QTime(0, 0));
    default:
        return 9999;
    }
}

// Puts one row into every table that has none, so that a backup which loses the rows of any
// table shows in the comparison.
void fillEveryEmptyTable(const QSqlDatabase &db)
{
    for (const QString &table : db.tables()) {
        // sqlite_ tables are skipped, and tables that already hold rows keep them unchanged.
        if (table.startsWith(QLatin1String("sqlite_"))
            || Sql::scalar(db, QStringLiteral("select count(*) from %1").arg(table)).toInt() > 0)
            continue;
        const QSqlRecord record = db.record(table);
        QStringList columns;
        QVariantList values;
        for (int i = 0; i < record.count(); ++i) {
            columns << record.fieldName(i);
            values << sampleValue(record.field(i));
        }
        // The placeholder list has one ? per column, bound in the same order as the values.
        Sql::exec(db,
                  QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table, columns.join(u','),
                           QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                  values);
    }
}

} // namespace

TEST(Backup, DefaultNameHasNoLeadingZeros)
{
    // Month and day appear without padding: 3 and 7, not 03 and 07.
    EXPECT_EQ(Backup::defaultFileName(QStringLiteral("V8_URU_ZEZ"), QDate(2008, 3, 7)),
              QStringLiteral("V8_URU_ZEZ-2008-3-7.bak"));
}

TEST(Backup, ARestoredBackupHoldsEveryRowOfTheOriginal)
{
    TestBooks books;
    const AccountSet original = books.createSet(QStringLiteral("原帐套"));
    auto conn = books.open(original.code);
    Sql::exec(conn->db(), QStringLiteral("update ztInfo set qykjnf=2008,kjnf=2008,kjyf=3"));
    // The summary holds a quote and a percent sign, so the backup has to carry both through. The
    // amount is 12345 cents.
    Sql::exec(conn->db(),
              QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje) "
                             "values (2008,3,1,1,?,?,'1001',?)"),
              {QDateTime(QDate(2008, 3, 26), QTime()), QStringLiteral("O'Brien 报销 50%"),
               Money::fromCents(12345).toSqlValue()});
    fillEveryEmptyTable(conn->db());
    const QString file = QDir(books.home()).filePath(QStringLiteral("b.bak"));
    QDir().mkpath(books.home());
    // The target already exists, so the backup has to replace it.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file that the backup replaces");
    old.close();

    Backup::write(conn->db(), books.settings(), file);
    // Writing leaves no .part file behind.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));

    const Result<AccountSet> restored = books.store().restore(file, QStringLiteral("恢复"));
    ASSERT_TRUE(restored.ok()) << restored.message().toStdString();
    // The restored set takes the next id, its code is lanx followed by that id, and it is listed
    // last under the new name.
    EXPECT_EQ(restored->id, original.id + 1);
    EXPECT_EQ(restored->code, QStringLiteral("lanx%1").arg(original.id + 1));
    EXPECT_EQ(books.store().list().last().name, QStringLiteral("恢复"));
    auto copy = books.open(restored->code, QStringLiteral("restored"));
    const QStringList expected = contents(conn->db());
    // More than 100 rows, and rows in every table, keep the comparison from passing on an empty or
    // partial dump.
    EXPECT_GT(expected.size(), 100);
    for (const QString &table : conn->db().tables()) {
        EXPECT_FALSE(expected.filter(QRegularExpression(u'^' + table.toLower() + u':')).isEmpty())
            << table.toStdString() << " has no rows to compare";
    }
    EXPECT_EQ(contents(copy->db()), expected);
}

TEST(Backup, RefusesFilesThatAreNotBackupsAndUnwritablePaths)
{
    TestBooks books;
    const AccountSet set = books.createSet();
    QDir().mkpath(books.home());
    const QString junk = QDir(books.home()).filePath(QStringLiteral("junk.bak"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A readable file of 4096 x bytes that is not a backup.
    file.write(QByteArray(4096, 'x'));
    file.close();
    const int before = int(books.store().list().size());
    const Result<AccountSet> refused = books.store().restore(junk, QStringLiteral("坏"));
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), QStringLiteral("所选文件不是本系统的帐套备份文件。   "));
    // A file that is not there is a file error, not a file of the wrong kind.
    const QString missing = QDir(books.home()).filePath(QStringLiteral("missing.bak"));
    // A missing file throws DbError instead of returning a refused Result.
    try {
        (void)books.store().restore(missing, QStringLiteral("坏"));
        FAIL() << "a missing file was restored";
    } catch (const DbError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("备份文件不存在：%1").arg(missing));
    }
    // Neither refusal adds a set.
    EXPECT_EQ(books.store().list().size(), before);

    auto conn = books.open(set.code);
    // junk is a file, so no folder can exist below it.
    const QString nowhere = junk + QStringLiteral("/not-a-folder/x.bak");
    try {
        Backup::write(conn->db(), books.settings(), nowhere);
        FAIL() << "a backup into a missing folder succeeded";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("备份出错！   ")));
    }
    // A failed write leaves neither the target nor its .part file.
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_FALSE(QFile::exists(nowhere + QStringLiteral(".part")));
}
