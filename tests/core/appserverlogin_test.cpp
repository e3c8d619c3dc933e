/*
 * Exercises the login to the application server end to end. AppServerThread runs the real server
 * on a second thread with the users from testUsers. Each check calls AppServerLogin::logIn or
 * AppServerClient::loginMe from the test thread and inspects the result kind, the messages, the
 * saved settings, the certificate pins and the database connection prefix. The fixture's request
 * aims every login at the fixture server's port and gives it a fresh temporary home folder, so
 * settings and pins start empty in each test. WireTap relays one connection and records its bytes,
 * while closedPort and a silent listener give the two ways of not answering. Later checks drive
 * the protocol framing and the handler directly, and start the standalone server program with a
 * users file.
 */
#include "core/context/appcontext.h"
#include "core/context/scramble.h"
#include "appserverthread.h"
#include "core/login/appserverclient.h"
#include "core/login/appserverlogin.h"
#include "core/login/appserverprotocol.h"
#include "core/login/appservertls.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <future>
#include <memory>

using namespace AppServerProtocol;

namespace {

// Second message of both unreachable results; it is kept here because two expectations compare
// whole message lists.
const QString NoConnection =
    QStringLiteral("不能与服务器建立连接，请检查网络是否连通、服务器名称或IP地址是否正确！");

// The fields follow the order of the users file header further down: name, password, operator id,
// database user, database password, database server, instance.
QList<AppServerUser> testUsers()
{
    // admin's password has an inner space and non-ASCII text, and its database password holds a
    // semicolon and a quote. The connection prefix must carry all of these through
    // ConnectionSettings::parse unchanged.
    return {
        {QStringLiteral("admin"), QStringLiteral("秘密 pw"), 1, QStringLiteral("dbuser"),
         QStringLiteral("db;pass\"word"), QStringLiteral("dbhost"), QString()},
        {QStringLiteral("sales02"), QStringLiteral("x"), 7, QStringLiteral("u2"),
         QStringLiteral("p2"), QStringLiteral("dbhost:6000"), QStringLiteral("5433")},
        {QStringLiteral("sqlserver"), QStringLiteral("y"), 8, QStringLiteral("u3"),
         QStringLiteral("p3"), QStringLiteral("dbhost"), QStringLiteral("SQLEXPRESS")},
    };
}

// A TLS connection to 127.0.0.1:port, the server's certificate taken on trust.
bool connectTls(QSslSocket &socket, quint16 port)
{
    socket.setSslConfiguration(AppServerTls::clientConfiguration());
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    // Blocks for up to five seconds for the handshake and returns false on a timeout or a failed
    // handshake.
    return socket.waitForEncrypted(5000);
}

// Passes one connection on to 127.0.0.1:serverPort and keeps a copy of every byte that went
// past either way, as anyone on the network could.
class WireTap
{
public:
    explicit WireTap(quint16 serverPort)
    {
        // The listener thread reports its port through the promise. port.get blocks the
        // constructor until set_value runs, and that wait is also what keeps the by-reference
        // capture of listening valid.
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        m_thread.reset(QThread::create([this, serverPort, &listening] {
            QTcpServer listener;
            listener.listen(QHostAddress::LocalHost, 0);
            listening.set_value(listener.serverPort());
            // Only one connection is accepted. If none arrives within five seconds the thread ends
            // and seen returns nothing.
            if (listener.waitForNewConnection(5000))
                relay(*listener.nextPendingConnection(), serverPort);
        }));
        m_thread->start();
        m_port = port.get();
    }

    quint16 port() const { return m_port; }
    // Everything that went past, once the connection is over.
    QByteArray seen()
    {
        // Joining the relay thread first means m_seen is no longer being written while it is read.
        // This blocks until the connection closes or the ten-second deadline passes.
        m_thread->wait();
        return m_seen;
    }

private:
    void relay(QTcpSocket &client, quint16 serverPort)
    {
        QTcpSocket server;
        // The upstream connection is opened only after a client has arrived, so one relay serves
        // exactly one login.
        server.connectToHost(QHostAddress::LocalHost, serverPort);
        if (!server.waitForConnected(3000))
            return;
        const QDeadlineTimer deadline(10000);
        // Each pass waits at most 10 ms for data, so one round of the loop moves both directions
        // in about 20 ms or less.
        auto pass = [this](QTcpSocket &from, QTcpSocket &to) {
            from.waitForReadyRead(10);
            const QByteArray bytes = from.readAll();
            m_seen += bytes;
            to.write(bytes);
            to.flush();
        };
        // The relay ends once either side disconnects or ten seconds have passed.
        while (!deadline.hasExpired() && client.state() == QAbstractSocket::ConnectedState
               && server.state() == QAbstractSocket::ConnectedState) {
            pass(client, server);
            pass(server, client);
        }
    }

    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    QByteArray m_seen;
};

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. The probe closes when it goes out of scope, which
    // leaves that port with no listener.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class AppServerLoginTest : public ::testing::Test
{
protected:
    // Only host, user, password and the fallback testServer vary between calls. The port is always
    // the fixture server's, the home folder (where settings and pins are saved) is the fixture's
    // temporary folder, and the timeout is three seconds. An empty testServer means there is no
    // fallback host.
    AppServerLoginRequest request(const QString &host, const QString &user, const QString &password,
                                  const QString &testServer = {})
    {
        AppServerLoginRequest r;
        r.hostText = host;
        r.portText = QString::number(m_server.port());
        r.userName = user;
        r.password = password;
        r.computerName = QStringLiteral("WS01");
        r.settings.testServer = testServer;
        r.home = m_home.path();
        r.timeoutMs = 3000;
        return r;
    }

    // Declared before m_home, so the server is already listening before any request is built.
    AppServerThread m_server{testUsers()};
    QTemporaryDir m_home;
};

} // namespace

TEST_F(AppServerLoginTest, LogsInAndBuildsTheDatabaseConnection)
{
    // dataSource and port are the values the parsed connection prefix must yield for each user and
    // host.
    const struct
    {
        QString host;
        QString user;
        QString password;
        QString dataSource;
        int port;
        QString dbUser;
        QString dbPassword;
    } cases[] = {
        // A host name: the database server the application server names.
        {QStringLiteral("localhost"), QStringLiteral("admin"), QStringLiteral("  秘密 pw "),
         QStringLiteral("dbhost"), 5432, QStringLiteral("dbuser"), QStringLiteral("db;pass\"word")},
        // A host with a dot, as typed from outside: that host is the database server too.
        {QStringLiteral(" 127.0.0.1 "), QStringLiteral("admin"), QStringLiteral("秘密 pw"),
         QStringLiteral("127.0.0.1"), 5432, QStringLiteral("dbuser"),
         QStringLiteral("db;pass\"word")},
        // An instance of digits is the port.
        {QStringLiteral("localhost"), QStringLiteral("sales02"), QStringLiteral("x"),
         QStringLiteral("dbhost"), 5433, QStringLiteral("u2"), QStringLiteral("p2")},
        // Any other instance means nothing to PostgreSQL.
        {QStringLiteral("localhost"), QStringLiteral("sqlserver"), QStringLiteral("y"),
         QStringLiteral("dbhost"), 5432, QStringLiteral("u3"), QStringLiteral("p3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user.toStdString() + " on " + c.host.toStdString());
        // Reset on every round, so the check that logIn sets PasswordKey to AppServerKey cannot
        // pass on a value left by an earlier round.
        AppContext.PasswordKey = 0;
        const AppServerLoginResult result =
            AppServerLogin::logIn(request(c.host, c.user, c.password));
        ASSERT_EQ(result.kind, AppServerLoginResult::Kind::LoggedIn)
            << result.messages.join(u'|').toStdString();
        EXPECT_TRUE(result.messages.isEmpty());
        EXPECT_FALSE(result.endsProgram);
        EXPECT_EQ(AppContext.PasswordKey, AppServerKey);
        // The expectation scrambles the trimmed password, so "  秘密 pw " must give the same result
        // as "秘密 pw".
        EXPECT_EQ(result.scrambledPassword, Scramble(c.password.trimmed(), AppServerKey));

        QString catalog;
        const std::optional<ConnectionSettings> parsed =
            ConnectionSettings::parse(result.connPrefix + QStringLiteral("V8_URU_ZEZ"), &catalog);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(catalog, QStringLiteral("V8_URU_ZEZ"));
        EXPECT_EQ(parsed->provider, Provider::PostgreSQL);
        EXPECT_EQ(parsed->server, c.dataSource);
        EXPECT_EQ(parsed->port, c.port);
        EXPECT_FALSE(parsed->integrated);
        EXPECT_EQ(parsed->user, c.dbUser);
        EXPECT_EQ(parsed->password, c.dbPassword);

        // A successful login saves the host trimmed and the user name into the settings under the
        // home folder.
        const AppServerSettings saved = AppServerSettings::read(m_home.path());
        EXPECT_EQ(saved.serverName, c.host.trimmed());
        EXPECT_EQ(saved.userName, c.user);
    }
    // Operator id 7 is sales02's id from testUsers.
    EXPECT_EQ(AppServerLogin::logIn(request(QStringLiteral("localhost"), QStringLiteral("sales02"),
                                            QStringLiteral("x")))
                  .operatorId,
              7);
}

TEST_F(AppServerLoginTest, WrongUserOrPasswordKeepsTheDialogOpen)
{
    // A wrong password, a user name that differs only in case, and an unknown user with an empty
    // password all get the same message.
    const QString cases[][2] = {{QStringLiteral("admin"), QStringLiteral("wrong")},
                                {QStringLiteral("Admin"), QStringLiteral("秘密 pw")},
                                {QStringLiteral("nobody"), QString()}};
    for (const auto &c : cases) {
        const AppServerLoginResult result =
            AppServerLogin::logIn(request(QStringLiteral("127.0.0.1"), c[0], c[1]));
        EXPECT_EQ(result.kind, AppServerLoginResult::Kind::Refused);
        EXPECT_EQ(result.messages, QStringList{QStringLiteral("用户名或密码错误！")});
        EXPECT_FALSE(result.endsProgram);
    }
    // No refused attempt leaves a user name in the saved settings.
    EXPECT_EQ(AppServerSettings::read(m_home.path()).userName, QString());

    const AppServerLoginResult noHost =
        AppServerLogin::logIn(request(QStringLiteral("  "), QStringLiteral("admin"), {}));
    EXPECT_EQ(noHost.kind, AppServerLoginResult::Kind::NoHost);
    EXPECT_EQ(noHost.messages,
              QStringList{QStringLiteral("请指定应用服务器所在的计算机名称，或IP地址")});
    EXPECT_FALSE(noHost.endsProgram);
}

TEST_F(AppServerLoginTest, FallsBackToTheSecondHostAndEndsWhenNoneAnswers)
{
    // Nothing listens on 127.0.0.2: the server is bound to 127.0.0.1 only.
    const AppServerLoginResult alone = AppServerLogin::logIn(
        request(QStringLiteral("127.0.0.2"), QStringLiteral("admin"), QStringLiteral("秘密 pw")));
    EXPECT_EQ(alone.kind, AppServerLoginResult::Kind::Unreachable);
    EXPECT_EQ(alone.messages,
              (QStringList{
                  QStringLiteral("不能连接应用服务器，请确定：1.应用服务器是否启动及网络是否畅通，"
                                 "2.重新启动系统，3.重新安装系统"),
                  NoConnection}));
    EXPECT_TRUE(alone.endsProgram);
    // The typed host is saved even though nothing answered on it.
    EXPECT_EQ(AppServerSettings::read(m_home.path()).serverName, QStringLiteral("127.0.0.2"));

    // With a fallback testServer, the login succeeds on the second host and reports that host in
    // result.host.
    const AppServerLoginResult fallback =
        AppServerLogin::logIn(request(QStringLiteral("127.0.0.2"), QStringLiteral("admin"),
                                      QStringLiteral("秘密 pw"), QStringLiteral("127.0.0.1")));
    ASSERT_EQ(fallback.kind, AppServerLoginResult::Kind::LoggedIn);
    EXPECT_EQ(fallback.host, QStringLiteral("127.0.0.1"));
    // The database server is the host that answered, not the one that could not be reached.
    EXPECT_EQ(fallback.connection.server, QStringLiteral("127.0.0.1"));

    // The fallback "localhost" has no dot, so the database server is the one the application
    // server names rather than the host itself.
    const AppServerLoginResult byName =
        AppServerLogin::logIn(request(QStringLiteral("127.0.0.2"), QStringLiteral("admin"),
                                      QStringLiteral("秘密 pw"), QStringLiteral("localhost")));
    ASSERT_EQ(byName.kind, AppServerLoginResult::Kind::LoggedIn);
    EXPECT_EQ(byName.connection.server, QStringLiteral("dbhost"));

    const AppServerLoginResult neither =
        AppServerLogin::logIn(request(QStringLiteral("127.0.0.2"), QStringLiteral("admin"),
                                      QStringLiteral("秘密 pw"), QStringLiteral("127.0.0.3")));
    EXPECT_EQ(neither.kind, AppServerLoginResult::Kind::Unreachable);
    // When the fallback fails as well, the first message is a shorter text than the one for a
    // single host.
    EXPECT_EQ(neither.messages, (QStringList{QStringLiteral("不能连接应用服务器"), NoConnection}));
    EXPECT_TRUE(neither.endsProgram);
}

TEST_F(AppServerLoginTest, PinsTheServersCertificateAndRefusesAnotherOne)
{
    const AppServerLoginRequest admin =
        request(QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("秘密 pw"));
    // The first login meets the certificate and pins its fingerprint in the home folder's pins
    // file.
    ASSERT_EQ(AppServerLogin::logIn(admin).kind, AppServerLoginResult::Kind::LoggedIn);
    const QString pins = AppServerTls::pinsPath(m_home.path());
    const QString key = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
    QFile certificateFile(TestCertificate::instance().certificate());
    ASSERT_TRUE(certificateFile.open(QIODevice::ReadOnly));
    const QString served = AppServerTls::fingerprint(QSslCertificate(certificateFile.readAll()));
    EXPECT_EQ(AppServerTls::pinned(pins, key), served);
    // The current user's bits are masked out because on the owner's account they duplicate the
    // owner bits. What remains must be exactly owner read and write, with no group or other bits.
    EXPECT_EQ(QFile::permissions(pins) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    // A second login with the same certificate matches the pin and succeeds.
    ASSERT_EQ(AppServerLogin::logIn(admin).kind, AppServerLoginResult::Kind::LoggedIn);

    // The same host and port now show a certificate other than the one met first.
    const QString other = QStringLiteral("01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF:"
                                         "01:23:45:67:89:AB:CD:EF:01:23:45:67:89:AB:CD:EF");
    // An unrelated entry is added first, to show that replacing one key leaves the other keys
    // untouched.
    ASSERT_TRUE(AppServerTls::pin(pins, QStringLiteral("elsewhere:211"), served));
    ASSERT_TRUE(AppServerTls::pin(pins, key, other));
    const AppServerLoginResult refused = AppServerLogin::logIn(admin);
    EXPECT_EQ(refused.kind, AppServerLoginResult::Kind::CertificateChanged);
    // A changed certificate keeps the program running, unlike an unreachable server.
    EXPECT_FALSE(refused.endsProgram);
    ASSERT_EQ(refused.messages.size(), 1);
    const QString message = refused.messages.first();
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("应用服务器 %1 出示的证书与第一次连接时记下的不同").arg(key)))
        << message.toStdString();
    // The message names both the fingerprint that was pinned and the one that was served.
    EXPECT_TRUE(message.contains(other) && message.contains(served)) << message.toStdString();
    // The fallback host is not tried in its place, and the pin is not replaced.
    EXPECT_EQ(AppServerLogin::logIn(request(QStringLiteral("127.0.0.1"), QStringLiteral("admin"),
                                            QStringLiteral("秘密 pw"), QStringLiteral("localhost")))
                  .kind,
              AppServerLoginResult::Kind::CertificateChanged);
    EXPECT_EQ(AppServerTls::pinned(pins, key), other);
    EXPECT_EQ(AppServerTls::pinned(pins, QStringLiteral("elsewhere:211")), served);
}

TEST(AppServerClient, NothingOnTheWireCanBeRead)
{
    AppServerThread server(testUsers());
    WireTap tap(server.port());
    const QString scrambled = Scramble(QStringLiteral("秘密 pw"), AppServerKey);
    const AppServerClient::Reply reply =
        AppServerClient::loginMe(QStringLiteral("127.0.0.1"), tap.port(), QStringLiteral("admin"),
                                 scrambled, QStringLiteral("WS01"), 5000);
    ASSERT_TRUE(reply.answered()) << reply.error.toStdString();
    // count is 1 when the user was accepted; the program test further down gets 0 for a refused
    // password.
    EXPECT_EQ(reply.call.count, 1);
    const QByteArray seen = tap.seen();
    // More than 100 bytes proves the whole exchange went past the tap, so the missing texts are
    // not missing just because nothing passed.
    EXPECT_GT(seen.size(), 100);
    // The method name, the user name and both scrambled passwords must not appear as UTF-8
    // anywhere in the recorded bytes.
    const QString secrets[] = {QStringLiteral("LoginMe_FN"), QStringLiteral("admin"), scrambled,
                               Scramble(QStringLiteral("db;pass\"word"), AppServerKey)};
    for (const QString &secret : secrets)
        EXPECT_FALSE(seen.contains(secret.toUtf8())) << secret.toStdString();
}

TEST(AppServerClient, TellsAClosedPortFromAServerThatDoesNotAnswer)
{
    // A port with no listener is refused at once, which gives Unreachable.
    const AppServerClient::Reply closed = AppServerClient::loginMe(
        QStringLiteral("127.0.0.1"), closedPort(), QStringLiteral("admin"), {}, {}, 3000);
    EXPECT_EQ(closed.failure, AppServerClient::Failure::Unreachable);

    // Accepts connections (the system does, for the backlog) but never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const AppServerClient::Reply mute = AppServerClient::loginMe(
        QStringLiteral("127.0.0.1"), silent.serverPort(), QStringLiteral("admin"), {}, {}, 1000);
    // The connection opens but no reply comes within one second, which is reported as NoAnswer
    // with an error text.
    EXPECT_EQ(mute.failure, AppServerClient::Failure::NoAnswer);
    EXPECT_FALSE(mute.error.isEmpty());

    AppServerLoginRequest request;
    request.hostText = QStringLiteral("127.0.0.1");
    request.portText = QString::number(silent.serverPort());
    request.timeoutMs = 1000;
    // logIn folds NoAnswer into the same Unreachable kind as a closed port. This request carries
    // no user or password.
    EXPECT_EQ(AppServerLogin::logIn(request).kind, AppServerLoginResult::Kind::Unreachable);
}

TEST(AppServerProtocol, FramesSplitJoinedAndBroken)
{
    // frame appears to prefix a 4-byte big-endian length, judging by how tooLong and notAnObject
    // are built by hand below.
    const QByteArray one = frame(callMessage(LoginMeMethod, LoginMeCall().arguments()));
    const QByteArray two = frame(errorMessage(QStringLiteral("x")));
    // Three bytes are less than the length header, so the call reports Incomplete and should leave
    // the buffer for more input.
    QByteArray buffer = one.left(3);
    QJsonObject message;
    EXPECT_EQ(takeMessage(buffer, &message), Take::Incomplete);
    // Everything but the last body byte: the header is complete, but the message is still
    // Incomplete.
    buffer = one.left(one.size() - 1);
    EXPECT_EQ(takeMessage(buffer, &message), Take::Incomplete);
    // Two frames back to back. Each Message result takes one frame off the front, leaving the
    // buffer empty after the second.
    buffer = one + two;
    ASSERT_EQ(takeMessage(buffer, &message), Take::Message);
    EXPECT_EQ(message.value(QStringLiteral("call")).toString(), LoginMeMethod);
    ASSERT_EQ(takeMessage(buffer, &message), Take::Message);
    EXPECT_TRUE(buffer.isEmpty());

    // A header announcing MaxMessageBytes + 1 is Broken from the header alone, without waiting for
    // a body.
    QByteArray tooLong(4, Qt::Uninitialized);
    qToBigEndian(quint32(MaxMessageBytes + 1), tooLong.data());
    EXPECT_EQ(takeMessage(tooLong, &message), Take::Broken);
    // A length of 3 covering "[1]" is valid JSON but an array rather than an object, so it is
    // Broken.
    QByteArray notAnObject = QByteArray(4, Qt::Uninitialized) + "[1]";
    qToBigEndian(quint32(3), notAnObject.data());
    EXPECT_EQ(takeMessage(notAnObject, &message), Take::Broken);
}

TEST(AppServerProtocol, HandlerAnswersOnlyWellFormedCalls)
{
    AppServerHandler handler(testUsers());
    AppServerPeer peer;
    LoginMeCall call;
    call.userName = QStringLiteral("admin");
    call.scrambledPassword = Scramble(QStringLiteral("秘密 pw"), AppServerKey);

    const QJsonObject good = callMessage(LoginMeMethod, call.arguments());
    QString why;
    const std::optional<Answer> answer = readAnswer(handler.handle(good, peer), &why);
    ASSERT_TRUE(answer) << why.toStdString();
    // result 1 together with operatorId 1 is admin's entry from testUsers.
    EXPECT_EQ(answer->result, 1);
    const std::optional<LoginMeCall> back = LoginMeCall::fromArguments(answer->arguments);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->operatorId, 1);
    // The database server comes back scrambled with AppServerKey.
    EXPECT_EQ(Unscramble(back->dbServer, AppServerKey), QStringLiteral("dbhost"));

    QJsonObject otherVersion = good;
    otherVersion.insert(QStringLiteral("version"), 2);
    QJsonArray shortList = call.arguments();
    shortList.removeLast();
    QJsonArray textForNumber = call.arguments();
    // The argument at index 5 must be a number; text holding the same digits is rejected.
    textForNumber[5] = QStringLiteral("1");
    const QJsonObject bad[] = {otherVersion,
                               callMessage(QStringLiteral("DropAll"), call.arguments()),
                               callMessage(LoginMeMethod, shortList),
                               callMessage(LoginMeMethod, textForNumber), QJsonObject()};
    for (const QJsonObject &message : bad) {
        // The handler still replies to each bad message, but readAnswer refuses that reply as an
        // answer and sets why.
        EXPECT_FALSE(readAnswer(handler.handle(message, peer), &why))
            << QJsonDocument(message).toJson().toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(AppServer, DropsAConnectionThatSendsGarbageAndKeepsServing)
{
    AppServerThread server(testUsers());
    // Not even TLS.
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(plain.waitForConnected(3000));
    plain.write("LoginMe_FN admin\r\n");
    ASSERT_TRUE(plain.waitForBytesWritten(3000));
    // Waits for the server to drop the plain connection, for at most 50 × 100 ms = 5 s.
    for (int i = 0; i < 50 && plain.state() == QAbstractSocket::ConnectedState; ++i)
        plain.waitForReadyRead(100);
    EXPECT_NE(plain.state(), QAbstractSocket::ConnectedState);

    QSslSocket socket;
    ASSERT_TRUE(connectTls(socket, server.port()));
    // Four 0xFF bytes announce a length far beyond any limit, followed by 8 bytes of text, 12 in
    // all.
    socket.write(QByteArray("\xFF\xFF\xFF\xFF garbage", 12));
    ASSERT_TRUE(socket.waitForBytesWritten(3000));
    QByteArray received;
    // Reads until the server closes; the final readAll picks up bytes that arrived together with
    // the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
        received += socket.readAll();
    received += socket.readAll();
    QJsonObject message;
    // The server sends one framed message before closing, and it is not an answer.
    ASSERT_EQ(takeMessage(received, &message), Take::Message);
    QString why;
    EXPECT_FALSE(readAnswer(message, &why));
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);

    // The same server still serves a well-formed login afterwards.
    const AppServerClient::Reply reply = AppServerClient::loginMe(
        QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("sales02"),
        Scramble(QStringLiteral("x"), AppServerKey), QStringLiteral("WS01"), 3000);
    ASSERT_TRUE(reply.answered()) << reply.error.toStdString();
    EXPECT_EQ(reply.call.count, 1);
    EXPECT_EQ(reply.call.operatorId, 7);
}

TEST(AppServerProgram, ServesTheUsersOfItsFile)
{
    QTemporaryDir dir;
    const QString users = dir.filePath(QStringLiteral("users.txt"));
    {
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("# name\tpassword\tid\tdb user\tdb password\tdb server\t"
                                  "instance\n\n管理员\t口令 1\t3\tpg\tpgpw\tdb.example\t6543\n")
                       .toUtf8());
    }
    QProcess program;
    // LANX_APPSERVER_PATH is supplied to the build. "--port 0" lets the program pick a port, which
    // it prints as its first line on standard output.
    program.start(
        QStringLiteral(LANX_APPSERVER_PATH),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--users"), users});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForReadyRead(10000)) << program.readAllStandardError().toStdString();
    // A port of 0 here means that first line was not a number.
    const quint16 port = quint16(program.readLine().trimmed().toUInt());
    ASSERT_NE(port, 0);

    const AppServerClient::Reply accepted = AppServerClient::loginMe(
        QStringLiteral("127.0.0.1"), port, QStringLiteral("管理员"),
        Scramble(QStringLiteral("口令 1"), AppServerKey), QStringLiteral("WS01"), 5000);
    const AppServerClient::Reply refused = AppServerClient::loginMe(
        QStringLiteral("127.0.0.1"), port, QStringLiteral("管理员"),
        Scramble(QStringLiteral("口令"), AppServerKey), QStringLiteral("WS01"), 5000);
    // The program is killed before its standard error is read, so the log holds everything both
    // logins wrote.
    program.kill();
    program.waitForFinished(10000);

    ASSERT_TRUE(accepted.answered()) << accepted.error.toStdString();
    EXPECT_EQ(accepted.call.count, 1);
    EXPECT_EQ(accepted.call.operatorId, 3);
    // The database password and the instance come back scrambled with AppServerKey.
    EXPECT_EQ(Unscramble(accepted.call.dbPassword, AppServerKey), QStringLiteral("pgpw"));
    EXPECT_EQ(Unscramble(accepted.call.instance, AppServerKey), QStringLiteral("6543"));
    ASSERT_TRUE(refused.answered());
    EXPECT_EQ(refused.call.count, 0);
    const QString log = QString::fromUtf8(program.readAllStandardError());
    // The log records the method, the user, the computer name and the outcome.
    EXPECT_TRUE(log.contains(QStringLiteral("LoginMe_FN 管理员 from WS01: accepted")));

    // It made its certificate at first start, beside the users file, the key for its owner only.
    EXPECT_EQ(QFile::permissions(AppServerTls::keyPath(dir.path()))
                  & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    // The certificate file sits in the users file's folder, as the keyPath check just above it
    // also assumes.
    QFile certificate(AppServerTls::certificatePath(dir.path()));
    ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.contains(QStringLiteral("certificate SHA-256 ")
                             + AppServerTls::fingerprint(QSslCertificate(certificate.readAll()))))
        << log.toStdString();

    {
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("broken line\n");
    }
    QProcess badFile;
    badFile.start(QStringLiteral(LANX_APPSERVER_PATH), {QStringLiteral("--users"), users});
    ASSERT_TRUE(badFile.waitForFinished(10000));
    // An invalid users file makes the program exit with code 3 and name the offending line on
    // standard error.
    EXPECT_EQ(badFile.exitCode(), 3);
    EXPECT_TRUE(badFile.readAllStandardError().contains("line 4"));
}
