#pragma once

#include "tests/support/test_support.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

namespace tavora::backend::test {

// Writes raw HTTP, so that requests can be cut short, never end or lie about their size.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead,
                         [this] { m_received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { m_closed = true; });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected();
    }

    void write(const QByteArray& data) { m_socket.write(data); }
    // Keeps writing `chunk` whenever the last one has gone out, until the server closes.
    void writeForever(const QByteArray& chunk)
    {
        QObject::connect(&m_socket, &QTcpSocket::bytesWritten, [this, chunk] {
            if (!m_closed && m_socket.bytesToWrite() == 0) {
                m_socket.write(chunk);
            }
        });
        m_socket.write(chunk);
    }
    // Waits for one whole answer (head and Content-Length bytes of body).
    bool waitForAnswer()
    {
        return tavora::test::runUntil([this] {
            const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
            const qsizetype lengthAt = m_received.indexOf("Content-Length: ");
            if (headEnd < 0 || lengthAt < 0) {
                return false;
            }
            const qsizetype lineEnd = m_received.indexOf("\r\n", lengthAt);
            const qint64 length =
                m_received.mid(lengthAt + 16, lineEnd - lengthAt - 16).toLongLong();
            return m_received.size() >= headEnd + 4 + length;
        });
    }
    bool waitFor(const QByteArray& text)
    {
        return tavora::test::runUntil([this, text] { return m_received.contains(text); });
    }
    bool waitClosed()
    {
        return tavora::test::runUntil([this] { return m_closed; });
    }
    int status() const
    {
        return m_received.startsWith("HTTP/1.1 ") ? m_received.mid(9, 3).toInt() : 0;
    }
    bool closed() const { return m_closed; }
    const QByteArray& received() const { return m_received; }
    void clear() { m_received.clear(); }
    quint16 localPort() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
    bool m_closed = false;
};

} // namespace tavora::backend::test
