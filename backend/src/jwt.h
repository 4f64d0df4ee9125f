#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace tavora::backend {

// Signs `claims` as a compact HS256 JSON Web Token.
QByteArray signJwt(const QJsonObject& claims, const QByteArray& secret);

struct JwtCheck {
    std::optional<QJsonObject> claims; // set when the token is valid
    QString failure;                   // why it is not, for the error answer
};

// Accepts only HS256 tokens signed with `secret` whose "exp" lies after `now`.
JwtCheck verifyJwt(const QByteArray& token, const QByteArray& secret, const QDateTime& now);

QByteArray base64Url(const QByteArray& data);

// Equal-time comparison, so that a forged signature cannot be found byte by byte.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace tavora::backend
