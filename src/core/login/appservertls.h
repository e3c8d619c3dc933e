#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <optional>

// TLS between the program and the application server. The server shows a certificate, given
// to it or made at its first start; the program trusts the certificate a host shows at first
// contact and from then on only that one, by its SHA-256 fingerprint ("pinned"). The pins of a
// home folder are kept in one small file, a line per server: "host:port", a TAB, the
// fingerprint.
namespace AppServerTls {

// Where the server keeps the certificate it made, in its own folder.
QString certificatePath(const QString &dir);
QString keyPath(const QString &dir);

// Makes a self-signed certificate and its private key (readable by the owner only) with the
// openssl program. Nothing is left behind when it fails.
bool createCertificate(const QString &certificateFile, const QString &keyFile, QString *error);

// The server's side, with the certificate and key of these files (PEM).
std::optional<QSslConfiguration> serverConfiguration(const QString &certificateFile,
                                                     const QString &keyFile, QString *error);
// The program's side: asks for the server's certificate and checks it against the pin.
QSslConfiguration clientConfiguration();

// "AB:CD:…", the SHA-256 of the certificate, in 32 pairs of hex digits.
QString fingerprint(const QSslCertificate &certificate);

// The pins file of a home folder.
QString pinsPath(const QString &home);
QString pinKey(const QString &host, quint16 port);
// The fingerprint pinned for key, or nothing.
std::optional<QString> pinned(const QString &pinsFile, const QString &key);
// Adds or replaces the pin of key; the file is written whole, readable by the owner only.
bool pin(const QString &pinsFile, const QString &key, const QString &fingerprint,
         QString *error = nullptr);

} // namespace AppServerTls
