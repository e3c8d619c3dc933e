#pragma once

#include "core/login/appserverhandler.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QTcpServer>

#include <functional>

// The application server on the network: accepts connections, speaks TLS on each and answers
// every message with the handler. Runs on the event loop of the thread that creates it. A
// connection that sends something that is not a message of ours, or stays idle too long, is
// closed.
//
// No client can make it hold much: it takes at most maxConnections connections at a time
// (further ones are closed at once), and it stops reading a connection's calls while that
// connection has MaxQueuedBytes or more of its answers unsent, or has to wait after refused
// logins. When the system has no descriptor left for a new connection, it stops accepting
// and tries again after AcceptRetryMs or as soon as a connection ends.
class AppServer
{
public:
    static constexpr int IdleTimeoutMs = 30000;
    static constexpr int DefaultMaxConnections = 64;
    static constexpr qint64 MaxQueuedBytes = 256 * 1024;
    static constexpr int AcceptRetryMs = 1000;

    // tls holds the server's certificate and private key.
    AppServer(AppServerHandler handler, const QSslConfiguration &tls,
              int maxConnections = DefaultMaxConnections);
    ~AppServer();

    AppServer(const AppServer &) = delete;
    AppServer &operator=(const AppServer &) = delete;

    // Port 0 takes any free port; port() tells which.
    bool listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    quint16 port() const { return m_server.serverPort(); }

    int connectionCount() const { return m_connections; }
    // The most one connection has held at any time: calls read but not yet answered and
    // answers not yet sent.
    qint64 peakQueuedBytes() const { return m_peakQueuedBytes; }

    // Receives a line when something goes wrong with accepting connections.
    void setLog(std::function<void(const QString &)> log) { m_log = std::move(log); }

private:
    struct Link;
    class Listener : public QTcpServer
    {
    public:
        std::function<void(qintptr)> accepted;

    protected:
        void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
    };

    void accept(qintptr descriptor);
    void serve(const std::shared_ptr<Link> &link);
    void ended();
    void retryAccepting(QAbstractSocket::SocketError error);

    AppServerHandler m_handler;
    QSslConfiguration m_tls;
    int m_maxConnections;
    int m_connections = 0;
    qint64 m_peakQueuedBytes = 0;
    std::function<void(const QString &)> m_log;
    Listener m_server; // last: its connections, and the handlers that use this, go first
};
