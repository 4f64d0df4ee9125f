/*
 * Makes and checks tokens of three base64url parts joined by dots: header, claims, and an
 * HMAC-SHA256 over the first two. Signing and checking share one signature helper, so both work on
 * the same form of text. The check goes from shape to algorithm, signature, claims and expiry and
 * stops at the first failure with its reason; the claims are not parsed until the signature has
 * matched.
 */
#include "jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace tavora::backend {

namespace {

constexpr auto kBase64UrlOptions = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray& signingInput, const QByteArray& secret)
{
    return base64Url(
        QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256));
}

std::optional<QJsonObject> decodeObject(const QByteArray& part)
{
    // Without the abort option Qt skips characters outside the alphabet, and a damaged part could
    // still decode to something.
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

} // namespace

QByteArray base64Url(const QByteArray& data)
{
    return data.toBase64(kBase64UrlOptions);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // An HS256 signature is 32 bytes, or 43 characters here, whatever the secret, so leaving early
    // on the length tells nothing about its content.
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // A differing bit stays set to the end, so the loop has no early exit that would show
        // where the values part.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

QByteArray signJwt(const QJsonObject& claims, const QByteArray& secret)
{
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QByteArray signingInput =
        base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
        base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return signingInput + '.' + signature(signingInput, secret);
}

JwtCheck verifyJwt(const QByteArray& token, const QByteArray& secret, const QDateTime& now)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        return {std::nullopt, QStringLiteral("token is malformed")};
    }
    const std::optional<QJsonObject> header = decodeObject(parts[0]);
    if (!header) {
        return {std::nullopt, QStringLiteral("token is malformed")};
    }
    // Only the one algorithm we sign with: "none" or a public-key algorithm must never pass.
    if (header->value(QStringLiteral("alg")).toString() != QStringLiteral("HS256")) {
        return {std::nullopt, QStringLiteral("signing method is not HS256")};
    }
    // Taken from the parts as received: encoding the JSON again could change spacing or key order
    // and so the signature.
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    if (!constantTimeEquals(signature(signingInput, secret), parts[2])) {
        return {std::nullopt, QStringLiteral("signature is invalid")};
    }
    const std::optional<QJsonObject> claims = decodeObject(parts[1]);
    if (!claims) {
        return {std::nullopt, QStringLiteral("token is malformed")};
    }
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    // Also refuses an "exp" that is missing or is a string.
    if (!exp.isDouble()) {
        return {std::nullopt, QStringLiteral("token has no expiry")};
    }
    if (qint64(exp.toDouble()) <= now.toSecsSinceEpoch()) {
        return {std::nullopt, QStringLiteral("token is expired")};
    }
    return {claims, {}};
}

} // namespace tavora::backend
