/*
 * Plays a model provider over real HTTP on a loopback port. Tests queue answers, the code under
 * test sends requests to url(), and read() pairs each complete request with the answer at the
 * front of the queue, whatever its path. An answer is written at once or, when held, parked with
 * its socket until release(). Everything runs from Qt signals, so the event loop of the thread
 * that made the object has to turn for requests to be served.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <deque>
#include <gtest/gtest.h>

namespace tavora::backend::test {

// An OpenAI-compatible model server inside the test: it keeps every request and answers each
// with the next canned answer, or keeps the connection waiting.
class StubProvider {
public:
    struct Request {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
        // Parsed anew on each call; a body that is not a JSON object gives an empty object.
        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
        // Everything the messages of a chat request say, one after the other.
        QString prompt() const
        {
            QString text;
            for (const QJsonValue& message : json().value(QStringLiteral("messages")).toArray()) {
                const QJsonValue content = message.toObject().value(QStringLiteral("content"));
                // Content made of parts is appended as compact JSON, so text inside it appears
                // with JSON escapes. Null content, as a message with tool calls may have, adds
                // "[]".
                text +=
                    (content.isString()
                         ? content.toString()
                         : QString::fromUtf8(
                               QJsonDocument(content.toArray()).toJson(QJsonDocument::Compact))) +
                    QLatin1Char('\n');
            }
            return text;
        }
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        bool held = false; // kept until release(), or for ever
    };

    StubProvider()
    {
        // Port 0 asks the system for a free port, so test programs running in parallel do not
        // collide.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { read(socket); });
            }
        });
    }

    // Take the address before close(): a server that no longer listens reports port 0.
    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_server.serverPort());
    }
    // First in, first out, one answer per request. Queue it before its request is complete, or
    // that request gets the fallback 500 instead.
    void answer(Answer next) { m_answers.push_back(std::move(next)); }
    // A chat completion whose message is `content` (a JSON object's text, or anything else).
    static QByteArray completion(const QByteArray& content)
    {
        // The content goes in as a JSON string, so an object's text arrives escaped and the client
        // has to parse it a second time.
        const QJsonObject completion{
            {QStringLiteral("choices"),
             QJsonArray{QJsonObject{
                 {QStringLiteral("message"),
                  QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                              {QStringLiteral("content"), QString::fromUtf8(content)}}}}}}};
        return QJsonDocument(completion).toJson(QJsonDocument::Compact);
    }
    // A chat completion whose assistant message is `message` as it stands (tool calls too).
    void answerMessage(const QJsonObject& message)
    {
        const QJsonObject completion{
            {QStringLiteral("choices"),
             QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
        answer({200, QJsonDocument(completion).toJson(QJsonDocument::Compact)});
    }
    void answerChat(const QByteArray& content, bool held = false)
    {
        answer({200, completion(content), held});
    }
    void answerChat(const QJsonObject& content, bool held = false)
    {
        answerChat(QJsonDocument(content).toJson(QJsonDocument::Compact), held);
    }
    const QList<Request>& requests() const { return m_requests; }
    // Stops new connections only; sockets already accepted, held ones included, stay open.
    void close() { m_server.close(); }
    // Answers the requests held so far.
    void release()
    {
        // The list is emptied before the writing starts, so each held request is answered once and
        // a later release() handles only those that came after.
        for (const auto& [socket, held] : std::exchange(m_held, {})) {
            write(socket, held);
        }
    }

private:
    void read(QTcpSocket* socket)
    {
        // readyRead may bring any piece of a request, so the bytes gather per socket and parsing
        // starts over from the beginning until the request is whole.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        Request request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        request.path = lines.value(0).split(' ').value(1);
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Names are stored in lower case, so look them up that way. Trimming also removes the
            // "\r" left by splitting at "\n".
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The 4 is the blank line's "\r\n\r\n": with headEnd at 100 and a length of 20, the
        // request is whole at 124 bytes. Without a content-length header the length is 0 and the
        // body empty.
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headEnd + 4, length);
        // `buffer` refers into this hash and must not be used after the removal; the body was
        // copied out before.
        m_buffers.remove(socket);
        m_requests.append(request);
        // With nothing queued the request still gets an answer, a 500, so the client sees a
        // failure rather than a wait without end.
        const Answer next = m_answers.empty() ? Answer{500, "{}"} : m_answers.front();
        if (!m_answers.empty()) {
            m_answers.pop_front();
        }
        if (next.held) {
            m_held.append({socket, next});
            return;
        }
        write(socket, next);
    }

    void write(QTcpSocket* socket, const Answer& next)
    {
        socket->write(
            "HTTP/1.1 " + QByteArray::number(next.status) +
            " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(next.body.size()) + "\r\n\r\n" + next.body);
        // Closes only after the pending bytes are sent. Each connection thus serves one request,
        // as the "Connection: close" header announces.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::deque<Answer> m_answers;
    QList<Request> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QPair<QTcpSocket*, Answer>> m_held;
};

} // namespace tavora::backend::test
