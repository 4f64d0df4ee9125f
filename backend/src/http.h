#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <stdexcept>

namespace tavora::backend {

struct HttpRequest {
    QByteArray method; // upper case: "GET", "POST", ...
    QString path;      // decoded, without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHostAddress remoteAddress; // the client's end of the connection

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QString queryValue(const QString& name) const;
    // The bearer token of "Authorization", empty when there is none.
    QByteArray bearerToken() const;
    // The body as a JSON object; throws a 400 error for anything else (an empty body is {}).
    QJsonObject jsonBody() const;
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Runs on the server's thread once the answer has been handed to the network, for work
    // whose duration must not show in the answer's timing.
    std::function<void()> afterSent;

    static HttpResponse json(int status, const QJsonObject& object);
    static HttpResponse noContent();
    static HttpResponse redirect(const QString& location);
    static HttpResponse html(int status, const QString& page);
    // {"code", "error_code", "msg", "error", "error_description"}: both shapes the hosted
    // service has used, so either reading of an error finds its message.
    static HttpResponse error(int status, const QString& errorCode, const QString& message);
};

// Thrown by handlers to answer with a JSON error. Details and hints are for APIs whose errors
// carry them (the table API); null when there are none.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, QString errorCode, const QString& message, QString details = {},
              QString hint = {});
    int status() const { return m_status; }
    const QString& errorCode() const { return m_errorCode; }
    QString message() const { return QString::fromStdString(what()); }
    const QString& details() const { return m_details; }
    const QString& hint() const { return m_hint; }
    // In the accounts API's shape (HttpResponse::error).
    HttpResponse response() const;

private:
    int m_status;
    QString m_errorCode;
    QString m_details;
    QString m_hint;
};

// How the API of a route spells its errors.
using ErrorShape = HttpResponse (*)(const HttpError& error);

} // namespace tavora::backend
