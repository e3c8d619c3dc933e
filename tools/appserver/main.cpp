// lanx-appserver: a small application server for the operator login through an application
// server (操作员登录). It checks user name and password and hands out the database login.
//
//   lanx-appserver --users FILE [--port N] [--address ADDRESS] [--cert FILE --key FILE]
//                  [--max-connections N]
//
// --port             the port to listen on (default 211); 0 takes any free port
// --address          the address to listen on (default 127.0.0.1)
// --cert, --key      the server's TLS certificate and its private key, PEM files. Without them
//                    the server uses lanx-appserver.crt and lanx-appserver.key in the folder of
//                    the users file, and makes them with the openssl program when neither
//                    exists (the key readable by its owner only).
// --max-connections  connections served at a time (default 64); further ones are closed
// The first line on standard output is the port listened on. Standard error gets the
// certificate's SHA-256 fingerprint (which the programs pin at first contact: compare it
// there), then one line per login attempt with the user and computer names escaped and cut
// short. The server keeps no state on disk: it runs until it is killed.
//
// The users file is UTF-8 text with one user per line and seven fields separated by TAB
// characters:
//
//   user name  password  operator id  database user  database password  database server  instance
//
// The instance may be left off. For a PostgreSQL database it is the server's port, in digits;
// the database server may also be given as "host:port". Lines starting with "#" and blank lines
// are skipped. The program sends passwords without outer blanks, so a password in this file
// cannot start or end with one. The file holds passwords in clear text: keep it readable by the
// server's user only.
//
// Exit status: 2 wrong usage, 3 the users file or the certificate cannot be read, or the port
// cannot be listened on.

#include "core/login/appserver.h"
#include "core/login/appserversettings.h"
#include "core/login/appservertls.h"
#include "core/login/serveraddress.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitFailure = 3;

int fail(int status, const QString &why)
{
    std::fprintf(stderr, "lanx-appserver: %s\n", qPrintable(why));
    return status;
}

void logLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

// The TLS side from the given files, or from the server's own, made at first start.
std::optional<QSslConfiguration> tlsConfiguration(QString certificate, QString key,
                                                  const QString &usersFile, QString *error)
{
    if (certificate.isEmpty() != key.isEmpty()) {
        *error = QStringLiteral("--cert and --key go together");
        return std::nullopt;
    }
    if (certificate.isEmpty()) {
        const QString dir = QFileInfo(usersFile).absolutePath();
        certificate = AppServerTls::certificatePath(dir);
        key = AppServerTls::keyPath(dir);
        if (!QFileInfo::exists(certificate) && !QFileInfo::exists(key)
            && !AppServerTls::createCertificate(certificate, key, error))
            return std::nullopt;
    }
    return AppServerTls::serverConfiguration(certificate, key, error);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QString usersFile;
    QString address = QStringLiteral("127.0.0.1");
    QString certificate;
    QString key;
    int port = AppServerSettings::DefaultPort;
    int maxConnections = AppServer::DefaultMaxConnections;
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        const QString &option = arguments.at(i);
        if (i + 1 >= arguments.size())
            return fail(ExitUsage, QStringLiteral("option %1 needs a value").arg(option));
        const QString &value = arguments.at(i + 1);
        if (option == QLatin1String("--users")) {
            usersFile = value;
        } else if (option == QLatin1String("--address")) {
            address = value;
        } else if (option == QLatin1String("--port")) {
            const std::optional<int> parsed = ServerAddress::parsePort(value);
            if (value != QLatin1String("0") && !parsed)
                return fail(ExitUsage, QStringLiteral("--port takes 0 to 65535"));
            port = parsed.value_or(0);
        } else if (option == QLatin1String("--cert")) {
            certificate = value;
        } else if (option == QLatin1String("--key")) {
            key = value;
        } else if (option == QLatin1String("--max-connections")) {
            bool isNumber = false;
            maxConnections = value.toInt(&isNumber);
            if (!isNumber || maxConnections < 1)
                return fail(ExitUsage, QStringLiteral("--max-connections takes a positive number"));
        } else {
            return fail(ExitUsage, QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (usersFile.isEmpty())
        return fail(ExitUsage,
                    QStringLiteral("usage: lanx-appserver --users FILE [--port N] [--address A]"));
    const QHostAddress listenAddress(address);
    if (listenAddress.isNull())
        return fail(ExitUsage, QStringLiteral("%1 is not an address").arg(address));

    QString error;
    const std::optional<QList<AppServerUser>> users =
        AppServerHandler::readUsers(usersFile, &error);
    if (!users)
        return fail(ExitFailure, error);
    const std::optional<QSslConfiguration> tls =
        tlsConfiguration(certificate, key, usersFile, &error);
    if (!tls)
        return fail(ExitFailure, error);
    AppServerHandler handler(*users);
    handler.setLog(logLine);
    AppServer server(std::move(handler), *tls, maxConnections);
    server.setLog(logLine);
    if (!server.listen(listenAddress, quint16(port), &error))
        return fail(ExitFailure, error);
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    logLine(QStringLiteral("certificate SHA-256 %1")
                .arg(AppServerTls::fingerprint(tls->localCertificate())));
    return app.exec();
}
