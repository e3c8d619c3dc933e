#include "core/masterdata/codecache.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/transaction.h"

#include <QSqlDriver>

#include <algorithm>
#include <optional>

namespace {

// Kept as a child of the connection's driver, so that it ends with the connection; the session
// number tells a connection opened again on the same driver, which does not listen yet.
class CacheState : public QObject
{
public:
    static constexpr const char *Name = "lanx-code-cache";

    explicit CacheState(QObject *driver)
        : QObject(driver)
    {
        setObjectName(QLatin1String(Name));
    }

    qint64 session = 0;
    std::optional<CodeTables> tables;
};

CacheState *stateOf(const QSqlDatabase &db)
{
    QSqlDriver *driver = db.driver();
    QObject *found =
        driver->findChild<QObject *>(QLatin1String(CacheState::Name), Qt::FindDirectChildrenOnly);
    return found ? static_cast<CacheState *>(found) : new CacheState(driver);
}

// A code has sub-codes when the next code in order extends it, as the plain lookups decide.
void classify(QHash<QString, CodeLookup> &codes)
{
    QStringList sorted = codes.keys();
    std::sort(sorted.begin(), sorted.end());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const QString &code = sorted.at(i);
        const bool extended = i + 1 < sorted.size() && extendsCode(sorted.at(i + 1), code);
        codes[code].kind = extended ? CodeLookup::HasSubCodes : CodeLookup::Leaf;
    }
}

QHash<QString, CodeLookup> readAccounts(const QSqlDatabase &db)
{
    QHash<QString, CodeLookup> accounts = readChartAccounts(db);
    classify(accounts);
    return accounts;
}

QHash<QString, CodeLookup> readNames(const QSqlDatabase &db, const QString &statement)
{
    QHash<QString, CodeLookup> codes;
    for (const QVariantList &row : Sql::rows(db, statement)) {
        CodeLookup code;
        code.name = row.at(1).toString();
        code.kind = CodeLookup::Leaf;
        codes.insert(row.at(0).toString(), code);
    }
    return codes;
}

CodeTables read(const QSqlDatabase &db)
{
    CodeTables tables;
    tables.accounts = readAccounts(db);
    tables.departments = readNames(db, QStringLiteral("select bmbm, bmmc from bmbm"));
    classify(tables.departments);
    tables.projects = readNames(db, QStringLiteral("select xmbm, xmmc from xmbm"));
    return tables;
}

} // namespace

namespace CodeCache {

const CodeTables *tables(const QSqlDatabase &db)
{
    if (Transaction::depth(db) > 0)
        return nullptr;
    const SqlDialect &dialect = SqlDialect::of(db);
    const qint64 session = dialect.sessionOf(db);
    if (session == 0)
        return nullptr;
    CacheState *state = stateOf(db);
    if (state->session != session) {
        // Listening first: a change committed while the tables are read is announced after.
        state->tables.reset();
        dialect.listenForCodeChanges(db);
        state->session = session;
    }
    switch (dialect.takeCodeChanges(db)) {
    case SqlDialect::CodeChanges::Unknown:
        state->tables.reset();
        return nullptr;
    case SqlDialect::CodeChanges::Changed:
        state->tables.reset();
        break;
    case SqlDialect::CodeChanges::Unchanged:
        break;
    }
    if (!state->tables)
        state->tables = read(db);
    return &*state->tables;
}

} // namespace CodeCache
