#pragma once

#include <QByteArray>
#include <QString>

namespace tavora::backend {

// The development secret in `dataDir`, made with owner-only permissions on first use.
QByteArray loadOrCreateSecret(const QString& dataDir);

// `bytes` random bytes from the system's generator, base64url encoded.
QByteArray randomToken(int bytes = 32);

// Hex SHA-256, the form in which one-time tokens are stored.
QString tokenDigest(const QByteArray& token);

} // namespace tavora::backend
