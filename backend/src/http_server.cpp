#include "http_server.h"

#include "router.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <coroutine>
#include <iterator>
#include <optional>
#include <sys/socket.h>

namespace tavora::backend {

namespace {

// Longer heads than this are refused; Qt's parser would stop at 80 KiB anyway.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxLineBytes = 1024;
// After a refusal the rest of the request is read and dropped for a while, so that the client
// gets to read the answer instead of a reset.
constexpr int kLingerMs = 2000;
// While reading is paused, how often the unsent answers are looked at.
constexpr int kPausedCheckMs = 20;
// Read ahead while paused: the socket stops taking bytes from the network beyond this.
constexpr qint64 kPausedReadBuffer = 64 * 1024;

HttpRequest translate(const QHttpServerRequest& request)
{
    HttpRequest ours;
    ours.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                 int(request.method())))
                      .toUpper();
    ours.path = request.url().path(QUrl::FullyDecoded);
    ours.query = request.query();
    for (const auto& [name, value] : request.headers()) {
        // A header sent several times means its values joined by commas (Prefer is, often).
        QByteArray& joined = ours.headers[name.toLower()];
        joined = joined.isEmpty() ? value : joined + ", " + value;
    }
    ours.body = request.body();
    ours.remoteAddress = request.remoteAddress();
    return ours;
}

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 300:
        return "Multiple Choices";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

bool hasToken(const QByteArray& list, QByteArrayView token)
{
    for (const QByteArray& item : list.split(',')) {
        if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The end of the head (after its empty line) in `head`, looking from `from`; -1 when not yet.
qsizetype headEnd(const QByteArray& head, qsizetype from)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < head.size(); ++i) {
        if (head[i] != '\n') {
            continue;
        }
        if (i + 1 < head.size() && head[i + 1] == '\n') {
            return i + 2;
        }
        if (i + 2 < head.size() && head[i + 1] == '\r' && head[i + 2] == '\n') {
            return i + 3;
        }
    }
    return -1;
}

// A coroutine nobody waits for: it starts at once and frees itself when done.
struct Detached {
    struct promise_type {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // The router turns every failure into an answer; nothing else can throw here.
        void unhandled_exception() noexcept {}
    };
};

// Keeps the task alive until it is done; the connection may be gone by then.
Detached respond(QPointer<HttpConnection> connection, QCoro::Task<HttpResponse> task, bool close,
                 bool head)
{
    HttpResponse response = co_await task;
    if (connection) {
        connection->finish(response, close, head);
    }
}

// Hands each accepted socket to its HttpConnection before Qt's server sees it, so that the
// connection reads every byte of a request first.
class WatchedTcpServer : public QTcpServer {
public:
    WatchedTcpServer(const HttpLimits& limits, QObject* parent)
        : QTcpServer(parent), m_limits(limits)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Counted while open, websockets included. Qt's server drops every connection of a
        // socket it hands to a websocket, so the sockets are looked at rather than told of.
        const QString address = socket->peerAddress().toString();
        if (m_openByAddress.size() > kSweepAddresses) {
            for (auto it = m_openByAddress.begin(); it != m_openByAddress.end();) {
                it = dropClosed(*it) == 0 ? m_openByAddress.erase(it) : std::next(it);
            }
        }
        QList<QPointer<QTcpSocket>>& open = m_openByAddress[address];
        if (dropClosed(open) >= m_limits.connectionsPerAddress) {
            socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                          "Content-Length: 62\r\nConnection: close\r\n\r\n"
                          "{\"code\":503,\"msg\":\"Too many connections from this address\"}");
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            return;
        }
        open.append(socket);
        // Each answer goes out in one write; without this, an answer on a kept-alive connection
        // waits for the acknowledgement that the client delays by tens of milliseconds.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        new HttpConnection(socket, m_limits);
        addPendingConnection(socket);
    }

private:
    static constexpr qsizetype kSweepAddresses = 4096;

    // Forgets the sockets that have gone or closed; the count of those still open.
    static qsizetype dropClosed(QList<QPointer<QTcpSocket>>& sockets)
    {
        sockets.removeIf([](const QPointer<QTcpSocket>& socket) {
            return !socket || socket->state() == QAbstractSocket::UnconnectedState;
        });
        return sockets.size();
    }

    HttpLimits m_limits;
    QHash<QString, QList<QPointer<QTcpSocket>>> m_openByAddress;
};

} // namespace

HttpServer::HttpServer(const Router& router, HttpLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), m_router(router), m_limits(limits)
{
}

HttpServer::Pressure HttpServer::pressure() const
{
    Pressure pressure;
    for (const QTcpServer* server : servers()) {
        for (const HttpConnection* connection : server->findChildren<HttpConnection*>()) {
            pressure.pausedConnections += connection->isPaused() ? 1 : 0;
            pressure.unsentBytes += connection->unsentBytes();
        }
    }
    return pressure;
}

quint16 HttpServer::listen(const QHostAddress& address, quint16 port)
{
    auto* server = new WatchedTcpServer(m_limits, this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

bool HttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Qt 6.4 upgrades a websocket request that is taken here without an answer; whoever takes
    // the socket (the realtime API) checks its path and key. Only a GET without a body gets
    // here with the header (HttpConnection refuses the others).
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
        request.method() == QHttpServerRequest::Method::Get) {
        return true;
    }
    auto* connection = socket->findChild<HttpConnection*>(QString(), Qt::FindDirectChildrenOnly);
    if (connection == nullptr) {
        connection = new HttpConnection(socket, m_limits);
    }
    connection->take(translate(request), m_router);
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    handleRequest(request, socket);
}

HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits)
    : QObject(socket), m_socket(socket), m_limits(limits)
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(m_limits.requestTimeoutMs);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        refuse(408, QStringLiteral("request_timeout"),
               QStringLiteral("The request did not arrive in %1 seconds")
                   .arg(m_limits.requestTimeoutMs / 1000.0));
    });
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, m_socket, &QTcpSocket::abort);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::scan);
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_limits.idleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_stage == Stage::Head && m_line.isEmpty() && !m_busy && m_waiting.isEmpty()) {
            if (m_paused || m_socket->bytesToWrite() > 0 || m_socket->bytesAvailable() > 0) {
                // Answers still on their way out or bytes not yet read: not idle, only slow
                // (the request time-out judges a client that stopped reading).
                m_idle.start();
                return;
            }
            m_stage = Stage::Closed;
            m_socket->disconnectFromHost();
        }
    });
    m_idle.start();
    m_pausedCheck.setInterval(kPausedCheckMs);
    connect(&m_pausedCheck, &QTimer::timeout, this, &HttpConnection::checkPaused);
}

qint64 HttpConnection::unsentBytes() const
{
    return m_socket->bytesToWrite();
}

bool HttpConnection::overloaded() const
{
    return m_socket->bytesToWrite() > m_limits.maxUnsentBytes ||
           m_waiting.size() >= m_limits.maxWaitingRequests;
}

void HttpConnection::pause()
{
    if (m_paused || m_stage == Stage::Closed) {
        return;
    }
    m_paused = true;
    m_pausedSinceMs = QDateTime::currentMSecsSinceEpoch();
    m_unsentWhenPaused = m_socket->bytesToWrite();
    // Qt's parser reads on readyRead like we do; with the socket's signals held back and its
    // buffer small, the client's further bytes stay in the network.
    m_socket->setReadBufferSize(kPausedReadBuffer);
    m_socket->blockSignals(true);
    m_pausedCheck.start();
}

void HttpConnection::checkPaused()
{
    // The signals are held back, so writing is driven from here.
    m_socket->flush();
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        resume();
        return;
    }
    const qint64 unsent = m_socket->bytesToWrite();
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (unsent < m_unsentWhenPaused) {
        // Still reading, only slowly.
        m_unsentWhenPaused = unsent;
        m_pausedSinceMs = nowMs;
    }
    if (!overloaded()) {
        resume();
        next();
        return;
    }
    if (unsent <= m_limits.maxUnsentBytes) {
        // The client reads again but many requests wait: answer them before reading more.
        m_pausedSinceMs = nowMs;
        m_unsentWhenPaused = unsent;
        next();
        return;
    }
    if (nowMs - m_pausedSinceMs > m_limits.requestTimeoutMs) {
        // A client that reads nothing for so long is not coming back for its answers.
        resume();
        m_stage = Stage::Closed;
        m_waiting.clear();
        m_socket->abort();
    }
}

void HttpConnection::resume()
{
    if (!m_paused) {
        return;
    }
    m_paused = false;
    m_pausedCheck.stop();
    m_socket->blockSignals(false);
    m_socket->setReadBufferSize(0);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // Told late: the signal was held back when it happened.
        emit m_socket->disconnected();
        return;
    }
    if (m_socket->bytesAvailable() > 0) {
        // What arrived meanwhile waits in the socket; let both readers at it.
        QMetaObject::invokeMethod(
            m_socket, [socket = m_socket] { emit socket->readyRead(); }, Qt::QueuedConnection);
    }
}

void HttpConnection::restartIdle()
{
    if (m_stage == Stage::Head && m_line.isEmpty() && !m_busy && m_waiting.isEmpty()) {
        m_idle.start();
    }
}

void HttpConnection::scan()
{
    if (m_stage == Stage::Handed || m_stage == Stage::Closed || !m_socket->isOpen()) {
        return;
    }
    // Peeking leaves the bytes to Qt's parser, which reads all of them right after us.
    const QByteArray data = m_socket->peek(m_socket->bytesAvailable());
    qsizetype offset = 0;
    while (offset < data.size() && m_stage != Stage::Handed) {
        if (!step(data, offset)) {
            return;
        }
    }
}

bool HttpConnection::step(const QByteArray& data, qsizetype& offset)
{
    const auto takeBody = [&] {
        const qint64 taken = std::min<qint64>(m_remaining, data.size() - offset);
        offset += taken;
        m_remaining -= taken;
    };
    // Appends up to the end of the line; true once the line is whole.
    const auto takeLine = [&] {
        const qsizetype end = data.indexOf('\n', offset);
        const qsizetype stop = end < 0 ? data.size() : end + 1;
        m_line.append(data.constData() + offset, stop - offset);
        offset = stop;
        return end >= 0;
    };
    switch (m_stage) {
    case Stage::Head: {
        if (m_line.isEmpty()) {
            // Blank lines between requests are allowed and start nothing.
            while (offset < data.size() && (data[offset] == '\r' || data[offset] == '\n')) {
                ++offset;
            }
            if (offset == data.size()) {
                return true;
            }
            m_idle.stop();
            m_deadline.start();
        }
        const qsizetype before = m_line.size();
        m_line.append(data.constData() + offset, data.size() - offset);
        const qsizetype end = headEnd(m_line, before - 2);
        if (end < 0) {
            offset = data.size();
            if (m_line.size() > kMaxHeadBytes) {
                refuse(431, QStringLiteral("request_header_fields_too_large"),
                       QStringLiteral("Request head exceeds %1 bytes").arg(kMaxHeadBytes));
                return false;
            }
            return true;
        }
        offset += end - before;
        m_line.truncate(end);
        return readHead();
    }
    case Stage::FixedBody:
        takeBody();
        if (m_remaining == 0) {
            messageDone();
        }
        return true;
    case Stage::ChunkSize:
        if (!takeLine()) {
            break;
        }
        return readChunkSize();
    case Stage::ChunkData:
        takeBody();
        if (m_remaining == 0) {
            m_stage = Stage::ChunkEnd;
        }
        return true;
    case Stage::ChunkEnd:
        if (takeLine()) {
            m_line.clear();
            m_stage = Stage::ChunkSize;
        }
        break;
    case Stage::Trailer:
        if (!takeLine()) {
            break;
        }
        if (!m_line.trimmed().isEmpty()) {
            // Qt's parser stops at trailer fields without a word; better a clear answer.
            refuse(400, QStringLiteral("bad_request"),
                   QStringLiteral("Trailer fields are not accepted"));
            return false;
        }
        messageDone();
        return true;
    case Stage::Handed:
    case Stage::Closed:
        offset = data.size();
        return true;
    }
    if (m_line.size() > kMaxLineBytes) {
        refuse(400, QStringLiteral("bad_request"), QStringLiteral("Malformed chunked body"));
        return false;
    }
    return true;
}

bool HttpConnection::readHead()
{
    const QList<QByteArray> lines = m_line.split('\n');
    m_line.clear();
    std::optional<qint64> length;
    QByteArray transferEncoding;
    QByteArray connection;
    bool upgrade = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            continue;
        }
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = !value.isEmpty();
            for (const char c : value) {
                ok = ok && c >= '0' && c <= '9';
            }
            const qint64 parsed = ok && value.size() <= 18 ? value.toLongLong() : -1;
            if (parsed < 0 || (length && *length != parsed)) {
                refuse(400, QStringLiteral("bad_request"),
                       QStringLiteral("Malformed Content-Length"));
                return false;
            }
            length = parsed;
        } else if (name == "transfer-encoding") {
            transferEncoding += (transferEncoding.isEmpty() ? "" : ",") + value;
        } else if (name == "connection") {
            connection += (connection.isEmpty() ? "" : ",") + value;
        } else if (name == "upgrade") {
            upgrade = !value.isEmpty();
        }
    }
    const bool hasBody = length.value_or(0) > 0 || !transferEncoding.isEmpty();
    const bool isGet = lines.first().startsWith("GET ");
    if (upgrade && hasToken(connection, "upgrade")) {
        if (isGet && !hasBody) {
            // The websocket takes the socket over from here.
            m_deadline.stop();
            m_idle.stop();
            m_stage = Stage::Handed;
            return true;
        }
        // Anything else would pass Qt's parser unwatched, body and all.
        if (length.value_or(0) > m_limits.maxBodyBytes) {
            refuse(413, QStringLiteral("request_too_large"),
                   QStringLiteral("Request body exceeds %1 bytes").arg(m_limits.maxBodyBytes));
        } else {
            refuse(400, QStringLiteral("bad_request"),
                   QStringLiteral("Only a GET without a body may ask for an upgrade"));
        }
        return false;
    }
    if (!transferEncoding.isEmpty()) {
        const QList<QByteArray> codings = transferEncoding.split(',');
        if (length || codings.last().trimmed().toLower() != "chunked") {
            refuse(400, QStringLiteral("bad_request"),
                   QStringLiteral("Only a chunked Transfer-Encoding without Content-Length is "
                                  "accepted"));
            return false;
        }
        m_bodyBytes = 0;
        m_stage = Stage::ChunkSize;
        return true;
    }
    if (length.value_or(0) > m_limits.maxBodyBytes) {
        refuse(413, QStringLiteral("request_too_large"),
               QStringLiteral("Request body exceeds %1 bytes").arg(m_limits.maxBodyBytes));
        return false;
    }
    m_remaining = length.value_or(0);
    if (m_remaining == 0) {
        messageDone();
    } else {
        m_stage = Stage::FixedBody;
    }
    return true;
}

bool HttpConnection::readChunkSize()
{
    QByteArray digits = m_line.trimmed();
    m_line.clear();
    const qsizetype extension = digits.indexOf(';');
    if (extension >= 0) {
        digits.truncate(extension);
        digits = digits.trimmed();
    }
    bool ok = !digits.isEmpty() && digits.size() <= 15;
    const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
    if (!ok || size < 0) {
        refuse(400, QStringLiteral("bad_request"), QStringLiteral("Malformed chunked body"));
        return false;
    }
    m_bodyBytes += size;
    if (m_bodyBytes > m_limits.maxBodyBytes) {
        refuse(413, QStringLiteral("request_too_large"),
               QStringLiteral("Request body exceeds %1 bytes").arg(m_limits.maxBodyBytes));
        return false;
    }
    m_remaining = size;
    m_stage = size == 0 ? Stage::Trailer : Stage::ChunkData;
    return true;
}

void HttpConnection::messageDone()
{
    m_deadline.stop();
    m_idle.stop();
    m_stage = Stage::Head;
    m_line.clear();
    m_bodyBytes = 0;
}

void HttpConnection::refuse(int status, const QString& errorCode, const QString& message)
{
    m_deadline.stop();
    m_idle.stop();
    const bool answerPending = m_busy;
    m_stage = Stage::Closed;
    m_waiting.clear();
    // Qt's parser gets nothing more; what is left of the request is read and dropped.
    QObject::disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    if (m_socket->isTransactionStarted()) {
        m_socket->commitTransaction();
    }
    m_socket->readAll();
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_socket->readAll(); });
    if (answerPending) {
        // An earlier request still waits for its answer; this one cannot overtake it.
        m_socket->abort();
        return;
    }
    write(HttpResponse::error(status, errorCode, message), true);
}

void HttpConnection::take(HttpRequest request, const Router& router)
{
    if (m_stage == Stage::Closed) {
        return;
    }
    m_router = &router;
    m_waiting.append(std::move(request));
    m_idle.stop();
    next();
    if (overloaded()) {
        pause();
    }
}

void HttpConnection::next()
{
    if (m_busy || m_stage == Stage::Closed) {
        return;
    }
    if (m_socket->bytesToWrite() > m_limits.maxUnsentBytes) {
        // The client is not reading its answers: the next one waits, and so does reading.
        pause();
        return;
    }
    if (m_waiting.isEmpty()) {
        restartIdle();
        return;
    }
    m_busy = true;
    HttpRequest request = m_waiting.takeFirst();
    const bool close = hasToken(request.header("connection"), "close");
    const bool head = request.method == "HEAD";
    respond(this, m_router->dispatchAsync(std::move(request)), close, head);
}

void HttpConnection::finish(const HttpResponse& response, bool close, bool head)
{
    m_busy = false;
    if (m_stage != Stage::Closed) {
        write(response, close, head);
        next();
    }
}

void HttpConnection::write(const HttpResponse& response, bool close, bool head)
{
    QByteArray out;
    out.reserve(256 + response.body.size());
    out +=
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (close) {
        out += "Connection: close\r\n";
    }
    out += "\r\n";
    if (!head) {
        out += response.body;
    }
    m_socket->write(out);
    if (response.afterSent) {
        whenSent(response.afterSent);
    }
    if (!close) {
        return;
    }
    m_stage = Stage::Closed;
    // Only our side is closed at first, so that the client still reads the answer while it
    // is sending; the socket goes when the client closes or the linger time is over.
    const auto closeOurSide = [this] {
        if (m_socket->bytesToWrite() == 0 && m_socket->socketDescriptor() >= 0) {
            ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        }
    };
    connect(m_socket, &QTcpSocket::bytesWritten, this, closeOurSide);
    m_socket->flush();
    closeOurSide();
    m_linger.start(kLingerMs);
}

void HttpConnection::whenSent(const std::function<void()>& work)
{
    m_socket->flush();
    if (m_socket->bytesToWrite() == 0) {
        work();
        return;
    }
    auto* watch = new QObject(this);
    connect(m_socket, &QTcpSocket::bytesWritten, watch, [this, watch, work] {
        if (m_socket->bytesToWrite() == 0) {
            delete watch;
            work();
        }
    });
    // A client that never reads its answer does not hold the work back for ever.
    connect(m_socket, &QTcpSocket::disconnected, watch, [watch, work] {
        delete watch;
        work();
    });
}

} // namespace tavora::backend
