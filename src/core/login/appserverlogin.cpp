/*
 * Runs the application-server login from the dialog's input to a ready database connection. logIn
 * trims the host, scrambles the trimmed password, asks the typed host and then the settings' test
 * server when the first gives no valid answer, and turns the reply into a result kind with
 * messages to show. On success it unscrambles the handed-out slots, picks the data source and
 * builds PostgreSQL settings through databaseConnection. stop fills in the kind and messages for
 * every early return.
 */
#include "core/login/appserverlogin.h"

#include "core/context/appcontext.h"
#include "core/context/scramble.h"
#include "core/login/appservertls.h"
#include "core/login/serveraddress.h"

using Kind = AppServerLoginResult::Kind;

namespace {

const QString NoHostMessage = QStringLiteral("请指定应用服务器所在的计算机名称，或IP地址");
const QString UnreachableMessage =
    QStringLiteral("不能连接应用服务器，请确定：1.应用服务器是否启动及网络是否畅通，"
                   "2.重新启动系统，3.重新安装系统");
const QString BothUnreachableMessage = QStringLiteral("不能连接应用服务器");
const QString NoConnectionMessage =
    QStringLiteral("不能与服务器建立连接，请检查网络是否连通、服务器名称或IP地址是否正确！");
const QString RefusedMessage = QStringLiteral("用户名或密码错误！");

QString waitMessage(qint64 waitMs)
{
    // Rounded up to whole seconds, so 1500 ms shows as 2 and 1 ms as 1, never 0.
    const qint64 seconds = (waitMs + 999) / 1000;
    return QStringLiteral("登录失败次数过多，请等待 %1 秒后再试。").arg(seconds);
}

AppServerLoginResult stop(AppServerLoginResult result, Kind kind, QStringList messages)
{
    result.kind = kind;
    result.messages = std::move(messages);
    // Only Unreachable ends the program; every other stop keeps the dialog open.
    result.endsProgram = kind == Kind::Unreachable;
    return result;
}

} // namespace

ConnectionSettings AppServerLogin::databaseConnection(const QString &dataSource,
                                                      const QString &instance, const QString &user,
                                                      const QString &password)
{
    ConnectionSettings settings;
    settings.provider = Provider::PostgreSQL;
    const std::optional<ServerAddress> address = ServerAddress::parse(dataSource);
    // A data source that is not a valid address is still used, trimmed, as the host name.
    settings.server = address ? address->host : dataSource.trimmed();
    if (address && address->port)
        settings.port = *address->port;
    // An instance that parses as a port wins over a port in the data source; any other instance is
    // dropped.
    if (const std::optional<int> port = ServerAddress::parsePort(instance.trimmed()))
        settings.port = *port;
    settings.user = user;
    settings.password = password;
    return settings;
}

AppServerLoginResult AppServerLogin::logIn(const AppServerLoginRequest &request)
{
    AppServerLoginResult result;
    const QString host = request.hostText.trimmed();
    if (host.isEmpty())
        return stop(result, Kind::NoHost, {NoHostMessage});

    // The global key is set before any call, so later scrambling elsewhere uses the same key as
    // this login.
    AppContext.PasswordKey = AppServerKey;
    result.port = AppServerSettings::portOrDefault(request.portText);
    const QString scrambledPassword = Scramble(request.password.trimmed(), AppServerKey);
    // Without a home there is no pins file, and the client then accepts the certificate for this
    // call only.
    const QString pinsFile =
        request.home.isEmpty() ? QString() : AppServerTls::pinsPath(request.home);
    auto ask = [&](const QString &target) {
        return AppServerClient::loginMe(target, quint16(result.port), request.userName,
                                        scrambledPassword, request.computerName, request.timeoutMs,
                                        pinsFile);
    };
    auto certificateChanged = [&](const AppServerClient::Reply &reply) {
        return stop(result, Kind::CertificateChanged, {reply.error});
    };

    // The server name is saved before connecting, so the host box keeps it even when the login
    // fails.
    if (!request.home.isEmpty())
        AppServerSettings::writeServerName(request.home, host);
    result.host = host;
    AppServerClient::Reply reply = ask(host);
    using Failure = AppServerClient::Failure;
    // A changed certificate stops at once; the second host is not tried, since the first one was
    // reached.
    if (reply.failure == Failure::CertificateChanged)
        return certificateChanged(reply);
    if (!reply.answered()) {
        const QString second = request.settings.testServer.trimmed();
        if (second.isEmpty())
            return stop(result, Kind::Unreachable, {UnreachableMessage, NoConnectionMessage});
        // The host is updated before the second try so the result names the host that actually
        // answered.
        result.host = second;
        reply = ask(second);
        if (reply.failure == Failure::CertificateChanged)
            return certificateChanged(reply);
        if (!reply.answered())
            return stop(result, Kind::Unreachable, {BothUnreachableMessage, NoConnectionMessage});
    }
    // Any count of zero or less is a refusal; the messages may be empty when the server neither
    // checked nor set a wait.
    if (reply.call.count <= 0) {
        // A try the server did not look at is not a wrong password.
        QStringList messages;
        if (reply.checked)
            messages.append(RefusedMessage);
        if (reply.waitMs > 0)
            messages.append(waitMessage(reply.waitMs));
        return stop(result, Kind::Refused, messages);
    }

    result.kind = Kind::LoggedIn;
    result.operatorId = reply.call.operatorId;
    result.dbUser = Unscramble(reply.call.dbUser, AppServerKey);
    result.dbPassword = Unscramble(reply.call.dbPassword, AppServerKey);
    result.dbServer = Unscramble(reply.call.dbServer, AppServerKey);
    result.text10 = Unscramble(reply.call.text10, AppServerKey);
    result.instance = Unscramble(reply.call.instance, AppServerKey);
    result.scrambledPassword = scrambledPassword;
    if (!request.home.isEmpty())
        AppServerSettings::writeUserName(request.home, request.userName);

    const QString dataSource = result.host.contains(u'.') ? result.host : result.dbServer;
    result.connection =
        databaseConnection(dataSource, result.instance, result.dbUser, result.dbPassword);
    result.connPrefix = result.connection.prefix();
    return result;
}
