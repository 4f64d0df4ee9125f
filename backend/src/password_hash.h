#pragma once

#include <QString>

namespace tavora::backend {

constexpr int kDefaultPasswordIterations = 120000;

// PBKDF2-HMAC-SHA256 with a random salt, stored as "pbkdf2-sha256$iterations$salt$hash".
QString hashPassword(const QString& password, int iterations = kDefaultPasswordIterations);

// Uses the iteration count stored with the hash; false for any malformed hash.
bool verifyPassword(const QString& password, const QString& stored);

} // namespace tavora::backend
