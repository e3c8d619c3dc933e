#include "core/login/appserver.h"

#include <QSslSocket>
#include <QTimer>

#include <memory>

using namespace AppServerProtocol;

// One connection: the calls read from it and not yet taken apart, and what the handler
// remembers about it.
struct AppServer::Link
{
    QSslSocket *socket = nullptr;
    QTimer *idle = nullptr;
    QByteArray buffer;
    AppServerPeer peer;
    bool waiting = false; // after a refused login, until the wait is over

    qint64 queuedBytes() const
    {
        return buffer.size() + socket->bytesToWrite() + socket->encryptedBytesToWrite();
    }
};

AppServer::AppServer(AppServerHandler handler, const QSslConfiguration &tls, int maxConnections)
    : m_handler(std::move(handler))
    , m_tls(tls)
    , m_maxConnections(std::max(1, maxConnections))
{
    m_server.accepted = [this](qintptr descriptor) { accept(descriptor); };
    QObject::connect(&m_server, &QTcpServer::acceptError, &m_server,
                     [this](QAbstractSocket::SocketError error) { retryAccepting(error); });
}

AppServer::~AppServer()
{
    // The connections' handlers use this: silence them before they go.
    const QList<QSslSocket *> sockets = m_server.findChildren<QSslSocket *>();
    for (QSslSocket *socket : sockets) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        delete socket;
    }
}

bool AppServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server.listen(address, port))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

void AppServer::retryAccepting(QAbstractSocket::SocketError error)
{
    // QTcpServer stops accepting after a failed accept(). Out of descriptors (or after any
    // other failure that may last), the waiting connection stays readable, so accepting again
    // at once would only spin; a connection given up by its client concerns that one alone.
    if (m_log)
        m_log(QStringLiteral("cannot accept a connection: %1").arg(m_server.errorString()));
    if (error == QAbstractSocket::NetworkError)
        m_server.resumeAccepting();
    else
        QTimer::singleShot(AcceptRetryMs, &m_server, [this] { m_server.resumeAccepting(); });
}

void AppServer::ended()
{
    --m_connections;
    // A descriptor has come free.
    m_server.resumeAccepting();
}

void AppServer::accept(qintptr descriptor)
{
    auto *socket = new QSslSocket(&m_server);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_connections >= m_maxConnections) {
        socket->abort();
        delete socket;
        return;
    }
    ++m_connections;
    QObject::connect(socket, &QObject::destroyed, &m_server, [this] { ended(); });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);

    auto link = std::make_shared<Link>();
    link->socket = socket;
    link->idle = new QTimer(socket);
    link->idle->setSingleShot(true);
    link->idle->setInterval(IdleTimeoutMs);
    QObject::connect(link->idle, &QTimer::timeout, socket, &QSslSocket::abort);
    // Qt reads no further ahead than one message: the rest waits in the system, which makes
    // the client wait in turn.
    socket->setReadBufferSize(HeaderBytes + MaxMessageBytes);
    auto next = [this, link] { serve(link); };
    QObject::connect(socket, &QSslSocket::encrypted, socket, next);
    QObject::connect(socket, &QIODevice::readyRead, socket, next);
    QObject::connect(socket, &QIODevice::bytesWritten, socket, next);
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, next);
    socket->setSslConfiguration(m_tls);
    socket->startServerEncryption();
    link->idle->start();
}

void AppServer::serve(const std::shared_ptr<Link> &link)
{
    QSslSocket *socket = link->socket;
    while (!link->waiting && socket->isEncrypted()
           && socket->state() == QAbstractSocket::ConnectedState
           && link->queuedBytes() < MaxQueuedBytes) {
        QJsonObject message;
        const Take take = takeMessage(link->buffer, &message);
        if (take == Take::Incomplete) {
            if (socket->bytesAvailable() == 0)
                return;
            link->buffer += socket->read(HeaderBytes + MaxMessageBytes - link->buffer.size());
            continue;
        }
        link->idle->start();
        if (take == Take::Broken) {
            socket->write(frame(errorMessage(QStringLiteral("not a message of ours"))));
            socket->disconnectFromHost();
            link->buffer.clear();
            return;
        }
        socket->write(frame(m_handler.handle(message, link->peer)));
        m_peakQueuedBytes = std::max(m_peakQueuedBytes, link->queuedBytes());
        if (const qint64 wait = m_handler.waitMs(link->peer); wait > 0) {
            link->waiting = true;
            QTimer::singleShot(wait, socket, [this, link] {
                link->waiting = false;
                serve(link);
            });
        }
    }
}
