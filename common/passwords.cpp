/*
 * Turns operator passwords into libsodium password-hash strings and checks typed passwords against
 * them, where an empty stored value stands for no password; both calls initialise libsodium before
 * touching it.
 */
#include "common/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace Passwords {

namespace {
void initialise()
{
    // The function-local static calls sodium_init once per process; a failed start is kept, so
    // every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}
}

QString hash(const QString &password)
{
    if (password.isEmpty())
        return QString();
    initialise();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("password hashing failed");
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (typed.isEmpty())
        return false;
    initialise();
    const QByteArray hashed = stored.toLatin1();
    // A hash from hash() is shorter than crypto_pwhash_STRBYTES, since the buffer also holds its
    // closing zero, so a longer stored value is refused before libsodium reads it.
    if (hashed.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashed.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace Passwords
