/*
 * Keeps the whole chart of accounts in memory, keyed by code, so LookupAccountCached can fill
 * AppContext without running a statement. open fills the hash and close empties it.
 */
#include "core/masterdata/chartcache.h"

#include "core/context/appcontext.h"

void ChartCache::open(const QSqlDatabase &db)
{
    m_accounts = readChartAccounts(db);
    m_open = true;
}

void ChartCache::close()
{
    m_accounts.clear();
    m_open = false;
}

// The returned pointer points into the hash and stays valid only until the next open or close.
const CodeLookup *ChartCache::find(const QString &code) const
{
    const auto it = m_accounts.constFind(code);
    return it == m_accounts.constEnd() ? nullptr : &it.value();
}

ChartCache &CachedChart()
{
    // One function-local instance, created on first use and shared by every caller.
    static ChartCache chart;
    return chart;
}

bool LookupAccountCached(const QString &code)
{
    // AccountKind stays NotFound even when the code is in the cache, because the cache holds no
    // leaf information.
    AppContext.AccountKind = CodeLookup::NotFound;
    const CodeLookup *account = CachedChart().find(code);
    if (!account)
        return false;
    AppContext.AccountName = account->name;
    AppContext.AccountCategory = account->category;
    AppContext.AccountDirection = account->direction;
    AppContext.AccountDeptFlag = account->deptFlag;
    AppContext.AccountProjFlag = account->projFlag;
    AppContext.AccountFxFlag = account->fxFlag;
    AppContext.AccountCurrency = account->currency;
    AppContext.AccountLevel = account->level;
    return true;
}
