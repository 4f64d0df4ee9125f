/*
 * Turns raw request parts into values for handlers and builds the answers they give back. A
 * missing query value or token comes back empty, while a malformed body is thrown as a 400
 * HttpError. Its response() feeds the same error() and json() builders that can be called
 * directly. Content-Length is left out here because the connection adds it when writing.
 */
#include "http.h"

#include <QJsonDocument>

namespace tavora::backend {

QString HttpRequest::queryValue(const QString& name) const
{
    // A repeated name yields its first value, and "+" stays a plus sign.
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

QByteArray HttpRequest::bearerToken() const
{
    const QByteArray value = header("authorization").trimmed();
    constexpr QByteArrayView kPrefix("bearer ");
    // The size test keeps first(7) in range: "Bearer " is trimmed to 6 bytes and yields no token.
    if (value.size() <= kPrefix.size() ||
        value.first(kPrefix.size()).toLower() != kPrefix.toByteArray()) {
        return {};
    }
    return value.mid(kPrefix.size()).trimmed();
}

QJsonObject HttpRequest::jsonBody() const
{
    if (body.trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw HttpError(400, QStringLiteral("bad_json"),
                        QStringLiteral("Could not parse request body as JSON: ") +
                            error.errorString());
    }
    // Valid JSON such as [1,2] parses without error and is refused here.
    if (!document.isObject()) {
        throw HttpError(400, QStringLiteral("bad_json"),
                        QStringLiteral("Request body must be a JSON object"));
    }
    return document.object();
}

HttpResponse HttpResponse::json(int status, const QJsonObject& object)
{
    return {status,
            {{"Content-Type", "application/json; charset=utf-8"}},
            QJsonDocument(object).toJson(QJsonDocument::Compact)};
}

HttpResponse HttpResponse::noContent()
{
    return {204, {}, {}};
}

HttpResponse HttpResponse::redirect(const QString& location)
{
    // 303 makes the browser fetch the location with GET, even after a POST.
    return {303, {{"Location", location.toUtf8()}, {"Cache-Control", "no-store"}}, {}};
}

HttpResponse HttpResponse::html(int status, const QString& page)
{
    return {status,
            {{"Content-Type", "text/html; charset=utf-8"},
             {"Cache-Control", "no-store"},
             {"X-Frame-Options", "DENY"}},
            page.toUtf8()};
}

HttpResponse HttpResponse::error(int status, const QString& errorCode, const QString& message)
{
    return json(status, {{QStringLiteral("code"), status},
                         {QStringLiteral("error_code"), errorCode},
                         {QStringLiteral("msg"), message},
                         {QStringLiteral("error"), errorCode},
                         {QStringLiteral("error_description"), message}});
}

// The message is kept as UTF-8 in what(), from which message() restores it.
HttpError::HttpError(int status, QString errorCode, const QString& message, QString details,
                     QString hint)
    : std::runtime_error(message.toStdString()), m_status(status),
      m_errorCode(std::move(errorCode)), m_details(std::move(details)), m_hint(std::move(hint))
{
}

HttpResponse HttpError::response() const
{
    // Details and hint are dropped here; another ErrorShape can read them through their getters.
    return HttpResponse::error(m_status, m_errorCode, message());
}

} // namespace tavora::backend
