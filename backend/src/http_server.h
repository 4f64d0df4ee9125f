#pragma once

#include "http.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QTimer>

class QTcpSocket;

namespace tavora::backend {

class Router;

struct HttpLimits {
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    // A request must arrive whole within this time of its first byte.
    int requestTimeoutMs = 30000;
    // A connection without a request under way is closed after this long.
    int idleTimeoutMs = 60000;
    // Open connections from one address; more are answered 503 and closed.
    int connectionsPerAddress = 256;
    // A connection's next request waits while more of its answers than this are unsent, or
    // while this many requests wait for their turn; its bytes are not read meanwhile.
    qint64 maxUnsentBytes = 1024 * 1024;
    int maxWaitingRequests = 16;
};

// Turns Qt's requests into ours and writes the router's answers, in order, on each connection.
class HttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    HttpServer(const Router& router, HttpLimits limits, QObject* parent = nullptr);

    // Hides the base's listen: connections go through our server, which watches each request's
    // size and pace before Qt buffers it. Returns the port, 0 on failure.
    quint16 listen(const QHostAddress& address, quint16 port);
    struct Pressure {
        // Connections whose reading is paused because their client does not read its answers.
        int pausedConnections = 0;
        qint64 unsentBytes = 0; // answers written and not yet taken by the network
    };
    Pressure pressure() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    const Router& m_router;
    HttpLimits m_limits;
};

// One client connection. It reads ahead of Qt's parser, which keeps a whole body in memory
// before anyone sees it: a body over the limit or too slow is refused and the connection
// closed before that. It also answers the connection's requests one after another, so a
// handler that waits does not let a later answer overtake it.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, const HttpLimits& limits);

    void take(HttpRequest request, const Router& router);
    // The answer to the request taken first (without its body for a HEAD, its length kept);
    // the next one starts after it.
    void finish(const HttpResponse& response, bool close, bool head);

private:
    enum class Stage { Head, FixedBody, ChunkSize, ChunkData, ChunkEnd, Trailer, Handed, Closed };

    void scan();
    // Consumes what it can of `data` from `offset`; false once the request is refused.
    bool step(const QByteArray& data, qsizetype& offset);
    bool readHead();
    bool readChunkSize();
    void messageDone();
    void refuse(int status, const QString& errorCode, const QString& message);
    void next();
    // Back-pressure: while paused nothing is read from the client (Qt's parser included)
    // until its answers have gone out.
    bool overloaded() const;
    void pause();
    void checkPaused();
    void resume();
    // The idle time-out runs while no request is under way.
    void restartIdle();
    void write(const HttpResponse& response, bool close, bool head = false);
    // Runs `work` once everything written so far has left for the client.
    void whenSent(const std::function<void()>& work);

    QTcpSocket* m_socket;
    HttpLimits m_limits;
    const Router* m_router = nullptr;
    Stage m_stage = Stage::Head;
    QByteArray m_line; // the head, or a chunk-size or trailer line, so far
    qint64 m_remaining = 0;
    qint64 m_bodyBytes = 0;
    QTimer m_deadline;
    QTimer m_linger;
    bool m_busy = false;
    QList<HttpRequest> m_waiting;
    QTimer m_idle;
    QTimer m_pausedCheck;
    qint64 m_pausedSinceMs = 0;
    qint64 m_unsentWhenPaused = 0;
    bool m_paused = false;

public:
    bool isPaused() const { return m_paused; }
    qint64 unsentBytes() const;
};

} // namespace tavora::backend
