#pragma once
#include <QString>

// Operator passwords are kept as salted hashes (libsodium crypto_pwhash_str,
// Argon2id); they are compared here in code, never in SQL. An empty stored
// value means that no password is set: then only an empty password matches.
namespace Passwords {

// The stored form of a password: empty for an empty password, else the hash
// string. Throws std::runtime_error when hashing fails (out of memory).
QString hash(const QString &password);

// True when the typed password matches the stored value. A stored value that
// is neither empty nor a hash never matches.
bool verify(const QString &stored, const QString &typed);

// True when the stored value means "no password set".
inline bool isUnset(const QString &stored) { return stored.isEmpty(); }

} // namespace Passwords
