/*
 * Serves row changes, broadcasts and presence over WebSockets in the framing of Phoenix channels.
 * Sockets enter through attach and accept, and their messages run through receive and handle; a
 * join or token refresh goes on in a coroutine while its socket's later messages wait. Row changes
 * arrive on a LISTEN connection and are queued by deliver; deliverPending takes them in batches
 * through plan, judge and send, so that a reader gets only what the database lets him see. Code
 * that waits for the database keeps ids, not pointers, and looks sockets and channels up again
 * afterwards.
 */
#include "realtime_api.h"

#include "auth_api.h"
#include "database.h"
#include "database_pool.h"
#include "http.h"
#include "jwt.h"
#include "rest_query.h"

#include <QAbstractHttpServer>
#include <QDebug>
#include <QSet>
#include <QSocketNotifier>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <chrono>
#include <deque>
#include <libpq-fe.h>
#include <qcoro/qcorotimer.h>

namespace tavora::backend {

namespace {

using Json = nlohmann::ordered_json;

// Put into the LISTEN statement without quotes, so it must stay a plain lower-case identifier, and
// the same one the database notifies on.
constexpr const char* kNotifyChannel = "tavora_realtime";
constexpr auto kWebSocketPath = "/realtime/v1/websocket";
// A silent socket is found at the next sweep, so it may outlive kIdleSeconds by up to 15 s.
constexpr int kIdleSweepMilliseconds = 15000;
constexpr int kReconnectMilliseconds = 1000;
// Joins and token refreshes are small; anything near this is not a client of ours.
constexpr quint64 kMaxIncomingBytes = 1024 * 1024;
// Broadcast and presence are relayed as they come, so each is bounded: a message's size, a
// socket's messages per second, the channels on one topic and one presence's state.
constexpr size_t kMaxBroadcastBytes = 64 * 1024;
// Measured on the state as the client sent it, before phx_ref is added.
constexpr size_t kMaxPresenceBytes = 4 * 1024;
// Counted per socket over all its channels, broadcasts and presence together.
constexpr int kMaxMessagesPerSecond = 100;
constexpr qsizetype kMaxChannelsPerTopic = 1000;
// Least time between the starts of two delivery batches.
constexpr std::chrono::milliseconds kBatchSpacing{40};

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString qtext(const std::string& text)
{
    return QString::fromStdString(text);
}

// Names reach SQL only after the catalogue knew them; quoting keeps odd ones literal anyway.
QString quoted(const QString& name)
{
    // Doubles the quotes inside, as SQL wants it: a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// A missing field and one that is not a text both give an empty string, so callers that must tell
// the two apart have to look for the field themselves.
std::string stringField(const Json& object, const char* name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A value as PostgreSQL prints it, for comparing with a filter's text; none for null.
std::optional<QString> textOf(const Json& row, const QString& column)
{
    // A missing column counts as null.
    const auto found = row.find(utf8(column));
    if (found == row.end() || found->is_null()) {
        return std::nullopt;
    }
    if (found->is_string()) {
        return qtext(found->get<std::string>());
    }
    // Numbers and booleans give their JSON text, such as 42 or true, which is then compared with
    // the filter's text.
    return qtext(found->dump());
}

// Numbers compare as numbers, everything else (texts, ISO times) in code-unit order.
int compareValue(const Json& row, const QString& column, const QString& operand)
{
    // at() throws for a missing column; filterMatches has already returned for missing and null
    // values before it calls this.
    const Json& value = row.at(utf8(column));
    // Integers are compared as such first, since a double does not hold every 64-bit number:
    // 9007199254740993 would equal 9007199254740992.
    if (value.is_number_integer()) {
        bool ok = false;
        const qint64 other = operand.toLongLong(&ok);
        if (ok) {
            const qint64 own = value.get<qint64>();
            return own < other ? -1 : own > other ? 1 : 0;
        }
    }
    // Also reached by an integer whose operand is not one: 2 against 2.5 is compared here as
    // doubles.
    if (value.is_number()) {
        bool ok = false;
        const double other = operand.toDouble(&ok);
        if (ok) {
            const double own = value.get<double>();
            return own < other ? -1 : own > other ? 1 : 0;
        }
    }
    // Reached by texts, and by numbers whose operand is no number; those are compared by their
    // text. The value cannot be null here, so the optional is read directly.
    const QString own = *textOf(row, column);
    const int order = QString::compare(own, operand);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Decides in memory whether a changed row passes a subscription's filter, so that rows nobody
// asked for never cost a database read. A null value matches no filter, not even neq.
bool filterMatches(const RestFilter& filter, const Json& row)
{
    const std::optional<QString> value = textOf(row, filter.column);
    if (!value) {
        return false; // like SQL: null compares to nothing
    }
    // Empty when the filter has no value; In looks at the whole list instead.
    const QString operand = filter.values.value(0);
    switch (filter.op) {
    case FilterOp::Eq:
        return *value == operand;
    case FilterOp::Neq:
        return *value != operand;
    case FilterOp::In:
        return filter.values.contains(*value);
    case FilterOp::Lt:
        return compareValue(row, filter.column, operand) < 0;
    case FilterOp::Lte:
        return compareValue(row, filter.column, operand) <= 0;
    case FilterOp::Gt:
        return compareValue(row, filter.column, operand) > 0;
    case FilterOp::Gte:
        return compareValue(row, filter.column, operand) >= 0;
    // The remaining operators do not get this far, because join refuses them.
    default:
        return false;
    }
}

QStringList nameList(const QString& jsonArray)
{
    QStringList names;
    // Parsed without exceptions: bad or empty text yields a value that is not an array, and so an
    // empty list. That is how a table without a primary key ends up with no key columns.
    const Json parsed = Json::parse(utf8(jsonArray), nullptr, false);
    if (parsed.is_array()) {
        for (const Json& name : parsed) {
            if (name.is_string()) {
                names.append(qtext(name.get<std::string>()));
            }
        }
    }
    return names;
}

// How a socket frames its messages, chosen by the `vsn` it connected with: 1.0.0 sends objects,
// 2.0.0 (today's JavaScript clients) sends [join_ref, ref, topic, event, payload].
enum class FrameShape { Object, Array };

std::optional<FrameShape> frameShapeOf(const QString& version)
{
    // A client that names no version is taken for 1.0.0. An unknown version gives nothing, and
    // accept closes the socket.
    if (version.isEmpty() || version == QLatin1String("1.0.0")) {
        return FrameShape::Object;
    }
    if (version == QLatin1String("2.0.0")) {
        return FrameShape::Array;
    }
    return std::nullopt;
}

// `payload` is already serialised, so a change is written once for all its receivers.
std::string frame(FrameShape shape, const Json& topic, std::string_view event,
                  const std::string& payload, const Json& ref, const Json& joinRef)
{
    // Dumped as JSON to get its quotes and escapes; the payload alone is joined in as it is and
    // must be valid JSON already.
    const std::string eventText = Json(event).dump();
    if (shape == FrameShape::Array) {
        return '[' + joinRef.dump() + ',' + ref.dump() + ',' + topic.dump() + ',' + eventText +
               ',' + payload + ']';
    }
    return R"({"topic":)" + topic.dump() + R"(,"event":)" + eventText + R"(,"payload":)" + payload +
           R"(,"ref":)" + ref.dump() + R"(,"join_ref":)" + joinRef.dump() + '}';
}

// The message in the object shape, whichever shape it came in; not an object when it has
// neither.
Json decodeFrame(FrameShape shape, const QString& text)
{
    // Broken JSON gives a discarded value instead of an exception. It is no object, so receive
    // answers it as malformed.
    Json parsed = Json::parse(utf8(text), nullptr, false);
    if (shape == FrameShape::Object) {
        return parsed;
    }
    // Exactly five elements, since each is known by its position alone.
    if (!parsed.is_array() || parsed.size() != 5) {
        return Json();
    }
    return Json{{"topic", parsed[2]},
                {"event", parsed[3]},
                {"payload", parsed[4]},
                {"ref", parsed[1]},
                {"join_ref", parsed[0]}};
}

// A broadcast as vsn 2.0.0 clients send it in a binary frame: kind 3, the lengths of join_ref,
// ref, topic, event and metadata, the payload's encoding (1 JSON; 0 raw bytes, which are not
// relayed), those texts, then the payload. The message in the object shape, or null.
Json binaryBroadcastPush(const QByteArray& data)
{
    // One byte for the kind, five for the lengths and one for the encoding.
    constexpr int kHeader = 7;
    if (data.size() < kHeader || quint8(data[0]) != 3 || quint8(data[6]) != 1) {
        return Json();
    }
    qsizetype at = kHeader;
    std::string texts[5];
    for (int i = 0; i < 5; ++i) {
        // Read as unsigned, because char may be signed and a length of 200 would turn negative.
        const qsizetype size = quint8(data[1 + i]);
        // A length that points past the end of the frame makes the whole message invalid.
        if (at + size > data.size()) {
            return Json();
        }
        texts[i] = data.mid(at, size).toStdString();
        at += size;
    }
    // Whatever follows the five texts is the payload, so it needs no length of its own.
    Json payload = Json::parse(data.mid(at).toStdString(), nullptr, false);
    if (payload.is_discarded()) {
        return Json();
    }
    // Builds the nested form a text frame has, so that broadcast() needs to know only one. Empty
    // refs become null, and the metadata in texts[4] is dropped.
    return Json{{"topic", texts[2]},
                {"event", "broadcast"},
                {"payload", Json{{"type", "broadcast"}, {"event", texts[3]}, {"payload", payload}}},
                {"ref", texts[1].empty() ? Json() : Json(texts[1])},
                {"join_ref", texts[0].empty() ? Json() : Json(texts[0])}};
}

// A message in the object shape as the socket frames it.
std::string frameOf(FrameShape shape, const Json& message)
{
    // Needs topic, event and payload to be there, as at() throws otherwise; the refs may be
    // missing and are then null.
    return frame(shape, message.at("topic"), message.at("event").get<std::string>(),
                 message.at("payload").dump(), message.value("ref", Json()),
                 message.value("join_ref", Json()));
}

// The order follows the hash and changes from run to run, which does not matter for the SQL "in"
// lists it is used for.
Json jsonArrayOf(const QSet<QString>& values)
{
    Json array = Json::array();
    for (const QString& value : values) {
        array.push_back(utf8(value));
    }
    return array;
}

} // namespace

// One entry of a join's config.postgres_changes list, after join has checked it.
struct RealtimeApi::Subscription {
    // Told to the client in the join's reply and repeated in the "ids" of each change, by which
    // the client finds its own handler.
    int id = 0;
    QString event; // "*", "INSERT", "UPDATE" or "DELETE"
    QString table; // empty: every followed table
    std::optional<RestFilter> filter;
};

// A joined topic on one socket. A socket has at most one channel per topic, because a new join
// removes the old one first.
struct RealtimeApi::Channel {
    // Tells a channel from a later join of the same topic.
    quint64 serial = 0;
    // The full topic, with its "realtime:" prefix, which systemMessage relies on.
    std::string topic;
    Json joinRef;
    // Whom the channel reads as. Its expiry is looked at with each delivery, so an expired token
    // stops the changes without any timer.
    Identity identity;
    // False after a refused token refresh or once the session has ended, until a good refresh.
    bool authorized = true;
    // Told the client once why delivery stopped; cleared by a refresh.
    bool problemReported = false;
    // Empty for a channel that uses only broadcast or presence.
    std::vector<Subscription> subscriptions;
    // Broadcast: the sender's own messages come back to it; each is acknowledged.
    bool broadcastSelf = false;
    // Presence: the key this channel's state goes by, whether it follows the topic's presence,
    // and its state once tracked (with its phx_ref).
    std::string presenceKey;
    // Set by the join's config or by the first track; it stays set after an untrack.
    bool followsPresence = false;
    // Null as long as nothing is tracked, and null again after an untrack.
    Json presenceMeta;
};

// One open WebSocket with its channels. It is owned by m_clients and stays there after a close was
// asked for, until the socket reports the disconnect and drop removes it.
struct RealtimeApi::Client {
    // Never given twice, so a coroutine can find its socket again, or learn that it is gone,
    // without holding a pointer.
    quint64 id = 0;
    // A join or token refresh waits for the database; messages after it wait for it.
    bool busy = false;
    // Raw messages in the order they came, handled by finishIdentified once the socket is free
    // again.
    std::deque<QString> waiting;
    qint64 messageWindowStartMs = 0;
    int messagesInWindow = 0;
    std::unique_ptr<QWebSocket> socket;
    // Kept from the connection's URL, since each join and token refresh is checked together with
    // it.
    QByteArray apiKey;
    FrameShape shape = FrameShape::Object;
    // Anonymous channels count against the socket cap of this address.
    QString address;
    // Time of the last message that was taken up; closeIdle measures from here.
    QDateTime lastSeen;
    // Set when the server asks for the close. From then on messages are ignored and nothing more
    // is delivered.
    bool closing = false;
    std::vector<Channel> channels;
};

// A row change as parsed from a notification. The fields are for matching and access checks, while
// data is the ready text that goes to the clients.
struct RealtimeApi::Change {
    QString schema;
    QString table;
    QString type;
    // The values of the primary key, by which readBack looks the row up again.
    Json key;
    Json record;      // null for a delete
    Json oldRecord;   // the whole row for a delete, the key for an update
    std::string data; // the "data" of the event, serialised once for every receiver
};

// The LISTEN connection: its socket wakes us when a notification arrives.
class RealtimeApi::Listener {
public:
    using Handler = std::function<void(std::vector<QByteArray>)>;

    // Throws if the first connection fails, so the server does not start without row changes. A
    // connection lost later is retried instead.
    Listener(QString connectionInfo, Handler handler)
        : m_connectionInfo(std::move(connectionInfo)), m_handler(std::move(handler))
    {
        // Fires once per start. A failed attempt starts it again, which gives a try every second
        // until one succeeds.
        m_retry.setSingleShot(true);
        m_retry.setInterval(kReconnectMilliseconds);
        QObject::connect(&m_retry, &QTimer::timeout, [this] {
            if (!open()) {
                m_retry.start();
            }
        });
        if (!open()) {
            throw DatabaseError(QStringLiteral("cannot listen for row changes: ") + m_lastError,
                                {});
        }
    }

    ~Listener() { close(); }
    // The object owns a raw connection, and a copy would finish it a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    // Serves both the first connection and each reconnect, so it begins by closing whatever is
    // left. It leaves either a listening connection with its notifier or nothing at all.
    bool open()
    {
        close();
        m_connection = PQconnectdb(m_connectionInfo.toUtf8().constData());
        if (PQstatus(m_connection) == CONNECTION_OK) {
            PGresult* result =
                PQexec(m_connection, QByteArray("listen ").append(kNotifyChannel).constData());
            const bool listening = PQresultStatus(result) == PGRES_COMMAND_OK;
            // The status has been read out before, as the result is gone after this.
            PQclear(result);
            if (listening) {
                // Ties the connection to the event loop: read() runs when the server has sent
                // something, and no thread has to wait on it.
                m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_connection),
                                                               QSocketNotifier::Read);
                QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { read(); });
                return true;
            }
        }
        // The text belongs to the connection, so it has to be copied before close() frees it. It
        // covers a failed LISTEN as well as a failed connection.
        m_lastError = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        close();
        return false;
    }

    void close()
    {
        // The notifier goes first, because PQfinish closes the descriptor it watches.
        m_notifier.reset();
        if (m_connection != nullptr) {
            PQfinish(m_connection);
            m_connection = nullptr;
        }
    }

    void read()
    {
        // Takes in what has arrived without waiting; 0 means the connection is broken.
        if (PQconsumeInput(m_connection) == 0) {
            qWarning().noquote() << "realtime: lost the database connection, reconnecting:"
                                 << QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
            // PostgreSQL keeps no notifications for a session that is not listening, so changes
            // committed before the reconnect are not delivered afterwards.
            close();
            m_retry.start();
            return;
        }
        std::vector<QByteArray> payloads;
        // One wake can bring several notifications, and all of them are taken so that they go on
        // as one batch.
        while (PGnotify* notification = PQnotifies(m_connection)) {
            // Copies the payload, since the notification is freed on the next line.
            payloads.emplace_back(notification->extra);
            PQfreemem(notification);
        }
        // The socket also becomes readable for traffic that holds no notification.
        if (!payloads.empty()) {
            m_handler(std::move(payloads));
        }
    }

    QString m_connectionInfo;
    Handler m_handler;
    PGconn* m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_retry;
    QString m_lastError;
};

RealtimeApi::RealtimeApi(DatabasePool& pool, AuthApi& auth, const BackendOptions& options,
                         const QString& connectionInfo)
    : m_pool(pool), m_auth(auth), m_options(options)
{
    // The tables have to be known before the first notification, as both the parsing and the
    // access checks look them up.
    loadTables();
    m_listener = std::make_unique<Listener>(
        connectionInfo, [this](std::vector<QByteArray> payloads) { deliver(payloads); });
    connect(&m_idleTimer, &QTimer::timeout, this, &RealtimeApi::closeIdle);
    m_idleTimer.start(kIdleSweepMilliseconds);
}

// The sockets are cut off from this object before they are destroyed, so that a close they report
// on the way cannot call back into it. Coroutines still waiting learn of the end from their weak
// pointer.
RealtimeApi::~RealtimeApi()
{
    for (const auto& client : m_clients) {
        QObject::disconnect(client->socket.get(), nullptr, this, nullptr);
    }
    m_clients.clear();
}

// Reads which tables of the public schema have row changes, known by their trigger named
// realtime_changes, with columns, key, types and the two roles' right to select. Runs once at the
// start, so a table that gets the trigger later is unknown until the next one.
void RealtimeApi::loadTables()
{
    const SqlResult tables = m_pool.connection().exec(QStringLiteral(
        "select c.relname as name, "
        "(select json_agg(a.attname order by a.attnum) from pg_attribute a "
        " where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped)::text as columns, "
        "(select json_agg(a.attname order by k.ord) from pg_index i "
        " cross join lateral unnest(i.indkey) with ordinality as k(attnum, ord) "
        " join pg_attribute a on a.attrelid = i.indrelid and a.attnum = k.attnum "
        " where i.indrelid = c.oid and i.indisprimary)::text as key, "
        "(select json_agg(json_build_object('name', a.attname, 'type', t.typname) "
        "  order by a.attnum) from pg_attribute a join pg_type t on t.oid = a.atttypid "
        " where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped)::text as types, "
        "has_table_privilege('anon', c.oid, 'select') as anon_reads, "
        "has_table_privilege('authenticated', c.oid, 'select') as user_reads "
        "from pg_class c join pg_trigger t on t.tgrelid = c.oid and t.tgname = 'realtime_changes' "
        "where c.relnamespace = 'public'::regnamespace"));
    for (int row = 0; row < tables.rowCount(); ++row) {
        // The key columns come in the order of the index, which can differ from their order in the
        // table.
        TableInfo info{nameList(tables.text(row, u"columns")), nameList(tables.text(row, u"key")),
                       Json::parse(utf8(tables.text(row, u"types")), nullptr, false),
                       tables.boolean(row, u"anon_reads"), tables.boolean(row, u"user_reads")};
        // Goes to the clients as it is, so it has to be a list even when the catalogue's text
        // could not be parsed.
        if (!info.columnTypes.is_array()) {
            info.columnTypes = Json::array();
        }
        m_tables.insert(tables.text(row, u"name"), std::move(info));
    }
}

void RealtimeApi::attach(QAbstractHttpServer& server)
{
    QAbstractHttpServer* source = &server;
    connect(source, &QAbstractHttpServer::newWebSocketConnection, this, [this, source] {
        // Several sockets may be waiting by the time one signal is handled.
        while (source->hasPendingWebSocketConnections()) {
            accept(source->nextPendingWebSocketConnection());
        }
    });
}

// Takes over a new socket, connects its signals and then checks path, version and API key. The
// client is added to m_clients before the checks, so that a refused socket is removed on the same
// way as any other, through its disconnect and drop.
void RealtimeApi::accept(std::unique_ptr<QWebSocket> socket)
{
    QWebSocket* raw = socket.get();
    auto client = std::make_unique<Client>();
    client->id = ++m_lastClientId;
    client->socket = std::move(socket);
    // Idle time counts from the connection, so a socket that never says anything is closed too.
    client->lastSeen = m_options.clock();
    const QUrlQuery query(raw->requestUrl());
    client->apiKey = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
    const std::optional<FrameShape> shape =
        frameShapeOf(query.queryItemValue(QStringLiteral("vsn")));
    // For an unknown version this only fills the field; the socket is closed further down.
    client->shape = shape.value_or(FrameShape::Object);
    client->address = raw->peerAddress().toString();

    raw->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) {
        // Looked up by pointer each time, so a message from a socket no longer in the list is
        // ignored.
        for (const auto& candidate : m_clients) {
            if (candidate->socket.get() == raw) {
                receive(*candidate, text);
                return;
            }
        }
    });
    connect(raw, &QWebSocket::binaryMessageReceived, this, [this, raw](const QByteArray& data) {
        for (const auto& candidate : m_clients) {
            if (candidate->socket.get() == raw) {
                // Only a broadcast in the binary form of today's clients; else not ours.
                const Json message =
                    candidate->shape == FrameShape::Array ? binaryBroadcastPush(data) : Json();
                // Written back as a text frame, so that binary broadcasts take the same way as all
                // others, with the same queue and limits. Anything else becomes an empty text,
                // which receive answers as malformed.
                receive(*candidate, message.is_object() ? qtext(frameOf(FrameShape::Array, message))
                                                        : QString());
                return;
            }
        }
    });
    // Queued: the socket may still be inside its own signal when it reports the close.
    connect(
        raw, &QWebSocket::disconnected, this, [this, raw] { drop(raw); }, Qt::QueuedConnection);
    // The client lives on the heap, so this reference stays good after the pointer has moved into
    // the list.
    Client& added = *client;
    m_clients.push_back(std::move(client));

    QString refusal;
    if (raw->requestUrl().path() != QLatin1String(kWebSocketPath)) {
        refusal = QStringLiteral("Not found");
    } else if (!shape) {
        refusal = QStringLiteral("Unsupported protocol version");
    } else {
        try {
            // With an empty token only the API key is checked, and the resulting identity is not
            // kept: each join makes its own.
            identify(added.apiKey, {});
        } catch (const HttpError&) {
            refusal = QStringLiteral("Invalid API key");
        }
    }
    if (!refusal.isEmpty()) {
        // Set before the close, so that messages already under way are not handled.
        added.closing = true;
        raw->close(QWebSocketProtocol::CloseCodePolicyViolated, refusal);
    }
}

// Removes a socket that has closed and tells the others on its topics that its presence is gone.
void RealtimeApi::drop(QWebSocket* socket)
{
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
        if ((*it)->socket.get() == socket) {
            QObject::disconnect(socket, nullptr, this, nullptr);
            // Taken out of the list before the presence messages go out, since those are sent to
            // everyone still in it.
            std::unique_ptr<Client> gone = std::move(*it);
            m_clients.erase(it);
            // Deleted by the event loop later and not with the client, as calls for this socket
            // may still be on the stack.
            gone->socket.release()->deleteLater();
            for (const Channel& channel : gone->channels) {
                forgetPresence(channel);
            }
            return;
        }
    }
}

void RealtimeApi::closeIdle()
{
    const QDateTime now = m_options.clock();
    // The loop is not disturbed by the closes, because drop comes through a queued connection and
    // so runs after it.
    for (const auto& client : m_clients) {
        if (!client->closing && client->lastSeen.secsTo(now) >= kIdleSeconds) {
            client->closing = true;
            client->socket->close(QWebSocketProtocol::CloseCodeGoingAway,
                                  QStringLiteral("Heartbeat timeout"));
        }
    }
}

// Turns an API key and an optional access token into a user, an expiry and a session. Throws
// HttpError when requestUser does not accept them.
RealtimeApi::Identity RealtimeApi::identify(const QByteArray& apiKey, const QString& token)
{
    // Dressed up as an ordinary request, so that a socket's token passes the same check as a REST
    // call's.
    HttpRequest request;
    request.headers.insert("apikey", apiKey);
    if (!token.isEmpty()) {
        request.headers.insert("authorization", "Bearer " + token.toUtf8());
    }
    Identity identity;
    identity.userId = m_auth.requestUser(request);
    // The expiry comes from the user's token when there is a user, else from the API key itself.
    const JwtCheck check = verifyJwt(identity.userId ? token.toUtf8() : apiKey, m_options.jwtSecret,
                                     m_options.clock());
    if (check.claims) {
        // A token without exp gives 0 here, that is 1970, and so counts as expired.
        identity.expiresAt = QDateTime::fromSecsSinceEpoch(
            qint64(check.claims->value(QStringLiteral("exp")).toDouble()), Qt::UTC);
        identity.sessionId = check.claims->value(QStringLiteral("session_id")).toString();
    }
    return identity;
}

// Says why one more socket for this identity is too many, or nothing when it is fine. It counts
// sockets and not channels: by user when signed in, else by address among the anonymous ones.
QString RealtimeApi::socketCapRefusal(const Client& client, const Identity& identity,
                                      const Channel* replaced) const
{
    const auto holds = [&](const Client& holder) {
        return std::any_of(holder.channels.begin(), holder.channels.end(),
                           [&](const Channel& channel) {
                               // A channel about to change its identity must not count with its
                               // old one.
                               if (&channel == replaced) {
                                   return false;
                               }
                               return identity.userId ? channel.identity.userId == identity.userId
                                                      : !channel.identity.userId &&
                                                            holder.address == client.address;
                           });
    };
    // This socket is already counted for the identity, so another channel on it adds nothing.
    if (holds(client)) {
        return {};
    }
    const auto others = std::count_if(m_clients.begin(), m_clients.end(), [&](const auto& other) {
        return other.get() != &client && !other->closing && holds(*other);
    });
    const int cap = m_options.realtimeSocketsPerUser;
    // With a cap of 3, two other sockets leave room for this one and three do not.
    if (others < cap) {
        return {};
    }
    return identity.userId
               ? QStringLiteral("too many connections for this user (at most %1)").arg(cap)
               : QStringLiteral("too many connections from this address (at most %1)").arg(cap);
}

// For messages to a single receiver. Where many get the same payload, it is dumped once and frame
// is called directly.
void RealtimeApi::send(Client& client, const Json& topic, std::string_view event,
                       const Json& payload, const Json& ref, const Json& joinRef)
{
    client.socket->sendTextMessage(
        qtext(frame(client.shape, topic, event, payload.dump(), ref, joinRef)));
}

// Repeats the message's topic and refs, by which the client matches the answer to its request.
void RealtimeApi::reply(Client& client, const Json& message, bool ok, Json response)
{
    send(client, message.value("topic", Json("phoenix")), "phx_reply",
         Json{{"status", ok ? "ok" : "error"}, {"response", std::move(response)}},
         message.value("ref", Json()), message.value("join_ref", Json()));
}

void RealtimeApi::systemMessage(Client& client, const Channel& channel, bool ok,
                                const QString& text)
{
    // Cuts the prefix, so "realtime:room" is reported as "room". join lets no topic in without it.
    const std::string name = channel.topic.substr(std::string_view("realtime:").size());
    send(client, channel.topic, "system",
         Json{{"status", ok ? "ok" : "error"},
              {"extension", "postgres_changes"},
              {"channel", name},
              {"message", utf8(text)}},
         nullptr, channel.joinRef);
}

// Entry point for each text message, whether fresh from the socket or taken from the waiting queue
// by finishIdentified.
void RealtimeApi::receive(Client& client, const QString& text)
{
    if (client.closing) {
        return;
    }
    // While a token is being checked, later messages queue up. Otherwise a broadcast sent right
    // after a join would meet a channel that does not exist yet.
    if (client.busy) {
        client.waiting.push_back(text);
        return;
    }
    client.lastSeen = m_options.clock();
    const Json message = decodeFrame(client.shape, text);
    // Past this check topic and event are known to be texts, on which handle relies.
    if (!message.is_object() || !message.value("topic", Json()).is_string() ||
        !message.value("event", Json()).is_string()) {
        // The ref can be repeated only if the message was at least an object.
        const Json ref = message.is_object() ? message.value("ref", Json()) : Json();
        send(client, "phoenix", "phx_error", Json{{"reason", "malformed message"}}, ref, nullptr);
        return;
    }
    // No exception may leave here, as the caller is often a Qt signal. The client gets a general
    // answer and the reason goes to the log.
    try {
        handle(client, message);
    } catch (const std::exception& error) {
        qWarning().noquote() << "realtime: message failed:" << error.what();
        reply(client, message, false, Json{{"reason", "internal error"}});
    }
}

// Sends a message to its handler. Everything but heartbeats and joins needs a channel already
// joined on this socket.
void RealtimeApi::handle(Client& client, const Json& message)
{
    const std::string topic = message.at("topic").get<std::string>();
    const std::string event = message.at("event").get<std::string>();
    // The topic of the connection itself, not of a channel; only heartbeats are known on it.
    if (topic == "phoenix") {
        if (event == "heartbeat") {
            reply(client, message, true, Json::object());
        } else {
            reply(client, message, false, Json{{"reason", "unknown event"}});
        }
        return;
    }
    // Comes before the search for the channel, since a first join has none yet.
    if (event == "phx_join") {
        identifyThen(client, message);
        return;
    }
    const auto joined = std::find_if(client.channels.begin(), client.channels.end(),
                                     [&topic](const Channel& c) { return c.topic == topic; });
    if (joined == client.channels.end()) {
        reply(client, message, false, Json{{"reason", "unmatched topic"}});
    } else if (event == "broadcast") {
        broadcast(client, *joined, message);
    } else if (event == "presence") {
        presence(client, *joined, message);
    } else if (event == "phx_leave") {
        leave(client, message);
    } else if (event == "access_token") {
        identifyThen(client, message);
    } else {
        reply(client, message, false, Json{{"reason", "unsupported event"}});
    }
}

// Starts the check of the message's token, or of the API key alone when it has none, and returns
// at once. join or refreshToken follows when the answer is there.
void RealtimeApi::identifyThen(Client& client, const Json& message)
{
    const Json payload = message.value("payload", Json::object());
    // A token that is not a text is passed on as none; join looks at the payload again and refuses
    // it.
    const Json token = payload.is_object() ? payload.value("access_token", Json()) : Json();
    // Set before the coroutine starts, as that one clears it at its end.
    client.busy = true;
    finishIdentified(this, client.id, message, client.apiKey,
                     token.is_string() ? qtext(token.get<std::string>()) : QString(), m_alive);
}

// Takes its arguments by value, since it runs on after identifyThen has returned and its
// references may be gone. The socket is known only by id until it is looked up again.
RealtimeApi::Background RealtimeApi::finishIdentified(RealtimeApi* self, quint64 clientId,
                                                      Json message, QByteArray apiKey,
                                                      QString token, std::weak_ptr<int> alive)
{
    Identified identified;
    try {
        QCoro::Task<Identified> identifying = self->m_pool.call<Identified>(
            self->m_auth.laneOfToken(token.toUtf8()), [self, apiKey, token]() -> Identified {
                // A refused token is a result with a reason for the client. Other exceptions pass
                // on to the outer handler, which only tells him that the check failed.
                try {
                    return {self->identify(apiKey, token), {}};
                } catch (const HttpError& error) {
                    return {std::nullopt, QString::fromUtf8(error.what())};
                }
            });
        identified = co_await identifying;
    } catch (const std::exception& error) {
        qWarning().noquote() << "realtime: a token could not be checked:" << error.what();
        identified.refusal = QStringLiteral("the token could not be checked");
    }
    // This object may have been destroyed during the wait, so this is asked before anything of
    // self is touched.
    if (alive.expired()) {
        co_return;
    }
    // The socket may have closed in the meantime, and then there is nobody left to answer.
    const auto found = std::find_if(self->m_clients.begin(), self->m_clients.end(),
                                    [clientId](const auto& c) { return c->id == clientId; });
    if (found == self->m_clients.end()) {
        co_return;
    }
    Client& client = **found;
    try {
        if (message.at("event") == "phx_join") {
            self->join(client, message, identified);
        } else {
            self->refreshToken(client, message, identified);
        }
    } catch (const std::exception& error) {
        qWarning().noquote() << "realtime: message failed:" << error.what();
        self->reply(client, message, false, Json{{"reason", "internal error"}});
    }
    // Cleared before the loop, as receive would otherwise put the messages back into the queue.
    client.busy = false;
    // If a waiting message is itself a join, it sets busy again and ends the loop, and its own
    // coroutine goes on with the rest. With a join, a join and a heartbeat waiting, the heartbeat
    // is answered after the second join.
    while (!client.busy && !client.waiting.empty() && !client.closing) {
        const QString text = std::move(client.waiting.front());
        client.waiting.pop_front();
        self->receive(client, text);
    }
}

// Checks a join from the cheap to the costly and adds the channel only when every part has passed.
// A refusal at any point leaves no channel on the topic, the earlier one being gone already.
void RealtimeApi::join(Client& client, const Json& message, const Identified& identified)
{
    const std::string topic = message.at("topic").get<std::string>();
    // A join replaces an earlier one of the same topic, also when it is refused.
    std::vector<Channel> replaced;
    // The old channel is moved out before it is erased, because its presence still has to be
    // reported.
    std::erase_if(client.channels, [&](Channel& c) {
        if (c.topic != topic) {
            return false;
        }
        replaced.push_back(std::move(c));
        return true;
    });
    // Only after the removal, so that the leave message does not go to the replaced channel.
    for (const Channel& channel : replaced) {
        forgetPresence(channel);
    }
    const auto refuse = [&](const QString& reason) {
        reply(client, message, false, Json{{"reason", utf8(reason)}});
    };
    if (!topic.starts_with("realtime:") || topic.size() == std::string_view("realtime:").size()) {
        refuse(QStringLiteral("the topic must be realtime:<channel name>"));
        return;
    }
    // The replaced channel is no longer counted, so a socket at its limit can still join one of
    // its topics again.
    if (qsizetype(client.channels.size()) >= m_options.realtimeChannelsPerSocket) {
        refuse(QStringLiteral("too many channels on this socket (at most %1)")
                   .arg(m_options.realtimeChannelsPerSocket));
        return;
    }
    const Json payload = message.value("payload", Json::object());
    const Json config = payload.is_object() ? payload.value("config", Json::object()) : Json();
    const Json wanted =
        config.is_object() ? config.value("postgres_changes", Json::array()) : Json();
    // Also catches a payload or a config that is not an object, since both lead to a null here.
    // The payload is therefore known to be an object from here on.
    if (!wanted.is_array()) {
        refuse(QStringLiteral("config.postgres_changes must be a list"));
        return;
    }
    const Json token = payload.value("access_token", Json());
    if (!token.is_null() && !token.is_string()) {
        refuse(QStringLiteral("access_token must be a text"));
        return;
    }

    const Json broadcastConfig = config.is_object() ? config.value("broadcast", Json()) : Json();
    const Json presenceConfig = config.is_object() ? config.value("presence", Json()) : Json();
    if (config.is_object() && config.value("private", false) == true) {
        refuse(QStringLiteral("private channels are not served by this server"));
        return;
    }
    if (channelsOn(topic) >= kMaxChannelsPerTopic) {
        refuse(QStringLiteral("too many channels on this topic (at most %1)")
                   .arg(kMaxChannelsPerTopic));
        return;
    }

    Channel channel;
    // Used up even if the join is refused further down; serials have to differ, not to follow
    // without gaps.
    channel.serial = ++m_lastChannelSerial;
    channel.topic = topic;
    channel.broadcastSelf =
        broadcastConfig.is_object() && broadcastConfig.value("self", false) == true;
    // A key of its own or "enabled": true makes the channel follow the presence of its topic.
    if (presenceConfig.is_object()) {
        channel.presenceKey = stringField(presenceConfig, "key");
        channel.followsPresence =
            !channel.presenceKey.empty() || presenceConfig.value("enabled", false) == true;
    }
    // Without a key each channel gets a random one, or all keyless channels of a topic would share
    // a single entry.
    if (channel.presenceKey.empty()) {
        channel.presenceKey = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    // Without a join_ref the join's own ref names the channel.
    channel.joinRef = message.value("join_ref", Json());
    if (channel.joinRef.is_null()) {
        channel.joinRef = message.value("ref", Json());
    }
    // The token was checked before join was called, but its refusal is reported only after the
    // form of the message has been found good.
    if (!identified.identity) {
        refuse(identified.refusal);
        return;
    }
    channel.identity = *identified.identity;
    // Nothing to leave out of the count, as an earlier channel of this topic has already been
    // removed.
    if (const QString refusal = socketCapRefusal(client, channel.identity, nullptr);
        !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }

    Json accepted = Json::array();
    // Counted in a local variable and stored back only at the end, so a refused join uses up no
    // ids.
    int nextId = m_nextSubscriptionId;
    for (const Json& entry : wanted) {
        if (!entry.is_object()) {
            refuse(QStringLiteral("each postgres_changes entry must be an object"));
            return;
        }
        Subscription subscription;
        subscription.id = nextId++;
        subscription.event = qtext(stringField(entry, "event"));
        // A missing schema means public. One that is there but not a text becomes empty and is
        // refused below.
        const QString schema = entry.contains("schema") ? qtext(stringField(entry, "schema"))
                                                        : QStringLiteral("public");
        subscription.table = qtext(stringField(entry, "table"));
        const QString filter = qtext(stringField(entry, "filter"));
        const QString& event = subscription.event;
        if (event != QLatin1String("*") && event != QLatin1String("INSERT") &&
            event != QLatin1String("UPDATE") && event != QLatin1String("DELETE")) {
            refuse(QStringLiteral("event must be *, INSERT, UPDATE or DELETE"));
            return;
        }
        if (schema != QLatin1String("public")) {
            refuse(QStringLiteral("only the schema public has row changes"));
            return;
        }
        // "*" and no table at all both mean every followed table.
        if (subscription.table == QLatin1String("*")) {
            subscription.table.clear();
        }
        if (!subscription.table.isEmpty() && !m_tables.contains(subscription.table)) {
            refuse(QStringLiteral("table %1 has no row changes").arg(subscription.table));
            return;
        }
        if (!filter.isEmpty()) {
            // Split at the first equals sign: user_id=eq.42 gives the column user_id and the
            // condition eq.42. A filter needs a table, because its column is checked against that
            // table's columns.
            const qsizetype equals = filter.indexOf(QLatin1Char('='));
            const QString column = filter.left(equals);
            if (subscription.table.isEmpty() || equals <= 0 ||
                !m_tables.value(subscription.table).columns.contains(column)) {
                refuse(QStringLiteral("filter %1 does not name a column of the table").arg(filter));
                return;
            }
            try {
                subscription.filter = parseRestFilter(column, filter.mid(equals + 1));
            } catch (const RestQueryError& error) {
                refuse(QString::fromStdString(error.what()));
                return;
            }
            // filterMatches knows neither these operators nor the negation, so such a filter would
            // silently match the wrong rows or none.
            const FilterOp op = subscription.filter->op;
            if (subscription.filter->negated || op == FilterOp::Is || op == FilterOp::Like ||
                op == FilterOp::Ilike) {
                refuse(QStringLiteral("filters are eq, neq, lt, lte, gt, gte or in"));
                return;
            }
        }
        // Repeats the entry as it was understood, with its id, so that the client can tie the ids
        // to its own handlers.
        Json item{{"id", subscription.id},
                  {"event", utf8(subscription.event)},
                  {"schema", "public"},
                  {"table", subscription.table.isEmpty() ? "*" : utf8(subscription.table)}};
        if (!filter.isEmpty()) {
            item["filter"] = utf8(filter);
        }
        accepted.push_back(std::move(item));
        channel.subscriptions.push_back(std::move(subscription));
    }
    m_nextSubscriptionId = nextId;
    // Both are read now, since the channel is moved into the list next.
    const bool subscribed = !channel.subscriptions.empty();
    const bool followsPresence = channel.followsPresence;
    client.channels.push_back(std::move(channel));
    // The reply goes first, so that the client knows the channel is joined before the presence
    // state and the system message reach it.
    reply(client, message, true, Json{{"postgres_changes", std::move(accepted)}});
    if (followsPresence) {
        send(client, topic, "presence_state", presenceState(topic), nullptr,
             client.channels.back().joinRef);
    }
    if (subscribed) {
        systemMessage(client, client.channels.back(), true,
                      QStringLiteral("Subscribed to PostgreSQL"));
    }
}

// Removes the channel, reports its presence as gone, then answers the request and closes the topic
// towards the client.
void RealtimeApi::leave(Client& client, const Json& message)
{
    const std::string topic = message.at("topic").get<std::string>();
    Json joinRef;
    std::vector<Channel> left;
    std::erase_if(client.channels, [&](Channel& c) {
        if (c.topic != topic) {
            return false;
        }
        // Both must be done before the erase: the closing message still needs the ref, and
        // forgetPresence the channel.
        joinRef = c.joinRef;
        left.push_back(std::move(c));
        return true;
    });
    for (const Channel& channel : left) {
        forgetPresence(channel);
    }
    reply(client, message, true, Json::object());
    send(client, topic, "phx_close", Json::object(), message.value("ref", Json()), joinRef);
}

// Gives a channel a new identity, or stops it when the token is refused. The subscriptions stay as
// they are in both cases.
void RealtimeApi::refreshToken(Client& client, const Json& message, const Identified& identified)
{
    const std::string topic = message.at("topic").get<std::string>();
    Channel* channel = nullptr;
    for (Channel& candidate : client.channels) {
        if (candidate.topic == topic) {
            channel = &candidate;
        }
    }
    if (channel == nullptr) {
        // Left while the token was checked.
        reply(client, message, false, Json{{"reason", "unmatched topic"}});
        return;
    }
    // Empty when the token was good; the cap may still fill it below.
    QString refusal = identified.refusal;
    if (identified.identity) {
        // Else moving channels to another user would get round the cap on his sockets.
        refusal = socketCapRefusal(client, *identified.identity, channel);
        // The identity changes only once the cap allows it.
        if (refusal.isEmpty()) {
            channel->identity = *identified.identity;
        }
    }
    if (!refusal.isEmpty()) {
        // A bad refresh must not leave the old identity in force.
        channel->authorized = false;
        reply(client, message, false, Json{{"reason", utf8(refusal)}});
        return;
    }
    // Also revives a channel that was stopped by an earlier bad refresh or an ended session, and
    // lets the next problem be reported again.
    channel->authorized = true;
    channel->problemReported = false;
    reply(client, message, true, Json::object());
}

// Goes through all sockets at each join, which spares a counter that every way of losing a channel
// would have to keep right.
qsizetype RealtimeApi::channelsOn(const std::string& topic) const
{
    qsizetype count = 0;
    for (const auto& client : m_clients) {
        for (const Channel& channel : client->channels) {
            count += channel.topic == topic ? 1 : 0;
        }
    }
    return count;
}

// Counts a broadcast or presence message against its socket's second and answers with the refusal
// itself, so a caller only has to return on false.
bool RealtimeApi::admitMessage(Client& client, const Json& message)
{
    const qint64 nowMs = m_options.clock().toMSecsSinceEpoch();
    // The window starts with the first message after the last one ran out, not at a full second. A
    // clock set back starts a new one too, or the count would stand until the old time came round
    // again.
    if (nowMs - client.messageWindowStartMs >= 1000 || nowMs < client.messageWindowStartMs) {
        client.messageWindowStartMs = nowMs;
        client.messagesInWindow = 0;
    }
    // Refused messages count as well, so going on sending does not help until the window has
    // passed.
    if (++client.messagesInWindow <= kMaxMessagesPerSecond) {
        return true;
    }
    reply(client, message, false,
          Json{{"reason", "too many messages (at most " + std::to_string(kMaxMessagesPerSecond) +
                              " a second)"}});
    return false;
}

// Relays a message to the other channels of the topic, on all sockets, without the database. The
// checks of form, token and size come before admitMessage, so messages refused by them do not use
// up the rate.
void RealtimeApi::broadcast(Client& client, Channel& channel, const Json& message)
{
    const Json payload = message.value("payload", Json());
    if (!payload.is_object() || stringField(payload, "event").empty()) {
        reply(client, message, false, Json{{"reason", "a broadcast needs an event"}});
        return;
    }
    if (!channel.authorized || channel.identity.expiresAt <= m_options.clock()) {
        reply(client, message, false, Json{{"reason", "the channel's token is not valid"}});
        return;
    }
    // Built anew from the known fields, so nothing else the sender put into the payload is passed
    // on.
    Json relayed{{"type", "broadcast"},
                 {"event", payload.at("event")},
                 {"payload", payload.value("payload", Json::object())}};
    // Dumped once, both to measure the size as it will be relayed and to be sent to every
    // receiver.
    const std::string text = relayed.dump();
    if (text.size() > kMaxBroadcastBytes) {
        reply(client, message, false,
              Json{{"reason",
                    "a broadcast is at most " + std::to_string(kMaxBroadcastBytes) + " bytes"}});
        return;
    }
    if (!admitMessage(client, message)) {
        return;
    }
    const QDateTime now = m_options.clock();
    for (const auto& receiver : m_clients) {
        if (receiver->closing) {
            continue;
        }
        for (const Channel& other : receiver->channels) {
            // Only the very channel that sent it is left out; other sockets of the same user do
            // receive the message. With broadcastSelf the sender's channel gets it as well.
            if (other.topic != channel.topic || !other.authorized ||
                other.identity.expiresAt <= now || (&other == &channel && !channel.broadcastSelf)) {
                continue;
            }
            receiver->socket->sendTextMessage(qtext(
                frame(receiver->shape, other.topic, "broadcast", text, nullptr, other.joinRef)));
        }
    }
    // Acknowledged even if nobody else is on the topic.
    reply(client, message, true, Json::object());
}

// Collects who is present on a topic, by key. Two channels with the key ada give one entry with
// two metas.
Json RealtimeApi::presenceState(const std::string& topic) const
{
    Json state = Json::object();
    for (const auto& client : m_clients) {
        for (const Channel& channel : client->channels) {
            if (channel.topic == topic && !channel.presenceMeta.is_null()) {
                Json& entry = state[channel.presenceKey];
                // The access above creates a null entry for a new key, which gets its empty list
                // here.
                if (!entry.is_object()) {
                    entry = Json{{"metas", Json::array()}};
                }
                entry["metas"].push_back(channel.presenceMeta);
            }
        }
    }
    return state;
}

// Tells the followers of a topic who came and who went. Both sides have the form of presenceState,
// and an empty object means no one.
void RealtimeApi::sendPresenceDiff(const std::string& topic, const Json& joins, const Json& leaves)
{
    const std::string payload = Json{{"joins", joins}, {"leaves", leaves}}.dump();
    for (const auto& client : m_clients) {
        if (client->closing) {
            continue;
        }
        for (const Channel& channel : client->channels) {
            if (channel.topic == topic && channel.followsPresence && channel.authorized) {
                client->socket->sendTextMessage(qtext(frame(client->shape, topic, "presence_diff",
                                                            payload, nullptr, channel.joinRef)));
            }
        }
    }
}

// Reports the channel's state as gone. Each caller has taken the channel out of the lists before,
// so it does not get its own leave.
void RealtimeApi::forgetPresence(const Channel& channel)
{
    // Nothing was tracked, so the others never heard of this channel.
    if (channel.presenceMeta.is_null()) {
        return;
    }
    sendPresenceDiff(
        channel.topic, Json::object(),
        Json{{channel.presenceKey, Json{{"metas", Json::array({channel.presenceMeta})}}}});
}

void RealtimeApi::presence(Client& client, Channel& channel, const Json& message)
{
    const Json payload = message.value("payload", Json());
    const std::string event = payload.is_object() ? stringField(payload, "event") : "";
    if (event != "track" && event != "untrack") {
        reply(client, message, false, Json{{"reason", "presence events are track and untrack"}});
        return;
    }
    if (!channel.authorized || channel.identity.expiresAt <= m_options.clock()) {
        reply(client, message, false, Json{{"reason", "the channel's token is not valid"}});
        return;
    }
    if (!admitMessage(client, message)) {
        return;
    }
    // A copy, because the old state still has to be reported as a leave after the new one has
    // replaced it.
    const Json before = channel.presenceMeta;
    if (event == "untrack") {
        channel.presenceMeta = nullptr;
    } else {
        const Json state = payload.value("payload", Json::object());
        // Checked before anything changes, so a refused track leaves the earlier state in place.
        if (!state.is_object() || state.dump().size() > kMaxPresenceBytes) {
            reply(client, message, false,
                  Json{{"reason", "a presence is an object of at most " +
                                      std::to_string(kMaxPresenceBytes) + " bytes"}});
            return;
        }
        Json meta = state;
        // New with each track, so clients can tell the new state from the one it replaces. It
        // overwrites a phx_ref the client may have sent.
        meta["phx_ref"] = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces));
        channel.presenceMeta = std::move(meta);
        // Whoever shows himself also gets to see the others, even if the join did not ask for it.
        channel.followsPresence = true;
    }
    reply(client, message, true, Json::object());
    const auto entry = [&](const Json& meta) {
        return meta.is_null() ? Json::object()
                              : Json{{channel.presenceKey, Json{{"metas", Json::array({meta})}}}};
    };
    // A second track sends the new state under joins and the old one under leaves; an untrack
    // without a track sends nothing.
    if (!before.is_null() || !channel.presenceMeta.is_null()) {
        sendPresenceDiff(channel.topic, entry(channel.presenceMeta), entry(before));
    }
}

// Turns a notification into a change, or nothing if it cannot be used. Runs on a pool worker with
// that worker's database.
std::optional<RealtimeApi::Change> RealtimeApi::parseChange(Database& database,
                                                            const QByteArray& notification) const
{
    Json parsed = Json::parse(notification.toStdString(), nullptr, false);
    // PostgreSQL limits the size of a notification, so a big change is parked in a table and only
    // its id is sent.
    if (parsed.is_object() && parsed.contains("large")) {
        const SqlResult parked = database.exec(
            QStringLiteral("select payload from realtime.large_changes where id = $1::bigint"),
            {qtext(parsed.at("large").dump())});
        if (parked.isEmpty()) {
            qWarning() << "realtime: a large change was gone before it was read";
            return std::nullopt;
        }
        parsed = Json::parse(utf8(parked.text(0, u"payload")), nullptr, false);
    }
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    Change change;
    change.schema = qtext(stringField(parsed, "schema"));
    change.table = qtext(stringField(parsed, "table"));
    change.type = qtext(stringField(parsed, "type"));
    change.key = parsed.value("key", Json());
    change.record = parsed.value("record", Json());
    change.oldRecord = parsed.value("old_record", Json());
    // A table that was not known at the start still gets its data, but with an empty list of
    // columns.
    const auto table = m_tables.find(change.table);
    // Stock clients convert each value by its column's type and cannot do without the list.
    Json data{{"schema", parsed.value("schema", Json())},
              {"table", parsed.value("table", Json())},
              {"commit_timestamp", parsed.value("commit_timestamp", Json())},
              {"type", parsed.value("type", Json())},
              {"columns", table != m_tables.end() ? table->columnTypes : Json::array()}};
    // Left out rather than sent as null: a delete has no record and an insert no old one.
    if (!change.record.is_null()) {
        data["record"] = change.record;
    }
    if (!change.oldRecord.is_null()) {
        data["old_record"] = change.oldRecord;
    }
    // Sent with every change, and always null here.
    data["errors"] = nullptr;
    change.data = data.dump();
    return change;
}

std::vector<RealtimeApi::Change>
RealtimeApi::parseChanges(Database& database, const std::vector<QByteArray>& notifications) const
{
    std::vector<Change> changes;
    for (const QByteArray& notification : notifications) {
        // Inside the loop, so that one unreadable change does not cost the others of the batch.
        try {
            if (std::optional<Change> change = parseChange(database, notification)) {
                if (change->schema == QLatin1String("public")) {
                    changes.push_back(std::move(*change));
                }
            }
        } catch (const std::exception& error) {
            qWarning().noquote() << "realtime: a change could not be read:" << error.what();
        }
    }
    return changes;
}

// Asks the database which of the changed rows each reader can see, and gives the indexes of the
// visible changes by reader. An empty reader stands for the anonymous role.
QHash<QString, QSet<int>> RealtimeApi::readBack(Database& database, const ReadBack& wanted,
                                                const std::vector<Change>& changes) const
{
    // Readers of each table and role, with every change of that table any of them wants: one
    // statement reads them all back, as each reader in turn.
    struct TableRead {
        QStringList readers;
        std::vector<int> indexes;
    };
    QHash<QString, TableRead> reads; // "role\ntable"
    for (auto reader = wanted.cbegin(); reader != wanted.cend(); ++reader) {
        const bool anonymous = reader.key().isEmpty();
        for (auto table = reader->cbegin(); table != reader->cend(); ++table) {
            const TableInfo info = m_tables.value(table.key());
            // Without a key the row cannot be found again, and without the right to select the
            // answer is known. Either way the changes stay out of the result and are not sent.
            if (info.primaryKey.isEmpty() || !(anonymous ? info.anonReads : info.userReads)) {
                continue;
            }
            TableRead& read =
                reads[(anonymous ? QStringLiteral("anon\n") : QStringLiteral("authenticated\n")) +
                      table.key()];
            read.readers.append(reader.key());
            // Puts together what all readers want, so the answer may name a change some reader did
            // not ask for. That has no effect, since send goes by the targets of the plan.
            read.indexes.insert(read.indexes.end(), table->begin(), table->end());
        }
    }
    QHash<QString, QSet<int>> visible;
    for (auto read = reads.begin(); read != reads.end(); ++read) {
        const QString role = read.key().section(QLatin1Char('\n'), 0, 0);
        const QString table = read.key().section(QLatin1Char('\n'), 1);
        std::vector<int>& indexes = read->indexes;
        // Several readers may want the same change; after this each row is read once per
        // statement.
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        Json keys = Json::array();
        // The place of a key in this list is the number the database answers with.
        for (const int index : indexes) {
            keys.push_back(changes[size_t(index)].key);
        }
        Json keyColumns = Json::array();
        for (const QString& column : m_tables.value(table).primaryKey) {
            keyColumns.push_back(utf8(column));
        }
        Json readers = Json::array();
        for (const QString& reader : std::as_const(read->readers)) {
            readers.push_back(utf8(reader));
        }
        try {
            const SqlResult rows = database.exec(
                QStringLiteral("select reader, i from realtime.visible_to($1::regclass, "
                               "array(select json_array_elements_text($2::json)), $3::json, $4, "
                               "array(select json_array_elements_text($5::json)))"),
                {QStringLiteral("public.") + quoted(table), qtext(keyColumns.dump()),
                 qtext(keys.dump()), role, qtext(readers.dump())});
            for (int row = 0; row < rows.rowCount(); ++row) {
                // Turns the place in the key list back into the change: with the indexes 2 and 5,
                // an answer of 1 means change 5.
                visible[rows.text(row, u"reader")].insert(indexes[size_t(rows.integer(row, u"i"))]);
            }
        } catch (const DatabaseError& error) {
            qWarning().noquote() << "realtime: reading changes back failed:" << error.sqlState();
        }
    }
    return visible;
}

// Queues what the listener brings and starts the delivery unless it is already running; a running
// one finds the new entries by itself.
void RealtimeApi::deliver(const std::vector<QByteArray>& notifications)
{
    if (m_clients.empty()) {
        // Nobody listens: the changes are not even read (parked ones expire on their own).
        return;
    }
    m_pending.insert(m_pending.end(), notifications.begin(), notifications.end());
    if (!m_delivering) {
        m_delivering = true;
        deliverPending(this, m_alive);
    }
}

// Works off the queue batch by batch. After each wait it asks first whether this object still
// lives, and plan and send run without a wait inside, so the list of sockets cannot change under
// them.
RealtimeApi::Background RealtimeApi::deliverPending(RealtimeApi* self, std::weak_ptr<int> alive)
{
    // One batch at a time, so that changes reach every socket in commit order; what arrives
    // meanwhile makes the next batch.
    while (!self->m_pending.empty()) {
        // Reading a batch back as each reader costs about the same for one change as for ten:
        // under a stream of changes, batches start at most every kBatchSpacing and each takes
        // what came meanwhile. A change after a quiet spell goes at once.
        if (self->m_lastBatch.isValid()) {
            // If the last batch started 15 ms ago, 25 ms are left to wait; after 40 ms or more
            // there is none.
            const qint64 wait = kBatchSpacing.count() - self->m_lastBatch.elapsed();
            if (wait > 0) {
                QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(wait));
                co_await pause;
                if (alive.expired()) {
                    co_return;
                }
            }
        }
        // Started before the work, so the spacing counts from start to start and a slow batch is
        // not followed by an extra pause.
        self->m_lastBatch.start();
        std::vector<QByteArray> notifications = std::move(self->m_pending);
        // A vector that was moved from may hold anything, so it is emptied before new
        // notifications are added.
        self->m_pending.clear();
        try {
            // Parsing may have to fetch parked changes, so it gets a pool worker and its
            // connection.
            QCoro::Task<std::vector<Change>> parsing = self->m_pool.run<std::vector<Change>>(
                WorkLane::server(), [self, notifications](Database& database) {
                    return self->parseChanges(database, notifications);
                });
            std::vector<Change> changes = co_await parsing;
            if (alive.expired()) {
                co_return;
            }
            // Nothing to send in this batch, but the queue may have filled again in the meantime.
            if (changes.empty() || self->m_clients.empty()) {
                continue;
            }
            Plan plan = self->plan(std::move(changes));
            // No channel wants any of it, which spares the database every access check.
            if (plan.targetCount == 0) {
                continue;
            }
            // A large read back is shared by reader among as many workers as the server's
            // lane may use at once. The batch is sent once every part has answered.
            std::vector<ReadBack> parts =
                splitReaders(plan.question.wanted, self->m_pool.perLane());
            // The first part travels with the question, as judge also looks up sessions and
            // owners, which is needed only once per batch.
            Question question = plan.question;
            question.wanted = std::move(parts.front());
            QCoro::Task<Verdicts> judging = self->m_pool.run<Verdicts>(
                WorkLane::server(), [self, question, changes = plan.changes](Database& database) {
                    return self->judge(database, question, changes);
                });
            std::vector<QCoro::Task<QHash<QString, QSet<int>>>> reading;
            // Starts at 1, part 0 being judge's. All parts are started before the first is waited
            // for, so that they run side by side.
            for (size_t part = 1; part < parts.size(); ++part) {
                reading.push_back(self->m_pool.run<QHash<QString, QSet<int>>>(
                    WorkLane::server(),
                    [self, wanted = std::move(parts[part]), changes = plan.changes](
                        Database& database) { return self->readBack(database, wanted, changes); }));
            }
            Verdicts verdicts = co_await judging;
            for (QCoro::Task<QHash<QString, QSet<int>>>& task : reading) {
                const QHash<QString, QSet<int>> visible = co_await task;
                for (auto reader = visible.cbegin(); reader != visible.cend(); ++reader) {
                    // Each reader is in one part only, so this gathers the parts and never mixes
                    // two answers for the same reader.
                    verdicts.visible[reader.key()].unite(reader.value());
                }
            }
            if (alive.expired()) {
                co_return;
            }
            self->send(plan, verdicts);
        } catch (const std::exception& error) {
            // The loop goes on with self after a failure, so its life has to be checked here too.
            if (alive.expired()) {
                co_return;
            }
            // The failed batch is dropped, and the next one is tried as usual.
            qWarning().noquote() << "realtime: delivery failed:" << error.what();
        }
    }
    // Nothing is waited for between finding the queue empty and this line, so no notification can
    // slip in between and be left lying.
    self->m_delivering = false;
}

// Shares the readers among several workers when there is much to read. A reader is never split,
// and there is always at least one part, even for an empty question, as deliverPending takes the
// first without asking.
std::vector<RealtimeApi::ReadBack> RealtimeApi::splitReaders(const ReadBack& wanted, int parts)
{
    // Each row read back as each reader costs about the same; below this many a second
    // worker would cost more in its own statements than it saves.
    constexpr qsizetype kRowReadsPerPart = 1500;
    qsizetype rowReads = 0;
    for (const auto& tables : wanted) {
        for (const std::vector<int>& indexes : tables) {
            rowReads += qsizetype(indexes.size());
        }
    }
    // With 4000 row reads, 10 readers and 4 workers this gives 4000 / 1500 = 2 parts. There are
    // never more parts than readers, apart from the single empty one.
    const qsizetype count = std::clamp<qsizetype>(
        std::min<qsizetype>(rowReads / kRowReadsPerPart, wanted.size()), 1, std::max(parts, 1));
    std::vector<ReadBack> split(static_cast<size_t>(count));
    size_t next = 0;
    // Deals the readers out in turn by number, not by how many rows each of them wants.
    for (auto reader = wanted.cbegin(); reader != wanted.cend(); ++reader) {
        split[next].insert(reader.key(), reader.value());
        next = (next + 1) % split.size();
    }
    return split;
}

// Matches changes with subscriptions in memory and notes what has to be asked of the database.
// Nothing is allowed yet: a target only says that a channel would like the change.
RealtimeApi::Plan RealtimeApi::plan(std::vector<Change> changes)
{
    Plan plan;
    plan.changes = std::move(changes);
    const std::vector<Change>& all = plan.changes;
    const QDateTime now = m_options.clock();
    // One list of targets per change, at the same index.
    plan.targets.resize(all.size());
    for (size_t index = 0; index < all.size(); ++index) {
        const Change& change = all[index];
        const bool deleted = change.type == QLatin1String("DELETE");
        // A delete has no new row, so its filters look at the old one, which is there in full.
        const Json& row = deleted ? change.oldRecord : change.record;
        for (const auto& client : m_clients) {
            if (client->closing) {
                continue;
            }
            for (Channel& channel : client->channels) {
                if (!channel.authorized) {
                    continue;
                }
                // One message serves all of a channel's subscriptions that match, with all their
                // ids.
                Json ids = Json::array();
                for (const Subscription& subscription : channel.subscriptions) {
                    const bool matches =
                        (subscription.event == QLatin1String("*") ||
                         subscription.event == change.type) &&
                        (subscription.table.isEmpty() || subscription.table == change.table) &&
                        (!subscription.filter || filterMatches(*subscription.filter, row));
                    if (matches) {
                        ids.push_back(subscription.id);
                    }
                }
                if (ids.empty()) {
                    continue;
                }
                // Checked only after a match, so the client is told of the expiry when it first
                // costs him a change, and only once.
                if (channel.identity.expiresAt <= now) {
                    if (!channel.problemReported) {
                        channel.problemReported = true;
                        systemMessage(*client, channel, false, QStringLiteral("Token has expired"));
                    }
                    continue;
                }
                // Anonymous readers have no session that could end.
                if (channel.identity.userId) {
                    plan.question.sessions.insert(channel.identity.sessionId);
                }
                // A deleted row cannot be read back; its readers are found by ownership instead.
                if (!deleted) {
                    std::vector<int>& list =
                        plan.question
                            .wanted[channel.identity.userId.value_or(QString())][change.table];
                    // The changes are visited in rising order, so looking at the last entry is
                    // enough to avoid a double one when a user has several channels.
                    if (list.empty() || list.back() != int(index)) {
                        list.push_back(int(index));
                    }
                }
                // Keeps the user as of now, so that send notices if the channel has changed hands
                // since.
                plan.targets[index].push_back(
                    {client->id, channel.serial, ids.dump(), channel.identity.userId});
                ++plan.targetCount;
            }
        }
        // A deleted row often names its owner only through its deck or game session, so these are
        // collected to be looked up.
        if (deleted && !plan.targets[index].empty()) {
            if (const auto deck = textOf(change.oldRecord, QStringLiteral("deck_id"))) {
                plan.question.deletedDecks.insert(*deck);
            }
            // In the table of the sessions themselves the session is the row's own id.
            const QString sessionColumn = change.table == QLatin1String("game_sessions")
                                              ? QStringLiteral("id")
                                              : QStringLiteral("session_id");
            if (const auto session = textOf(change.oldRecord, sessionColumn)) {
                plan.question.deletedSessions.insert(*session);
            }
        }
    }
    return plan;
}

// Answers the plan's questions from the database on a pool worker. It touches no sockets, only the
// copies it was given and the table catalogue.
RealtimeApi::Verdicts RealtimeApi::judge(Database& database, const Question& question,
                                         const std::vector<Change>& changes) const
{
    Verdicts verdicts;
    // A signed-out session ends delivery as it ends the session's access tokens elsewhere.
    if (!question.sessions.isEmpty()) {
        const SqlResult live = database.exec(
            QStringLiteral("select id::text as id from auth.sessions where id in "
                           "(select value::uuid from json_array_elements_text($1::json))"),
            {qtext(jsonArrayOf(question.sessions).dump())});
        for (int row = 0; row < live.rowCount(); ++row) {
            // Sessions that are not found here count as ended when send looks them up.
            verdicts.liveSessions.insert(live.text(row, u"id"));
        }
    }
    // Inserts and updates: read back by key as each reader.
    verdicts.visible = readBack(database, question.wanted, changes);
    // Deletes: the row is gone, so ownership of the old row decides.
    if (!question.deletedDecks.isEmpty() && m_tables.contains(QStringLiteral("decks"))) {
        const SqlResult owners = database.exec(
            QStringLiteral("select id, user_id::text as owner from public.decks where id in "
                           "(select json_array_elements_text($1::json))"),
            {qtext(jsonArrayOf(question.deletedDecks).dump())});
        for (int row = 0; row < owners.rowCount(); ++row) {
            verdicts.deckOwners.insert(owners.text(row, u"id"), owners.text(row, u"owner"));
        }
    }
    // Host and players of a session both may learn of rows deleted from it. When the session
    // itself was deleted its row is gone, and its host is known from the old row's host_id.
    if (!question.deletedSessions.isEmpty()) {
        const QString ids = qtext(jsonArrayOf(question.deletedSessions).dump());
        // The columns are looked up first, so a database without this table or column does not
        // make the statement fail.
        if (m_tables.value(QStringLiteral("game_sessions")).columns.contains(u"host_id")) {
            const SqlResult hosts = database.exec(
                QStringLiteral("select id::text as s, host_id::text as u from public.game_sessions "
                               "where id::text in (select json_array_elements_text($1::json))"),
                {ids});
            for (int row = 0; row < hosts.rowCount(); ++row) {
                // Session and user joined by a line break in one string, which makes membership a
                // single lookup.
                verdicts.sessionMembers.insert(hosts.text(row, u"s") + u'\n' +
                                               hosts.text(row, u"u"));
            }
        }
        const QStringList playerColumns = m_tables.value(QStringLiteral("game_players")).columns;
        if (playerColumns.contains(u"session_id") && playerColumns.contains(u"user_id")) {
            const SqlResult players = database.exec(
                QStringLiteral("select session_id::text as s, user_id::text as u "
                               "from public.game_players where user_id is not null and "
                               "session_id::text in (select json_array_elements_text($1::json))"),
                {ids});
            for (int row = 0; row < players.rowCount(); ++row) {
                verdicts.sessionMembers.insert(players.text(row, u"s") + u'\n' +
                                               players.text(row, u"u"));
            }
        }
    }
    return verdicts;
}

// Sends a judged batch. Every target is checked once more against the present state of its socket
// and channel, because both may have changed during the database calls.
void RealtimeApi::send(const Plan& plan, const Verdicts& verdicts)
{
    // Whether a user may learn of a deleted row: he is named in it, owns its deck, or hosts or
    // plays in its game session. Anonymous readers get no deletes at all.
    const auto ownsDeleted = [&](const Change& change, const std::optional<QString>& userId) {
        if (!userId) {
            return false;
        }
        const Json& old = change.oldRecord;
        for (const char* column : {"user_id", "receiver_id", "owner_id", "host_id"}) {
            // The user is known here, so a column that is missing or null cannot match.
            if (textOf(old, QLatin1String(column)) == userId) {
                return true;
            }
        }
        // A deck that was not found gives an empty owner, which is no user's id.
        if (const auto deck = textOf(old, QStringLiteral("deck_id"));
            deck && verdicts.deckOwners.value(*deck) == *userId) {
            return true;
        }
        const auto session = textOf(old, change.table == QLatin1String("game_sessions")
                                             ? QStringLiteral("id")
                                             : QStringLiteral("session_id"));
        return session && verdicts.sessionMembers.contains(*session + u'\n' + *userId);
    };
    // Sockets and channels may have gone or been joined again while the database was asked.
    QHash<quint64, Client*> clients;
    // Leaves out closing sockets, so their targets are passed over like those of sockets that are
    // gone.
    for (const auto& client : m_clients) {
        if (!client->closing) {
            clients.insert(client->id, client.get());
        }
    }
    for (size_t index = 0; index < plan.changes.size(); ++index) {
        const Change& change = plan.changes[index];
        const bool deleted = change.type == QLatin1String("DELETE");
        for (const Target& target : plan.targets[index]) {
            Client* client = clients.value(target.clientId);
            if (client == nullptr) {
                continue;
            }
            // Found by serial and not by topic, so a channel that was left and joined again gets
            // nothing meant for the old one.
            const auto channel =
                std::find_if(client->channels.begin(), client->channels.end(),
                             [&](const Channel& c) { return c.serial == target.channelSerial; });
            // After a change of user the verdicts belong to the former reader and must not be used
            // for the new one.
            if (channel == client->channels.end() || !channel->authorized ||
                channel->identity.userId != target.reader) {
                continue;
            }
            // The channel is stopped until a good token refresh, and its client is told once.
            if (channel->identity.userId &&
                !verdicts.liveSessions.contains(channel->identity.sessionId)) {
                channel->authorized = false;
                if (!channel->problemReported) {
                    channel->problemReported = true;
                    systemMessage(*client, *channel, false, QStringLiteral("Session has ended"));
                }
                continue;
            }
            // Inserts and updates go by what the database let this reader see, deletes by the
            // ownership of the old row.
            const bool allowed =
                deleted ? ownsDeleted(change, channel->identity.userId)
                        : verdicts.visible.value(channel->identity.userId.value_or(QString()))
                              .contains(int(index));
            if (!allowed) {
                continue;
            }
            // Both parts are JSON already and are only joined, giving {"ids":[3],"data":{...}};
            // the big part was written once for all receivers.
            const std::string payload =
                R"({"ids":)" + target.ids + R"(,"data":)" + change.data + '}';
            client->socket->sendTextMessage(
                qtext(frame(client->shape, channel->topic, "postgres_changes", payload, nullptr,
                            channel->joinRef)));
        }
    }
}

} // namespace tavora::backend
