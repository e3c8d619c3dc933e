#pragma once

#include "core/login/appserverprotocol.h"

#include <QString>

// Calls the application server, blocking, each call on a new TLS connection. The whole
// exchange, connecting included, ends within the timeout, so a dead server cannot freeze the
// window for longer than that. (A host name, unlike an address, is first looked up by the
// system resolver, which keeps its own time.)
//
// With a pins file, the certificate a host:port shows at first contact is pinned there, and a
// different one later is refused before anything is sent. Without one, the certificate is
// taken on trust for this one call.
class AppServerClient
{
public:
    static constexpr int DefaultTimeoutMs = 5000;

    enum class Failure {
        None,               // answered: the call's count says whether the login was accepted
        Unreachable,        // no connection to host and port
        NoAnswer,           // connected, but no valid answer in time
        CertificateChanged, // the server shows a certificate other than the pinned one
    };

    struct Reply
    {
        Failure failure = Failure::None;
        QString error; // why, when failed: for the log, or to show when the certificate changed
        AppServerProtocol::LoginMeCall call;
        qint64 waitMs = 0;   // refused: the server looks at no further try for this long
        bool checked = true; // refused: false when the password was not looked at

        bool answered() const { return failure == Failure::None; }
    };

    static Reply loginMe(const QString &host, quint16 port, const QString &userName,
                         const QString &scrambledPassword, const QString &computerName,
                         int timeoutMs = DefaultTimeoutMs, const QString &pinsFile = {});
};
