#pragma once

#include <QAbstractHttpServer>

namespace tavora::backend {

class Router;

// Turns Qt's requests into ours, enforces the body limit and writes the router's answer.
class HttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    HttpServer(const Router& router, qint64 maxBodyBytes, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    const Router& m_router;
    qint64 m_maxBodyBytes;
};

} // namespace tavora::backend
