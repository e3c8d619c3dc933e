/*
 * Reads the chart of accounts from iteminfo into CodeLookup values. readChartAccounts selects each
 * code followed by AccountLookupColumns in one statement, then hands each row to
 * accountFromColumns starting at column 1, and keys the result by code.
 */
#include "core/masterdata/codelookup.h"

#include "core/db/sql.h"

const QString AccountLookupColumns =
    QStringLiteral("itemmc, zl, jhd, bmhs, xmhs, wbhs, wbmc, kmjc");

CodeLookup accountFromColumns(const QVariantList &row, int first)
{
    // Columns count from `first`, so column 0 is the name; each flag's integer value is cut down
    // to quint8.
    const auto byte = [&row, first](int column) { return quint8(row.at(first + column).toInt()); };
    CodeLookup account;
    account.name = row.at(first).toString();
    account.category = byte(1);
    account.direction = byte(2);
    account.deptFlag = byte(3);
    account.projFlag = byte(4);
    account.fxFlag = byte(5);
    account.currency = row.at(first + 6).toString();
    account.level = byte(7);
    return account;
}

QHash<QString, CodeLookup> readChartAccounts(const QSqlDatabase &db)
{
    QHash<QString, CodeLookup> accounts;
    const QList<QVariantList> rows =
        Sql::rows(db, QStringLiteral("select itembm, %1 from iteminfo").arg(AccountLookupColumns));
    for (const QVariantList &row : rows)
        accounts.insert(row.at(0).toString(), accountFromColumns(row, 1));
    return accounts;
}
