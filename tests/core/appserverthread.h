#pragma once

#include "core/login/appserver.h"
#include "core/login/appservertls.h"

#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <stdexcept>

// A certificate and key made once for the whole test program, in a folder of its own.
class TestCertificate
{
public:
    static const TestCertificate &instance()
    {
        // A function-local static is built on the first call, and C++ makes that first
        // construction thread-safe. If the constructor throws, the exception leaves this call and
        // the next call tries again.
        static const TestCertificate made;
        return made;
    }

    QString certificate() const { return AppServerTls::certificatePath(m_dir.path()); }
    QString key() const { return AppServerTls::keyPath(m_dir.path()); }
    const QSslConfiguration &tls() const { return m_tls; }

private:
    TestCertificate()
    {
        QString error;
        // certificate() and key() both derive from m_dir, which exists by the time the constructor
        // body runs.
        if (!AppServerTls::createCertificate(certificate(), key(), &error))
            throw std::runtime_error(error.toStdString());
        m_tls = *AppServerTls::serverConfiguration(certificate(), key(), &error);
    }

    QTemporaryDir m_dir;
    QSslConfiguration m_tls;
};

// The real application server, running on its own thread so that the blocking client of the
// test thread can talk to it. Listens on 127.0.0.1, on a free port.
class AppServerThread
{
public:
    struct Options
    {
        AppServerBackOff backOff;
        // backOff goes to the handler, while maxConnections and tls go to the AppServer itself.
        int maxConnections = AppServer::DefaultMaxConnections;
        QSslConfiguration tls = TestCertificate::instance().tls();
    };

    explicit AppServerThread(const QList<AppServerUser> &users)
        : AppServerThread(users, Options())
    {}

    AppServerThread(const QList<AppServerUser> &users, const Options &options)
    {
        // The thread is started and the context moved onto it before the first run, because run
        // queues work on the event loop of the context's thread.
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        // Capturing by reference is fine here because run blocks until the lambda has returned.
        run([&] {
            m_server = std::make_unique<AppServer>(AppServerHandler(users, options.backOff),
                                                   options.tls, options.maxConnections);
            // Port 0 lets the system choose a free port; m_port keeps it for readers on the test
            // thread.
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->port();
        });
    }

    ~AppServerThread()
    {
        // The server is destroyed on its own thread while that thread's event loop is still
        // running; only then is the loop told to quit.
        run([this] { m_server.reset(); });
        m_context->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }

    // Reads the server's count on the server thread and hands it back through a captured local.
    int connectionCount()
    {
        int count = 0;
        run([&] { count = m_server->connectionCount(); });
        return count;
    }

    qint64 peakQueuedBytes()
    {
        qint64 peak = 0;
        run([&] { peak = m_server->peakQueuedBytes(); });
        return peak;
    }

private:
    template <typename F>
    void run(F &&f)
    {
        // BlockingQueuedConnection makes the caller wait for the lambda. Calling run from m_thread
        // itself would therefore deadlock.
        QMetaObject::invokeMethod(m_context, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    // Created with new and released with deleteLater in the destructor.
    QObject *m_context = nullptr;
    std::unique_ptr<AppServer> m_server;
    quint16 m_port = 0;
};
