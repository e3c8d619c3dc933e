/*
 * Looks up account, department, project and cash-flow codes in the open account set, and tells
 * whether each code it finds is a leaf or has sub-codes. The find functions take a connection and
 * return a CodeLookup. For accounts, departments and projects they answer from CodeCache's tables
 * when CodeCache::tables gives some for that connection; otherwise they query the tables directly.
 * The Lookup functions run the find functions on ADOConnection1 of the current Tdm1 and publish
 * the result through the shared AppContext fields, so callers read those fields right after each
 * call.
 */
#include "core/masterdata/accountlookup.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/masterdata/codecache.h"

#include <QSqlQuery>

namespace {

// Whether another code of the table extends `code`. Codes that start with a code sort right
// after it, before any code that does not, so the smallest code above it answers the question
// through the index instead of a scan of the table.
bool hasSubCodes(const QSqlDatabase &db, const QString &table, const QString &column,
                 const QString &code)
{
    // Codes compare as text: with code '1001', a next code '100101' means sub-codes exist, while
    // '1002' means none. When nothing sorts above the code, min gives null, which converts to an
    // empty string.
    const QString next =
        Sql::scalar(db, QStringLiteral("select min(%1) from %2 where %1 > ?").arg(column, table),
                    {code})
            .toString();
    return extendsCode(next, code);
}

// Copies the eight account fields that LookupAccount publishes; the caller sets AccountKind
// separately.
void copyToContext(const CodeLookup &account)
{
    AppContext.AccountName = account.name;
    AppContext.AccountCategory = account.category;
    AppContext.AccountDirection = account.direction;
    AppContext.AccountDeptFlag = account.deptFlag;
    AppContext.AccountProjFlag = account.projFlag;
    AppContext.AccountFxFlag = account.fxFlag;
    AppContext.AccountCurrency = account.currency;
    AppContext.AccountLevel = account.level;
}

QSqlDatabase openSet()
{
    return Tdm1::current().ADOConnection1();
}

} // namespace

CodeLookup findAccount(const QSqlDatabase &db, const QString &code)
{
    if (const CodeTables *codes = CodeCache::tables(db))
        return codes->account(code);
    // One statement finds the row and the code that follows it (see hasSubCodes).
    const QVariantList row =
        Sql::row(db,
                 QStringLiteral("select %1, (select min(itembm) from iteminfo where itembm > ?) "
                                "as nextcode from iteminfo where itembm = ?")
                     .arg(AccountLookupColumns),
                 {code, code});
    // No row means the code is not in iteminfo, and the default CodeLookup is returned.
    if (row.isEmpty())
        return {};
    CodeLookup result = accountFromColumns(row, 0);
    // The nextcode value, the smallest code above this one, decides the kind in the same way
    // hasSubCodes does.
    result.kind =
        extendsCode(row.at(8).toString(), code) ? CodeLookup::HasSubCodes : CodeLookup::Leaf;
    return result;
}

CodeLookup findDepartment(const QSqlDatabase &db, const QString &code)
{
    if (const CodeTables *codes = CodeCache::tables(db))
        return codes->department(code);
    CodeLookup result;
    const QVariant name =
        Sql::scalar(db, QStringLiteral("select bmmc from bmbm where bmbm = ?"), {code});
    // An invalid QVariant from Sql::scalar means no row, so a missing department returns the
    // default CodeLookup.
    if (!name.isValid())
        return result;
    result.name = name.toString();
    result.kind = hasSubCodes(db, QStringLiteral("bmbm"), QStringLiteral("bmbm"), code)
                      ? CodeLookup::HasSubCodes
                      : CodeLookup::Leaf;
    return result;
}

CodeLookup findProject(const QSqlDatabase &db, const QString &code)
{
    if (const CodeTables *codes = CodeCache::tables(db))
        return codes->project(code);
    CodeLookup result;
    const QVariant name =
        Sql::scalar(db, QStringLiteral("select xmmc from xmbm where xmbm = ?"), {code});
    if (!name.isValid())
        return result;
    result.name = name.toString();
    // Projects are not split into sub-codes here, so a found project is always a Leaf.
    result.kind = CodeLookup::Leaf;
    return result;
}

CodeLookup findCashFlowCode(const QSqlDatabase &db, const QString &code)
{
    CodeLookup result;
    // This only tests that the code exists, so the result carries a kind and no name.
    if (!Sql::scalar(db, QStringLiteral("select 1 from xjll_code where bm = ?"), {code}).isValid())
        return result;
    result.kind = hasSubCodes(db, QStringLiteral("xjll_code"), QStringLiteral("bm"), code)
                      ? CodeLookup::HasSubCodes
                      : CodeLookup::Leaf;
    return result;
}

bool LookupAccount(const QString &code)
{
    // Reset before the search, so a missing code leaves NotFound rather than the kind of the
    // previous lookup.
    AppContext.AccountKind = CodeLookup::NotFound;
    const CodeLookup account = findAccount(openSet(), code);
    if (!account.found())
        return false;
    copyToContext(account);
    AppContext.AccountKind = account.kind;
    // A found account that has sub-accounts still fills AppContext but returns false.
    return account.isLeaf();
}

bool LookupDepartment(const QString &code)
{
    AppContext.AccountKind = CodeLookup::NotFound;
    const CodeLookup department = findDepartment(openSet(), code);
    if (!department.found())
        return false;
    AppContext.AccountName = department.name;
    AppContext.AccountKind = department.kind;
    return department.isLeaf();
}

bool LookupProject(const QString &code)
{
    AppContext.AccountKind = CodeLookup::NotFound;
    const CodeLookup project = findProject(openSet(), code);
    if (!project.found())
        return false;
    AppContext.AccountName = project.name;
    AppContext.AccountKind = project.kind;
    // Unlike the other lookups, any project that is found returns true.
    return true;
}

bool LookupCashFlowCode(const QString &code)
{
    AppContext.AccountKind = CodeLookup::NotFound;
    const CodeLookup item = findCashFlowCode(openSet(), code);
    // The kind is copied whether or not the code was found, and nothing else in AppContext
    // changes.
    AppContext.AccountKind = item.kind;
    return item.isLeaf();
}
