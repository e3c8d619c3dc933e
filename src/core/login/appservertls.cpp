/*
 * Sets up TLS for the application-server connection. It makes a self-signed certificate with the
 * openssl program, builds the server and client QSslConfiguration, and keeps the file of pinned
 * fingerprints. The server runs createCertificate when it needs files, then serverConfiguration on
 * the two files. The program uses clientConfiguration, compares the peer's fingerprint with pinned
 * for pinKey, and records a new one with pin. readPins is the single parser of the pins file,
 * shared by pinned and pin.
 */
#include "core/login/appservertls.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSslKey>
#include <QTemporaryDir>

namespace AppServerTls {

namespace {

// Key generation gets up to a minute; when openssl overruns, it is killed and treated as failed.
constexpr int OpensslTimeoutMs = 60000;
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::optional<QByteArray> readAll(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

// Each line of the pins file as key and fingerprint.
QList<QPair<QString, QString>> readPins(const QString &pinsFile)
{
    // A missing or unreadable file gives no pins, so first contact with a server finds nothing
    // pinned.
    QList<QPair<QString, QString>> pins;
    QFile file(pinsFile);
    if (!file.open(QIODevice::ReadOnly))
        return pins;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(u'\t');
        // tab > 0 skips lines without a tab and lines whose key would be empty. Spaces around the
        // fingerprint are trimmed; those around the key are not.
        if (tab > 0)
            pins.append({line.left(tab), line.mid(tab + 1).trimmed()});
    }
    return pins;
}

} // namespace

QString certificatePath(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("lanx-appserver.crt"));
}

QString keyPath(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("lanx-appserver.key"));
}

bool createCertificate(const QString &certificateFile, const QString &keyFile, QString *error)
{
    // Made in a folder of the owner's only, then moved into place: the key is never readable
    // by others, not even for a moment.
    QTemporaryDir work(QFileInfo(keyFile).absoluteDir().filePath(QStringLiteral(".cert-XXXXXX")));
    // work removes itself and anything still inside when it goes out of scope, so a failed run
    // leaves no stray key behind.
    if (!work.isValid()) {
        *error =
            QStringLiteral("cannot make a folder beside %1: %2").arg(keyFile, work.errorString());
        return false;
    }
    const QString key = work.filePath(QStringLiteral("key.pem"));
    const QString certificate = work.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    // Output and errors are merged so that readAll below can put openssl's own message into error.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key without a passphrase, which serverConfiguration needs. The key is EC
    // on P-256 and the certificate lasts 3650 days.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=lanx-appserver"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), certificate});
    if (!openssl.waitForFinished(OpensslTimeoutMs) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        // kill and the second wait also cover the timeout case, where openssl may still be
        // running.
        openssl.kill();
        openssl.waitForFinished(OpensslTimeoutMs);
        *error = QStringLiteral("cannot make a certificate with openssl: %1")
                     .arg(openssl.error() == QProcess::FailedToStart
                              ? openssl.errorString()
                              : QString::fromLocal8Bit(openssl.readAll()).trimmed());
        return false;
    }
    // The key gets owner-only permission before it is moved into place. If the certificate then
    // cannot be moved, the placed key is removed, so neither file is left without the other.
    if (!QFile::setPermissions(key, OwnerOnly) || !QFile::rename(key, keyFile)) {
        *error = QStringLiteral("cannot write %1").arg(keyFile);
        return false;
    }
    if (!QFile::rename(certificate, certificateFile)) {
        QFile::remove(keyFile);
        *error = QStringLiteral("cannot write %1").arg(certificateFile);
        return false;
    }
    return true;
}

std::optional<QSslConfiguration> serverConfiguration(const QString &certificateFile,
                                                     const QString &keyFile, QString *error)
{
    const std::optional<QByteArray> certificateText = readAll(certificateFile, error);
    if (!certificateText)
        return std::nullopt;
    const std::optional<QByteArray> keyText = readAll(keyFile, error);
    if (!keyText)
        return std::nullopt;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(*certificateText, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("%1 holds no certificate").arg(certificateFile);
        return std::nullopt;
    }
    QSslKey key;
    // EC is tried first, then RSA, so the server accepts either kind of key; the first that parses
    // is used.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        key = QSslKey(*keyText, algorithm, QSsl::Pem);
        if (!key.isNull())
            break;
    }
    if (key.isNull()) {
        *error = QStringLiteral("%1 holds no private key without a passphrase").arg(keyFile);
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // The server asks clients for no certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(key);
    return configuration;
}

QSslConfiguration clientConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // The certificate is self-signed as a rule: it is checked against the pin, not a CA.
    configuration.setPeerVerifyMode(QSslSocket::QueryPeer);
    return configuration;
}

QString fingerprint(const QSslCertificate &certificate)
{
    // The digest is hex with ':' between bytes, converted to upper case, e.g. "AB:CD:…";
    // fromLatin1 suffices because it holds only hex digits and colons.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':')).toUpper();
}

QString pinsPath(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("appserver-fingerprints.txt"));
}

QString pinKey(const QString &host, quint16 port)
{
    // The host is trimmed and lowercased, so " Server " and "server" on port 9000 share the key
    // "server:9000".
    return QStringLiteral("%1:%2").arg(host.trimmed().toLower()).arg(port);
}

std::optional<QString> pinned(const QString &pinsFile, const QString &key)
{
    // If a key occurs on several lines, the first one wins.
    for (const auto &[pinnedKey, print] : readPins(pinsFile)) {
        if (pinnedKey == key)
            return print;
    }
    return std::nullopt;
}

bool pin(const QString &pinsFile, const QString &key, const QString &fingerprint, QString *error)
{
    QByteArray text;
    // All other lines are copied and the key's own line is dropped before the new line is
    // appended. A key is therefore kept once, and a replaced pin moves to the end.
    for (const auto &[pinnedKey, print] : readPins(pinsFile)) {
        if (pinnedKey != key)
            text += (pinnedKey + u'\t' + print + u'\n').toUtf8();
    }
    text += (key + u'\t' + fingerprint + u'\n').toUtf8();
    QSaveFile file(pinsFile);
    // QSaveFile writes to a side file that commit puts in place of the old one, so a failure
    // leaves the previous pins intact. The permission is set before any content is written.
    const bool saved = file.open(QIODevice::WriteOnly) && file.setPermissions(OwnerOnly)
                       && file.write(text) == text.size() && file.commit();
    if (!saved && error)
        *error = QStringLiteral("%1: %2").arg(pinsFile, file.errorString());
    return saved;
}

} // namespace AppServerTls
