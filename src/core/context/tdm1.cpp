/*
 * Keeps the one data module of the run in a file-level pointer, which the constructor sets and the
 * destructor clears. The module holds the master and account-set connections. The master must be
 * connected before accountSets or ADOConnection2 is used, and a set must be open before
 * ADOConnection1 or LoadContext.
 */
#include "core/context/tdm1.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/db/schemaupgrade.h"
#include "core/db/sql.h"
#include "core/login/openbooks.h"

namespace {

Tdm1 *theModule = nullptr;

ConnectionSettings settingsOf(const QString &connPrefix)
{
    QString error;
    const std::optional<ConnectionSettings> settings =
        ConnectionSettings::parse(connPrefix, nullptr, &error);
    // A settings prefix that does not parse becomes a DbError carrying the parser's message.
    if (!settings)
        throw DbError(error);
    return *settings;
}

} // namespace

Tdm1::Tdm1()
{
    Q_ASSERT(!theModule);
    theModule = this;
}

Tdm1::~Tdm1()
{
    if (theModule == this)
        theModule = nullptr;
}

Tdm1 &Tdm1::current()
{
    Q_ASSERT(theModule);
    return *theModule;
}

bool Tdm1::exists()
{
    return theModule != nullptr;
}

void Tdm1::connectMaster(const QString &connPrefix)
{
    // The old store is destroyed before the new one is built, so two stores never exist at once
    // under the same connection name.
    m_master.reset();
    m_master = std::make_unique<AccountSetStore>(settingsOf(connPrefix));
}

void Tdm1::connectSet(const QString &connPrefix, const QString &code)
{
    disconnectSet();
    auto set = std::make_unique<DbConnection>(SetConnectionName, connPrefix + code);
    // Every login passes here: books made by an earlier build are brought up to date first.
    SchemaUpgrade::bringUpToDate(set->db());
    // m_set is assigned only after the upgrade succeeds. If the upgrade throws, the new connection
    // is destroyed and no set stays open.
    m_set = std::move(set);
}

void Tdm1::disconnectSet()
{
    m_set.reset();
}

QSqlDatabase Tdm1::ADOConnection1() const
{
    if (!m_set)
        throw DbError(QStringLiteral("没有打开帐套"));
    return m_set->db();
}

QSqlDatabase Tdm1::ADOConnection2() const
{
    if (!m_master)
        throw DbError(QStringLiteral("没有连接数据库服务器"));
    return m_master->master();
}

AccountSetStore &Tdm1::accountSets()
{
    if (!m_master)
        throw DbError(QStringLiteral("没有连接数据库服务器"));
    return *m_master;
}

void Tdm1::LoadContext()
{
    // An empty ztInfo is refused before the header is read.
    if (Sql::scalar(ADOConnection1(), QStringLiteral("select count(*) from ztInfo")).toInt() == 0)
        throw DbError(QStringLiteral("帐套信息表 ztInfo 没有数据"));
    OpenBooks books;
    BooksLogin::readHeader(ADOConnection1(), books);
    AppContext.fillHeaderFrom(books);
}
