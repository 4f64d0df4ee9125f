/*
 * Reads messages from a PostgreSQL logical replication stream and hands them to a callback on the
 * event loop. open() connects, creates a slot and starts the stream; the socket notifier then
 * drives read(), which unpacks each frame and passes it down to handleData() and handleMessage().
 * The highest WAL position seen, m_received, is what sendStatus() reports back, on a timer and
 * after each batch of data. When the stream breaks, it is closed and a retry timer calls open()
 * until it succeeds.
 */
#include "change_stream.h"

#include "database.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <chrono>
#include <cstring>
#include <libpq-fe.h>

namespace tavora::backend {

namespace {

constexpr int kReconnectMilliseconds = 1000;
// Well inside the server's wal_sender_timeout (60 s by default).
constexpr int kStatusMilliseconds = 10000;

// Protocol integers are big-endian. The cast to quint8 keeps a byte above 0x7f from being
// sign-extended over the bytes already read; final bytes 01 02 after six zeros give 258.
quint64 readUInt64(const char* data)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        value = (value << 8) | quint8(data[i]);
    }
    return value;
}

quint32 readUInt32(const char* data)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | quint8(data[i]);
    }
    return value;
}

// The reverse of readUInt64(), highest byte first: 258 is written as six zero bytes, then 01 02.
void writeUInt64(QByteArray& out, quint64 value)
{
    for (int shift = 56; shift >= 0; shift -= 8) {
        out.append(char((value >> shift) & 0xff));
    }
}

// Microseconds since 2000-01-01, the replication protocol's clock.
quint64 protocolClock()
{
    // The 10957 days from 1970-01-01 to 2000-01-01, times 86400 seconds.
    constexpr qint64 kEpochOffsetSeconds = 946684800;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return quint64(std::chrono::duration_cast<std::chrono::microseconds>(now).count() -
                   kEpochOffsetSeconds * 1000000);
}

// Doubles inner quotes so that the name stays one identifier: a"b becomes "a""b". The quotes also
// preserve upper case and commas, which matter in the list publication_names takes.
QString quotedIdentifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

ChangeStream::ChangeStream(QString connectionInfo, QString publication, Handler handler)
    : m_connectionInfo(std::move(connectionInfo)), m_publication(std::move(publication)),
      m_handler(std::move(handler))
{
    // Fires once per start, so the next attempt is timed from the end of a failed one, however
    // long that took.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kReconnectMilliseconds);
    QObject::connect(&m_retry, &QTimer::timeout, [this] {
        if (!open()) {
            qWarning().noquote() << "realtime: cannot follow row changes yet:" << m_lastError;
            m_retry.start();
        }
    });
    m_status.setInterval(kStatusMilliseconds);
    QObject::connect(&m_status, &QTimer::timeout, [this] { sendStatus(false); });
    // Only the first failure reaches the caller; later ones are logged and retried. The destructor
    // does not run after this throw, but open() has already released the connection.
    if (!open()) {
        throw DatabaseError(QStringLiteral("cannot follow row changes: ") + m_lastError, {});
    }
}

ChangeStream::~ChangeStream()
{
    close();
}

// Returns false with the reason in m_lastError and no connection left. The connection and both
// commands block the event loop until the server answers.
bool ChangeStream::open()
{
    close();
    // The connection string may be a URL; libpq expands it and adds the replication mode.
    const QByteArray info = m_connectionInfo.toUtf8();
    const char* keywords[] = {"dbname", "replication", nullptr};
    // The replication value "database" ties the connection to one database, which logical
    // replication needs.
    const char* values[] = {info.constData(), "database", nullptr};
    m_connection = PQconnectdbParams(keywords, values, 1);
    const auto fail = [this] {
        // The text is copied before close(), since the connection owns it.
        m_lastError = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        close();
        return false;
    };
    if (PQstatus(m_connection) != CONNECTION_OK) {
        return fail();
    }
    // Slot names are unique across the whole server, so each connection draws a random one, padded
    // to 16 hex digits: 0x1f gives tavora_realtime_000000000000001f.
    const QString slot =
        QStringLiteral("tavora_realtime_%1")
            .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    // Creating the slot returns a row, while starting replication switches the connection to
    // two-way copy mode, hence the expected status as a parameter. The error text stays on the
    // connection after the result is cleared, where fail() reads it.
    const auto command = [this](const QString& text, ExecStatusType expected) {
        PGresult* result = PQexec(m_connection, text.toUtf8().constData());
        const bool ok = PQresultStatus(result) == expected;
        PQclear(result);
        return ok;
    };
    // A temporary slot goes with its connection, so a server that stops leaves none behind.
    if (!command(QStringLiteral("CREATE_REPLICATION_SLOT %1 TEMPORARY LOGICAL pgoutput "
                                "(SNAPSHOT 'nothing')")
                     .arg(slot),
                 PGRES_TUPLES_OK) ||
        !command(QStringLiteral("START_REPLICATION SLOT %1 LOGICAL 0/0 (proto_version '1', "
                                "publication_names '%2', messages 'true')")
                     .arg(slot, quotedIdentifier(m_publication)),
                 PGRES_COPY_BOTH)) {
        return fail();
    }
    // From here on, sending a status must not make the event loop wait for the socket.
    PQsetnonblocking(m_connection, 1);
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_connection), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { read(); });
    m_status.start();
    return true;
}

// May be called repeatedly and without a connection. The notifier goes first because PQfinish()
// closes the socket it watches.
void ChangeStream::close()
{
    m_status.stop();
    m_notifier.reset();
    if (m_connection != nullptr) {
        PQfinish(m_connection);
        m_connection = nullptr;
    }
}

void ChangeStream::read()
{
    if (PQconsumeInput(m_connection) == 0) {
        qWarning().noquote() << "realtime: lost the change stream, reconnecting:"
                             << QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        close();
        m_retry.start();
        return;
    }
    bool advanced = false;
    // One wake-up can bring several messages into libpq's buffer, and the socket does not signal
    // again for those, so the loop runs until 0 says that no complete message is left.
    for (;;) {
        char* buffer = nullptr;
        const int size = PQgetCopyData(m_connection, &buffer, 1);
        if (size == 0) {
            break;
        }
        // -1 is the end of the stream and -2 an error; either way a new connection and slot are
        // needed.
        if (size < 0) {
            qWarning().noquote() << "realtime: the change stream ended, reconnecting:"
                                 << QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
            close();
            m_retry.start();
            return;
        }
        // The header is 1 + 3 * 8 = 25 bytes, so the plugin's message starts at offset 25 and may
        // be empty.
        if (buffer[0] == 'w' && size >= 25) {
            // XLogData: start, end and send time, then one message of the output plugin.
            m_received = std::max(m_received, readUInt64(buffer + 1));
            handleData(buffer + 25, size - 25);
            advanced = true;
        } else if (buffer[0] == 'k' && size >= 18) {
            // Keepalive: the server's end of WAL, its clock, and whether it wants an answer.
            const bool replyRequested = buffer[17] != 0;
            // Freed here because the continue skips the shared call below.
            PQfreemem(buffer);
            if (replyRequested) {
                sendStatus(false);
            }
            continue;
        }
        PQfreemem(buffer);
    }
    // One answer covers the whole batch, and the server need not wait for the timer to learn the
    // new position.
    if (advanced) {
        sendStatus(false);
    }
}

void ChangeStream::handleData(const char* data, int size)
{
    if (size < 1) {
        return;
    }
    switch (data[0]) {
    case 'M':
        handleMessage(data + 1, size - 1);
        break;
    case 'C':
        // Commit: flags, commit LSN, end LSN, time. Everything up to its end has been read.
        if (size >= 26) {
            // After the type byte and flags, the commit LSN fills bytes 2 to 9 and the end LSN
            // bytes 10 to 17. The maximum keeps the reported position from moving backwards.
            m_received = std::max(m_received, readUInt64(data + 10));
        }
        break;
    default:
        // Begin, relation, origin and type messages say nothing we need.
        break;
    }
}

// The type byte is already removed, so flags and LSN take 9 bytes. With the prefix "rt", its zero
// byte is at 11, the length at 12 to 15 and the content from 16. A message that does not fit its
// size is dropped silently.
void ChangeStream::handleMessage(const char* data, int size)
{
    // Flags, LSN, prefix (ending in a zero byte), length, content.
    if (size < 9) {
        return;
    }
    const char* prefix = data + 9;
    const void* end = std::memchr(prefix, 0, size_t(size - 9));
    if (end == nullptr) {
        return;
    }
    const int prefixLength = int(static_cast<const char*>(end) - prefix);
    const int at = 9 + prefixLength + 1;
    if (at + 4 > size) {
        return;
    }
    const quint32 length = readUInt32(data + at);
    // Added up in 64 bits, since a length near 2^32 would overflow an int and could slip past the
    // check.
    if (qint64(at) + 4 + length > qint64(size)) {
        return;
    }
    // Both arguments are copies, because read() frees the buffer after this returns.
    m_handler(QByteArray(prefix, prefixLength), QByteArray(data + at + 4, qsizetype(length)));
}

// Builds a 34-byte standby status: type, three positions, clock and reply flag. A failed send is
// only logged; reconnecting is left to read().
void ChangeStream::sendStatus(bool replyRequested)
{
    if (m_connection == nullptr) {
        return;
    }
    QByteArray status;
    status.append('r');
    writeUInt64(status, m_received); // written
    writeUInt64(status, m_received); // flushed: messages are handed on as they come
    writeUInt64(status, m_received); // applied
    writeUInt64(status, protocolClock());
    status.append(replyRequested ? char(1) : char(0));
    if (PQputCopyData(m_connection, status.constData(), int(status.size())) != 1 ||
        PQflush(m_connection) < 0) {
        qWarning().noquote() << "realtime: cannot answer the change stream:"
                             << QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    }
}

} // namespace tavora::backend
