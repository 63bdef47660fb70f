/*
 * Turns a text into a salted hash string and later checks a text against such a string. SecretHash
 * draws a salt, passes it with the text to Derive and joins scheme, rounds, salt and hash with
 * '$'. Split takes that form apart, and both IsSecretHash and SecretMatches follow its verdict.
 * The round count travels inside the string, so a hash made with another count can still be
 * checked.
 */
#include "base/SecretHash.h"

#include <QByteArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
// Enough to make guessing from a copied settings file slow, little enough that the service
// prompt, which checks up to nine of them, answers at once.
constexpr int kRounds = 20000;
constexpr int kSaltBytes = 16;
// A stored count above this is refused by Split, so a damaged value cannot keep the caller
// deriving for minutes.
constexpr int kMaxRounds = 1000000;

// PBKDF2-HMAC-SHA-256 of one 32-byte block.
QByteArray Derive(const QByteArray &secret, const QByteArray &salt, int rounds)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, secret);
    // The four bytes are the big-endian block index 1 that PBKDF2 appends to the salt for its
    // first block.
    mac.addData(salt + QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < rounds; ++i) {
        // reset() keeps the key, so each round hashes just the previous result.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differences over the full length instead of leaving at the first, so the time
    // does not depend on where two values differ.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The parts of a stored hash; false when it is not one.
bool Split(const QString &stored, int &rounds, QByteArray &salt, QByteArray &hash)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    rounds = parts[1].toInt(&ok);
    if (!ok || rounds < 1 || rounds > kMaxRounds)
        return false;
    salt = QByteArray::fromHex(parts[2].toLatin1());
    hash = QByteArray::fromHex(parts[3].toLatin1());
    return !salt.isEmpty() && hash.size() == 32;
}

} // namespace

QString SecretHash(const QString &text)
{
    QByteArray salt(kSaltBytes, '\0');
    for (qsizetype i = 0; i < salt.size(); ++i)
        salt[i] = char(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = Derive(text.toUtf8(), salt, kRounds);
    return kScheme + QLatin1Char('$') + QString::number(kRounds) + QLatin1Char('$') +
           QString::fromLatin1(salt.toHex()) + QLatin1Char('$') + QString::fromLatin1(hash.toHex());
}

bool IsSecretHash(const QString &stored)
{
    int rounds = 0;
    QByteArray salt, hash;
    return Split(stored, rounds, salt, hash);
}

bool SecretMatches(const QString &stored, const QString &text)
{
    if (stored.isEmpty() || text.isEmpty())
        return false;
    int rounds = 0;
    QByteArray salt, hash;
    if (!Split(stored, rounds, salt, hash))
        return SameBytes(stored.toUtf8(), text.toUtf8());
    return SameBytes(Derive(text.toUtf8(), salt, rounds), hash);
}
