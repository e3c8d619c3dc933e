#pragma once

#include <QString>

// Operator passwords at rest: a salted, slow PBKDF2-HMAC-SHA256 hash that cannot be turned back
// into the password. An empty password is stored as the empty text, so that "no password" stays
// visible to the login, which then asks the operator to set one.
namespace PasswordHash {

// The work factor of new hashes (the current recommendation for PBKDF2-HMAC-SHA256). Each hash
// keeps its own count, so hashes made with an earlier one still verify.
constexpr int Iterations = 600000;
// A stored count above this is refused unverified instead of computed.
constexpr int MaxIterations = 10000000;

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64).
QString hash(const QString &password);
bool isHash(const QString &stored);
bool verify(const QString &password, const QString &stored);
// The stored count of a well-formed hash within the bound, else 0.
int iterationsOf(const QString &stored);
// True for a stored password that should be hashed again at the next successful login: a hash
// weaker than today's, or a password scrambled by an earlier version.
bool needsRehash(const QString &stored);

// PBKDF2-HMAC-SHA256 with one output block (32 bytes).
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations);

} // namespace PasswordHash
