/*
 * Carries out one LoginMe_FN call from the client side over a fresh TLS socket, blocking, with a
 * single deadline shared by connecting, the handshake, the pin check, sending and reading. loginMe
 * drives the steps in order; checkPin runs after the handshake and before anything is sent, and
 * exchange writes one framed call and then collects bytes until one whole answer can be taken.
 * Each way out becomes a Reply whose Failure tells the caller which stage failed.
 */
#include "core/login/appserverclient.h"

#include "core/login/appservertls.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSslSocket>

#include <algorithm>

using namespace AppServerProtocol;

namespace {

using Reply = AppServerClient::Reply;
using Failure = AppServerClient::Failure;

Reply failed(Failure failure, const QString &why)
{
    Reply reply;
    reply.failure = failure;
    reply.error = why;
    return reply;
}

// Milliseconds left, at least 1 so that a wait never means "forever".
int remaining(const QDeadlineTimer &deadline)
{
    // An expired deadline reports 0 here, so this yields 1; the hasExpired checks before each wait
    // are what end the loop then.
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

// Sends one call and reads its answer from a connected socket.
std::optional<Answer> exchange(QSslSocket &socket, const QJsonObject &message,
                               const QDeadlineTimer &deadline, QString *why)
{
    // The whole frame must leave before reading starts; each pass waits for at most what is left
    // of the shared deadline.
    socket.write(frame(message));
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remaining(deadline))) {
            *why = socket.errorString();
            return std::nullopt;
        }
    }
    // Bytes gathered across reads until takeMessage finds one complete message in them; an answer
    // split over several TCP segments is joined here.
    QByteArray buffer;
    QJsonObject received;
    for (;;) {
        switch (takeMessage(buffer, &received)) {
        case Take::Message:
            return readAnswer(received, why);
        case Take::Broken:
            *why = QStringLiteral("the server's answer is not a message of ours");
            return std::nullopt;
        case Take::Incomplete:
            // Too little has arrived yet: fall through and wait for more.
            break;
        }
        // An expired deadline is told apart from a socket error so the reason names the timeout
        // rather than an empty or unrelated socket error.
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining(deadline))) {
            *why =
                deadline.hasExpired() ? QStringLiteral("no answer in time") : socket.errorString();
            return std::nullopt;
        }
        buffer += socket.readAll();
    }
}

// The text shown to the operator when the pin does not match: it names the host:port key, both
// fingerprints and the pins file in the system's own path style, with the key repeated so the
// operator knows which line to delete.
QString changedMessage(const QString &key, const QString &pinned, const QString &shown,
                       const QString &pinsFile)
{
    return QStringLiteral("应用服务器 %1 出示的证书与第一次连接时记下的不同，可能有人冒充该服务器，"
                          "已拒绝连接。\n记下的指纹：%2\n现在的指纹：%3\n"
                          "如果服务器确实更换了证书，请与管理员核对新指纹后，"
                          "从文件 %4 中删去 %1 这一行再登录。")
        .arg(key, pinned, shown, QDir::toNativeSeparators(pinsFile));
}

// Nothing when the server's certificate is the pinned one, or pinned now at first contact.
std::optional<Reply> checkPin(const QSslSocket &socket, const QString &host, quint16 port,
                              const QString &pinsFile)
{
    // Without a pins file there is nothing to compare with, and the certificate is accepted for
    // this call only.
    if (pinsFile.isEmpty())
        return std::nullopt;
    const QString key = AppServerTls::pinKey(host, port);
    const QString shown = AppServerTls::fingerprint(socket.peerCertificate());
    const std::optional<QString> pinned = AppServerTls::pinned(pinsFile, key);
    if (!pinned) {
        // A home that cannot be written to costs the pin, not the login.
        AppServerTls::pin(pinsFile, key, shown);
        return std::nullopt;
    }
    // Fingerprints are compared ignoring case, so a pin written in upper or lower hex still
    // matches.
    if (pinned->compare(shown, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return failed(Failure::CertificateChanged, changedMessage(key, *pinned, shown, pinsFile));
}

} // namespace

AppServerClient::Reply AppServerClient::loginMe(const QString &host, quint16 port,
                                                const QString &userName,
                                                const QString &scrambledPassword,
                                                const QString &computerName, int timeoutMs,
                                                const QString &pinsFile)
{
    // A zero or negative timeout becomes 1 ms, so the deadline always runs out and never means
    // waiting forever.
    const QDeadlineTimer deadline(std::max(1, timeoutMs));
    QSslSocket socket;
    socket.setSslConfiguration(AppServerTls::clientConfiguration());
    socket.connectToHostEncrypted(host, port);
    // No TCP connection at all counts as Unreachable, which lets the caller go on to its second
    // host.
    if (!socket.waitForConnected(remaining(deadline)))
        return failed(Failure::Unreachable, socket.errorString());
    // A failed handshake is reported as NoAnswer, since the host was reached; abort drops the
    // socket without a graceful close.
    if (!socket.waitForEncrypted(remaining(deadline))) {
        socket.abort();
        return failed(Failure::NoAnswer, socket.errorString());
    }
    // A changed certificate ends the call before the user name or password is written to the
    // socket.
    if (std::optional<Reply> refused = checkPin(socket, host, port, pinsFile)) {
        socket.abort();
        return *refused;
    }

    LoginMeCall call;
    call.userName = userName;
    call.scrambledPassword = scrambledPassword;
    call.computerName = computerName;
    QString why;
    const std::optional<Answer> answer =
        exchange(socket, callMessage(LoginMeMethod, call.arguments()), deadline, &why);
    if (!answer) {
        socket.abort();
        return failed(Failure::NoAnswer, why);
    }
    // The answer is complete, so the socket is closed gracefully rather than aborted.
    socket.disconnectFromHost();
    // The answer carries the call's slots back; fewer than thirteen makes the whole answer invalid
    // even when a result came with it.
    std::optional<LoginMeCall> returned = LoginMeCall::fromArguments(answer->arguments);
    if (!returned)
        return failed(Failure::NoAnswer, QStringLiteral("LoginMe_FN answered without its "
                                                        "thirteen arguments"));
    // The server's result becomes the call's count, which the caller reads to tell an accepted
    // login from a refused one.
    returned->count = answer->result;
    Reply reply;
    reply.call = *returned;
    reply.waitMs = answer->waitMs;
    reply.checked = answer->checked;
    return reply;
}
