// Secrets the program only has to check (the service password and the code words of the
// service prompt) are kept as salted hashes: "pbkdf2-sha256$<rounds>$<salt>$<hash>", the salt
// and the hash in hex, PBKDF2 with HMAC-SHA-256. A settings file never holds them in the clear.
#pragma once

#include <QString>

// A new hash of the text under a fresh random salt.
QString SecretHash(const QString &text);
// True when the stored value has the hash form (anything else is an older clear value).
bool IsSecretHash(const QString &stored);
// True when the text is the secret: checked against the hash, or compared exactly with an older
// clear value. An empty stored value or an empty text never matches.
bool SecretMatches(const QString &stored, const QString &text);
