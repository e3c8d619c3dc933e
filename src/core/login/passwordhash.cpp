/*
 * Hashes and checks operator passwords in the form scheme$iterations$salt$hash, using OpenSSL's
 * PBKDF2-HMAC-SHA256 with a random 16-byte salt. hash writes today's iteration count into each
 * string; verify reads the count back through iterationsOf, recomputes with the stored salt and
 * compares; needsRehash compares the stored count with today's so that the login can upgrade older
 * entries.
 */
#include "core/login/passwordhash.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace {

const QString Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;

} // namespace

namespace PasswordHash {

QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // 32 bytes, the size of one SHA-256 output block and the length verify expects.
    QByteArray derived(32, '\0');
    const int done = PKCS5_PBKDF2_HMAC(
        password.constData(), int(password.size()),
        reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
        EVP_sha256(), int(derived.size()), reinterpret_cast<unsigned char *>(derived.data()));
    // On failure the result is empty, which never equals the 32-byte stored hash in verify.
    return done == 1 ? derived : QByteArray();
}

} // namespace PasswordHash

namespace {

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    // Every byte is visited without stopping at the first difference, so the time taken does not
    // depend on where the hashes differ.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

namespace PasswordHash {

QString hash(const QString &password)
{
    // An empty password stays the empty text, so "no password" is never hidden inside a hash.
    if (password.isEmpty())
        return QString();
    QByteArray salt(SaltBytes, '\0');
    // 16 salt bytes filled as 4 quint32 words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          SaltBytes / int(sizeof(quint32)));
    const QByteArray derived = pbkdf2Sha256(password.toUtf8(), salt, Iterations);
    return QStringList{Scheme, QString::number(Iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derived.toBase64())}
        .join(u'$');
}

bool isHash(const QString &stored)
{
    return stored.startsWith(Scheme + u'$');
}

int iterationsOf(const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != Scheme)
        return 0;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A count beyond the bound would let whoever can write op_detail stall every login.
    return ok && iterations >= 1 && iterations <= MaxIterations ? iterations : 0;
}

bool needsRehash(const QString &stored)
{
    // A scrambled password gives 0 here and so is rehashed, while the empty text is not.
    return !stored.isEmpty() && iterationsOf(stored) < Iterations;
}

bool verify(const QString &password, const QString &stored)
{
    const int iterations = iterationsOf(stored);
    if (iterations == 0)
        return false;
    // iterationsOf already required exactly four parts and the scheme, so indices 2 and 3 exist.
    const QStringList parts = stored.split(u'$');
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    // A stored hash of any other length cannot be a PBKDF2 output of this size and is refused.
    if (expected.size() != 32)
        return false;
    return constantTimeEqual(pbkdf2Sha256(password.toUtf8(), salt, iterations), expected);
}

} // namespace PasswordHash
