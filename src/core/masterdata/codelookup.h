#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// What a lookup of an account, department, project or cash-flow code found. `kind` keeps the
// values of AppContext.AccountKind: 1 a code without sub-codes (a leaf), 2 a code with
// sub-codes, 3 not found.
struct CodeLookup
{
    enum Kind : quint8 { Leaf = 1, HasSubCodes = 2, NotFound = 3 };

    quint8 kind = NotFound;
    QString name;
    // Accounts only: zl, jhd, kmjc, bmhs, xmhs, wbhs and wbmc of the row.
    quint8 category = 0;
    quint8 direction = 0;
    quint8 level = 0;
    quint8 deptFlag = 0;
    quint8 projFlag = 0;
    quint8 fxFlag = 0;
    QString currency;

    bool found() const { return kind != NotFound; }
    bool isLeaf() const { return kind == Leaf; }
};

// The columns of `iteminfo` an account lookup reads, in the order accountFromColumns takes them.
extern const QString AccountLookupColumns;
// An account's fields from those columns of a row, starting at column `first`; kind NotFound.
CodeLookup accountFromColumns(const QVariantList &row, int first);
// Every account of the chart by code, read with one statement; kind NotFound. Throws DbError.
QHash<QString, CodeLookup> readChartAccounts(const QSqlDatabase &db);

// Whether `next`, the code that follows `code` in order, extends it: `code` then has sub-codes.
inline bool extendsCode(const QString &next, const QString &code)
{
    return next.size() > code.size() && next.startsWith(code);
}
