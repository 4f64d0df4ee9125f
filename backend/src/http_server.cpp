#include "http_server.h"

#include "router.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>

namespace tavora::backend {

namespace {

HttpRequest translate(const QHttpServerRequest& request)
{
    HttpRequest ours;
    ours.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                 int(request.method())))
                      .toUpper();
    ours.path = request.url().path(QUrl::FullyDecoded);
    ours.query = request.query();
    for (const auto& [name, value] : request.headers()) {
        ours.headers.insert(name.toLower(), value);
    }
    ours.body = request.body();
    return ours;
}

void send(QHttpServerResponder& responder, const HttpResponse& response)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto& [name, value] : response.headers) {
        responder.writeHeader(name, value);
    }
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
}

} // namespace

HttpServer::HttpServer(const Router& router, qint64 maxBodyBytes, QObject* parent)
    : QAbstractHttpServer(parent), m_router(router), m_maxBodyBytes(maxBodyBytes)
{
}

bool HttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Qt 6.4 upgrades a websocket request that is taken here without an answer; whoever takes
    // the socket (the realtime API) checks its path and key.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
        return true;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    if (request.body().size() > m_maxBodyBytes) {
        send(responder, HttpResponse::error(
                            413, QStringLiteral("request_too_large"),
                            QStringLiteral("Request body exceeds %1 bytes").arg(m_maxBodyBytes)));
        return true;
    }
    send(responder, m_router.dispatch(translate(request)));
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    send(responder,
         HttpResponse::error(404, QStringLiteral("not_found"), QStringLiteral("Not found")));
}

} // namespace tavora::backend
