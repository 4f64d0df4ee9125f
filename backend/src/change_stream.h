#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QSocketNotifier;
struct pg_conn;

namespace tavora::backend {

// The logical decoding messages of committed transactions (pg_logical_emit_message), in commit
// order, over a replication connection with a temporary slot of its own: every server process
// reading one database gets every message, and writers take no lock for it. Lives on the event
// loop; its socket wakes it. A lost connection is opened again with a new slot; what was
// committed meanwhile is not seen.
class ChangeStream {
public:
    // Called on the event loop with each message's prefix and content.
    using Handler = std::function<void(const QByteArray& prefix, QByteArray content)>;

    // Throws DatabaseError when the first connection fails, e.g. when the server's wal_level is
    // not "logical".
    ChangeStream(QString connectionInfo, QString publication, Handler handler);
    ~ChangeStream();
    ChangeStream(const ChangeStream&) = delete;
    ChangeStream& operator=(const ChangeStream&) = delete;

private:
    bool open();
    void close();
    void read();
    void handleData(const char* data, int size);
    void handleMessage(const char* data, int size);
    // Tells the server how far we have read, so that it may drop older WAL.
    void sendStatus(bool replyRequested);

    QString m_connectionInfo;
    QString m_publication;
    Handler m_handler;
    pg_conn* m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_retry;
    QTimer m_status;
    QString m_lastError;
    quint64 m_received = 0; // WAL position read up to
};

} // namespace tavora::backend
