// What one client can make the application server do: how much it holds, how many connections
// it takes, how fast passwords can be tried, what reaches its log, and how it lives through
// running out of descriptors.

#include "core/context/scramble.h"
#include "appserverthread.h"
#include "core/login/appserverclient.h"
#include "core/login/appserverlogin.h"
#include "core/login/appserverprotocol.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace AppServerProtocol;

namespace {

QList<AppServerUser> testUsers()
{
    return {{QStringLiteral("admin"), QStringLiteral("pw"), 1, QStringLiteral("dbuser"),
             QStringLiteral("dbpw"), QStringLiteral("dbhost"), QString()},
            {QStringLiteral("sales02"), QStringLiteral("x"), 7, QStringLiteral("u2"),
             QStringLiteral("p2"), QStringLiteral("dbhost"), QString()}};
}

LoginMeCall loginCall(const QString &user, const QString &password)
{
    LoginMeCall call;
    call.userName = user;
    call.scrambledPassword = Scramble(password, AppServerKey);
    call.computerName = QStringLiteral("WS01");
    return call;
}

bool connectTls(QSslSocket &socket, quint16 port)
{
    socket.setSslConfiguration(AppServerTls::clientConfiguration());
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return socket.waitForEncrypted(5000);
}

// Sends one call on an open connection and reads its answer (within 20 s).
std::optional<Answer> ask(QSslSocket &socket, const LoginMeCall &call)
{
    socket.write(frame(callMessage(LoginMeMethod, call.arguments())));
    QByteArray buffer;
    QJsonObject message;
    QString why;
    for (int i = 0; i < 200; ++i) {
        if (takeMessage(buffer, &message) == Take::Message)
            return readAnswer(message, &why);
        socket.waitForReadyRead(100);
        buffer += socket.readAll();
    }
    return std::nullopt;
}

AppServerClient::Reply logIn(quint16 port, const QString &user, const QString &password)
{
    return AppServerClient::loginMe(QStringLiteral("127.0.0.1"), port, user,
                                    Scramble(password, AppServerKey), QStringLiteral("WS01"), 3000);
}

} // namespace

TEST(AppServerLimits, StopsReadingAConnectionWhoseAnswersAreUnsent)
{
    AppServerThread server(testUsers());
    QSslSocket socket;
    // Qt would otherwise read the answers off the network into memory of its own.
    socket.setReadBufferSize(MaxMessageBytes);
    ASSERT_TRUE(connectTls(socket, server.port()));
    LoginMeCall call = loginCall(QStringLiteral("admin"), QStringLiteral("pw"));
    call.computerName = QString(40000, u'x');
    const QByteArray bytes = frame(callMessage(LoginMeMethod, call.arguments()));

    // Up to 64 MB of calls, never reading an answer, until the server takes no more.
    constexpr qint64 Limit = qint64(64) << 20;
    qint64 sent = 0;
    while (sent < Limit) {
        while (socket.bytesToWrite() < (1 << 20) && sent < Limit) {
            socket.write(bytes);
            sent += bytes.size();
        }
        if (!socket.waitForBytesWritten(1000))
            break;
    }
    EXPECT_LT(sent, Limit) << "the server read every call";
    EXPECT_LE(server.peakQueuedBytes(), AppServer::MaxQueuedBytes + 2 * MaxMessageBytes);

    // Reading again, the client gets its answers, in order.
    QByteArray received;
    QJsonObject message;
    for (int i = 0; i < 100 && takeMessage(received, &message) != Take::Message; ++i) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
    }
    QString why;
    const std::optional<Answer> answer = readAnswer(message, &why);
    ASSERT_TRUE(answer) << why.toStdString();
    EXPECT_EQ(answer->result, 1);
}

TEST(AppServerLimits, ClosesConnectionsBeyondTheCap)
{
    AppServerThread::Options options;
    options.maxConnections = 2;
    AppServerThread server(testUsers(), options);
    std::vector<std::unique_ptr<QSslSocket>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<QSslSocket>());
        ASSERT_TRUE(connectTls(*held.back(), server.port()));
    }
    EXPECT_FALSE(logIn(server.port(), QStringLiteral("admin"), QStringLiteral("pw")).answered());
    EXPECT_EQ(server.connectionCount(), 2);

    // Once one ends, there is room again.
    held.erase(held.begin());
    AppServerClient::Reply reply;
    reply.failure = AppServerClient::Failure::NoAnswer;
    for (int i = 0; i < 50 && !reply.answered(); ++i) {
        if (i > 0)
            QThread::msleep(100);
        reply = logIn(server.port(), QStringLiteral("admin"), QStringLiteral("pw"));
    }
    ASSERT_TRUE(reply.answered()) << reply.error.toStdString();
    EXPECT_EQ(reply.call.count, 1);
}

// On one connection the server does not read the next try before the wait is over, so every
// try is looked at, and each refusal asks for a longer wait: different user names do not help.
TEST(AppServerLimits, RefusedTriesOnOneConnectionWaitLongerEachTime)
{
    AppServerThread::Options options;
    options.backOff = {2, 200, 60000};
    AppServerThread server(testUsers(), options);
    QSslSocket socket;
    ASSERT_TRUE(connectTls(socket, server.port()));
    const qint64 waits[] = {0, 0, 200, 400, 800};
    int n = 0;
    for (const qint64 wait : waits) {
        SCOPED_TRACE(n);
        const std::optional<Answer> answer =
            ask(socket, loginCall(QStringLiteral("guess%1").arg(++n), QStringLiteral("pw")));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->result, 0);
        EXPECT_TRUE(answer->checked);
        EXPECT_EQ(answer->waitMs, wait);
    }
    // Right at last: the wait is over and the next wrong try is free again.
    std::optional<Answer> answer =
        ask(socket, loginCall(QStringLiteral("admin"), QStringLiteral("pw")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 1);
    answer = ask(socket, loginCall(QStringLiteral("admin"), QStringLiteral("no")));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->waitMs, 0);
}

// Across connections the user name waits: while it does, even the right password is refused
// unseen, with a message of our own; other users are not held up.
TEST(AppServerLimits, RefusedTriesMakeTheUserNameWait)
{
    AppServerThread::Options options;
    options.backOff = {2, 5000, 60000};
    AppServerThread server(testUsers(), options);
    AppServerLoginRequest request;
    request.hostText = QStringLiteral("127.0.0.1");
    request.portText = QString::number(server.port());
    request.userName = QStringLiteral("admin");
    request.timeoutMs = 3000;

    const QString wrong = QStringLiteral("用户名或密码错误！");
    const QString wait = QStringLiteral("登录失败次数过多，请等待 5 秒后再试。");
    const struct
    {
        QString password;
        QStringList messages;
    } tries[] = {{QStringLiteral("a"), {wrong}},
                 {QStringLiteral("b"), {wrong}},
                 {QStringLiteral("c"), {wrong, wait}},
                 {QStringLiteral("pw"), {wait}}};
    for (const auto &t : tries) {
        SCOPED_TRACE(t.password.toStdString());
        request.password = t.password;
        const AppServerLoginResult result = AppServerLogin::logIn(request);
        EXPECT_EQ(result.kind, AppServerLoginResult::Kind::Refused);
        EXPECT_EQ(result.messages, t.messages);
    }
    const AppServerClient::Reply other =
        logIn(server.port(), QStringLiteral("sales02"), QStringLiteral("x"));
    ASSERT_TRUE(other.answered());
    EXPECT_EQ(other.call.count, 1);
}

TEST(AppServerLimits, LogLinesShowNamesEscapedAndCutShort)
{
    const QString cases[][2] = {
        {QStringLiteral("管理员"), QStringLiteral("管理员")},
        {QStringLiteral("a\\b\tc\r"), QStringLiteral("a\\\\b\\tc\\r")},
        {QStringLiteral("x\u2028y\u202Ez\x1B"), QStringLiteral("x\\u2028y\\u202ez\\u001b")},
        {QString(41, u'a'), QString(40, u'a') + QStringLiteral("...")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppServerHandler::escapeForLog(c[0]), c[1]);

    AppServerHandler handler(testUsers());
    QStringList lines;
    handler.setLog([&](const QString &line) { lines.append(line); });
    AppServerPeer peer;
    LoginMeCall forged =
        loginCall(QStringLiteral("x\nLoginMe_FN admin from WS01: accepted"), QStringLiteral("pw"));
    forged.computerName = QString(100000, u'W');
    handler.handle(callMessage(LoginMeMethod, forged.arguments()), peer);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("LoginMe_FN x\\nLoginMe_FN admin from WS01: accepted "
                                            "from %1...: refused")
                                 .arg(QString(40, u'W')));
}

#ifdef Q_OS_LINUX
namespace {

// Processor time the process has used so far, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in brackets; utime and stime are 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

} // namespace

TEST(AppServerLimits, LivesThroughRunningOutOfDescriptors)
{
    const TestCertificate &certificate = TestCertificate::instance();
    QTemporaryDir dir;
    const QString users = dir.filePath(QStringLiteral("users.txt"));
    {
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("admin\tpw\t1\tdbuser\tdbpw\tdbhost\n");
    }
    QProcess program;
    program.setChildProcessModifier([] {
        const rlimit few{32, 32};
        setrlimit(RLIMIT_NOFILE, &few);
    });
    program.start(QStringLiteral(LANX_APPSERVER_PATH),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--users"), users,
                   QStringLiteral("--cert"), certificate.certificate(), QStringLiteral("--key"),
                   certificate.key(), QStringLiteral("--max-connections"), QStringLiteral("1000")});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForReadyRead(10000)) << program.readAllStandardError().toStdString();
    const quint16 port = quint16(program.readLine().trimmed().toUInt());
    ASSERT_NE(port, 0);

    // More connections than the server has descriptors for; the system takes them all into
    // the waiting queue of the listening socket.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 48; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, port);
        held.back()->waitForConnected(1000);
    }
    QThread::msleep(300);
    const qint64 before = cpuTicks(program.processId());
    QThread::msleep(1000);
    const qint64 used = cpuTicks(program.processId()) - before;
    // A server that spins uses about the whole second; a generous bound.
    EXPECT_LT(used, sysconf(_SC_CLK_TCK) / 2);

    held.clear();
    AppServerClient::Reply reply;
    reply.failure = AppServerClient::Failure::NoAnswer;
    for (const QDeadlineTimer deadline(15000); !reply.answered() && !deadline.hasExpired();) {
        reply = AppServerClient::loginMe(QStringLiteral("127.0.0.1"), port, QStringLiteral("admin"),
                                         Scramble(QStringLiteral("pw"), AppServerKey),
                                         QStringLiteral("WS01"), 1000);
        if (!reply.answered())
            QThread::msleep(100);
    }
    program.kill();
    program.waitForFinished(10000);
    ASSERT_TRUE(reply.answered()) << reply.error.toStdString();
    EXPECT_EQ(reply.call.count, 1);
    EXPECT_TRUE(program.readAllStandardError().contains("cannot accept a connection"));
}
#endif
