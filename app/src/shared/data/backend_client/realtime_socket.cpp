/*
 * Keeps one websocket to the backend's realtime service and shares it among topic channels,
 * reporting database row changes to their callbacks. A SocketChannel and the RealtimeSocket hold
 * the same ChannelState, so coroutines can finish after the handle is gone. join() opens the
 * connection when needed, sends phx_join and records listener ids; onText() routes replies by ref
 * to waiting coroutines and row changes through dispatchChange(). A loss clears the joins but
 * keeps the caller's wish, from which onConnected() rejoins after a growing wait. Code resuming
 * after a wait must check the shared m_alive flag before touching the socket.
 */
#include "realtime_socket.h"

#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "backend_client.h"
#include "src/core/log.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

namespace {

const QString kPhoenixTopic = QStringLiteral("phoenix");
const QString kTopicPrefix = QStringLiteral("realtime:");

const char* wireName(RowChangeEvent event)
{
    switch (event) {
    case RowChangeEvent::insert:
        return "INSERT";
    case RowChangeEvent::update:
        return "UPDATE";
    case RowChangeEvent::remove:
        return "DELETE";
    }
    return "*";
}

// Matches the exact upper-case names; for any other type the empty result makes dispatchChange()
// drop the message.
std::optional<RowChangeEvent> eventOfWireName(const QString& name)
{
    if (name == QLatin1String("INSERT"))
        return RowChangeEvent::insert;
    if (name == QLatin1String("UPDATE"))
        return RowChangeEvent::update;
    if (name == QLatin1String("DELETE"))
        return RowChangeEvent::remove;
    return std::nullopt;
}

// Refs are ours and sent as text, but the server echoes whatever JSON value it got.
QString refText(const Json& message, std::string_view key)
{
    // A ref that comes back as the number 7 is dumped as "7" and so still finds the entry stored
    // under the text "7". Absent and null both give an empty string.
    const auto it = message.find(key);
    if (it == message.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QString reasonOf(const Json& answer)
{
    const auto response = answer.find("response");
    if (response != answer.end() && response->is_object()) {
        const QString reason = looseString(*response, "reason").value_or(QString());
        if (!reason.isEmpty())
            return redactSecrets(reason);
    }
    return QStringLiteral("no reason given");
}

} // namespace

// What the caller wants and what the server has confirmed are kept apart: `wanted` survives a lost
// connection, while `joined`, `joinRef` and the ids belong to one join and are cleared with it.
struct RealtimeSocket::ChannelState {
    struct Listener {
        RowChangeFilter filter;
        std::function<void(const RowChange&)> callback;
    };

    QString name;  // as the caller gave it
    QString topic; // on the wire
    std::vector<Listener> listeners;
    QHash<qint64, std::size_t> listenerOfId; // the server's listener ids of the current join
    bool wanted = false;                     // subscribed and not left since
    // Set from the start of join() to its end, including the wait for the connection and the
    // token, so that no second join is started meanwhile and closeIfUnused() leaves the socket
    // alone.
    bool joining = false;                    // a join is under way
    bool joined = false;
    QString joinRef; // of the current join, sent or done
};

// One topic on the shared socket. The state outlives this handle while a join or leave of
// it is still running.
class SocketChannel final : public RealtimeChannel {
public:
    SocketChannel(RealtimeSocket& socket, std::shared_ptr<RealtimeSocket::ChannelState> state)
        : m_socket(&socket), m_alive(socket.m_alive), m_state(std::move(state))
    {
    }

    ~SocketChannel() override
    {
        // Cleared even when the socket object is gone, because a join still running reads it to
        // decide whether to go on.
        m_state->wanted = false;
        if (*m_alive)
            m_socket->forget(m_state);
    }

    void onRowChange(RowChangeFilter filter,
                     std::function<void(const RowChange&)> callback) override
    {
        // The listeners are sent with the join, so one added after phx_join went out is not part
        // of it and is announced to the server with the next join.
        m_state->listeners.push_back({std::move(filter), std::move(callback)});
    }

    QCoro::Task<> subscribe() override
    {
        if (!*m_alive)
            throw std::runtime_error("realtime connection is shut down");
        // The handle may be destroyed while the join is awaited, so everything needed afterwards
        // is copied into the coroutine's own locals; members must not be used past the co_await.
        const auto alive = m_alive;
        const auto state = m_state;
        RealtimeSocket* socket = m_socket;
        state->wanted = true;
        bool failed = false;
        std::exception_ptr error;
        try {
            auto joining = socket->join(state);
            co_await joining;
        } catch (...) {
            failed = true;
            error = std::current_exception();
        }
        if (failed) {
            // A failed subscribe withdraws the wish, so the retry timer does not rejoin behind a
            // caller who was told it failed. A channel that was subscribed and then lost its
            // connection keeps the wish and is rejoined.
            state->wanted = false;
            if (*alive)
                socket->closeIfUnused();
            std::rethrow_exception(error);
        }
    }

    QCoro::Task<> unsubscribe() override
    {
        // Withdrawn before leave() so that a join still waiting for the connection or the token
        // ends without sending phx_join.
        m_state->wanted = false;
        if (!*m_alive)
            co_return;
        auto leaving = m_socket->leave(m_state);
        co_await leaving;
    }

private:
    RealtimeSocket* m_socket;
    std::shared_ptr<bool> m_alive; // the socket's
    std::shared_ptr<RealtimeSocket::ChannelState> m_state;
};

RealtimeSocket::RealtimeSocket(Clock& clock, BackendClient& client)
    : m_client(client), m_clock(clock)
{
    // The server keeps using the token it was given at the join, so a new one has to be sent to
    // channels that are already open.
    connect(&m_client, &BackendClient::authStateChanged, this, [this](AuthEvent event) {
        if (event == AuthEvent::tokenRefreshed || event == AuthEvent::signedIn)
            detach(pushAccessToken(), QStringLiteral("realtime access token"));
    });
}

RealtimeSocket::~RealtimeSocket()
{
    // Waiters resumed below see the socket as gone and touch nothing of it.
    *m_alive = false;
    m_clock.cancel(m_heartbeatTimer);
    m_clock.cancel(m_retryTimer);
    if (m_socket) {
        // Our handlers are cut off first, otherwise abort() could run lose() on a half-destroyed
        // object.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    const auto gone =
        std::make_exception_ptr(std::runtime_error("realtime connection is shut down"));
    if (auto open = std::exchange(m_openWait, std::nullopt))
        open->completeError(gone);
    const auto replies = std::exchange(m_replies, {});
    for (auto reply : replies)
        reply.completeError(gone);
}

std::unique_ptr<RealtimeChannel> RealtimeSocket::channel(const QString& topic)
{
    // Each call makes its own state, even for a topic already in use; messages are told apart by
    // the join ref.
    auto state = std::make_shared<ChannelState>();
    state->name = topic;
    state->topic = kTopicPrefix + topic;
    m_channels.append(state);
    return std::make_unique<SocketChannel>(*this, std::move(state));
}

bool RealtimeSocket::isOpen() const
{
    return m_open;
}

std::optional<std::chrono::seconds> RealtimeSocket::pendingRetryDelay() const
{
    return m_pendingRetryDelay;
}

bool RealtimeSocket::anyWanted() const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const auto& channel) { return channel->wanted; });
}

// ---- channels

QCoro::Task<> RealtimeSocket::join(std::shared_ptr<ChannelState> channel)
{
    // The shared_ptr parameter and this copy of the flag live in the coroutine, so both can still
    // be read after the handle or the socket object has been destroyed during a wait.
    const auto alive = m_alive;
    channel->joining = true;
    std::exception_ptr error;
    try {
        if (!m_open) {
            openSocket();
            // openSocket() does nothing while a connection attempt is under way, so several joins
            // wait on the same m_openWait.
            auto opening = m_openWait->wait();
            co_await opening;
            if (!*alive)
                throw std::runtime_error("realtime connection is shut down");
        }
        auto tokenTask = m_client.bearerToken();
        const QByteArray token = co_await tokenTask;
        if (!*alive)
            throw std::runtime_error("realtime connection is shut down");
        if (channel->wanted) {
            // The connection was open before the token was fetched but may have dropped during
            // that wait, so it is checked again.
            if (!m_open)
                throw std::runtime_error("realtime connection lost");
            Json changes = Json::array();
            for (const auto& listener : channel->listeners) {
                Json entry{{"event", wireName(listener.filter.event)},
                           {"schema", listener.filter.schema.isEmpty()
                                          ? std::string("public")
                                          : listener.filter.schema.toStdString()},
                           {"table", listener.filter.table.toStdString()}};
                if (!listener.filter.filter.isEmpty())
                    entry["filter"] = listener.filter.filter.toStdString();
                changes.push_back(std::move(entry));
            }
            Json payload{{"config", {{"postgres_changes", std::move(changes)}}}};
            // Signed out, the anonymous key is no user's token: the channel reads as anon.
            if (token != m_client.settings().anonKey)
                payload["access_token"] = token.toStdString();
            // The join uses one ref both as its message ref and as its join ref. With "7", the
            // reply is found under "7" and later messages of this join carry join_ref "7".
            const QString ref = nextRef();
            // Stored before the request goes out, so that a leave during the wait can clear it and
            // the check after the answer notices.
            channel->joinRef = ref;
            channel->joined = false;
            channel->listenerOfId.clear();
            Completer<Json> reply =
                request(channel->topic, "phx_join", std::move(payload), ref, ref);
            auto answering = reply.wait();
            const Json answer = co_await answering;
            if (!*alive)
                throw std::runtime_error("realtime connection is shut down");
            if (channel->joinRef != ref) {
                // Left or joined anew meanwhile.
            } else if (looseString(answer, "status") != QLatin1String("ok")) {
                channel->joinRef.clear();
                throw std::runtime_error(QStringLiteral("realtime join refused: %1")
                                             .arg(reasonOf(answer))
                                             .toStdString());
            } else {
                const Json* response = optObject(answer, "response");
                const Json* ids = response ? optArray(*response, "postgres_changes") : nullptr;
                if (ids) {
                    // Ids are matched to listeners by position: an answer with ids 41 and 42 maps
                    // 41 to listener 0 and 42 to listener 1. The shorter of the two lists sets the
                    // limit.
                    for (std::size_t i = 0; i < ids->size() && i < channel->listeners.size(); ++i) {
                        if (const auto id = optInt((*ids)[i], "id"))
                            channel->listenerOfId.insert(*id, i);
                    }
                }
                channel->joined = true;
                if (!channel->wanted) {
                    // Left while the join was under way.
                    auto leaving = leave(channel);
                    co_await leaving;
                } else {
                    emit joined(channel->name);
                }
            }
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Must be reset on failure too, or onConnected() would skip this channel on each later
    // connection and closeIfUnused() would never close the socket.
    channel->joining = false;
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> RealtimeSocket::leave(std::shared_ptr<ChannelState> channel)
{
    const auto alive = m_alive;
    channel->joined = false;
    channel->listenerOfId.clear();
    // Taking the ref out also cancels a join whose answer is still pending: join() then finds a
    // different ref and does not mark the channel as joined. An empty ref means nothing was sent,
    // so no phx_leave is needed.
    const QString joinRef = std::exchange(channel->joinRef, {});
    if (m_open && !joinRef.isEmpty()) {
        Completer<Json> reply = request(channel->topic, "phx_leave", Json::object(), joinRef);
        auto answering = reply.wait();
        try {
            co_await answering;
        } catch (...) {
            // The connection went: the server has dropped the channel with it.
        }
        if (!*alive)
            co_return;
    }
    closeIfUnused();
}

// Called from the handle's destructor, which cannot wait. The leave is therefore sent without
// registering for its reply, and onText() ignores that reply because its ref is unknown.
void RealtimeSocket::forget(const std::shared_ptr<ChannelState>& channel)
{
    m_channels.removeAll(channel);
    if (m_open && !channel->joinRef.isEmpty())
        send(channel->topic, "phx_leave", Json::object(), nextRef(), channel->joinRef);
    channel->joined = false;
    channel->joinRef.clear();
    closeIfUnused();
}

QCoro::Task<> RealtimeSocket::pushAccessToken()
{
    const auto alive = m_alive;
    if (!anyWanted())
        co_return;
    auto tokenTask = m_client.bearerToken();
    const QByteArray token = co_await tokenTask;
    if (!*alive || !m_open || token == m_client.settings().anonKey)
        co_return;
    // Iterates over a copy, since channels may be added or removed while an answer is awaited.
    const auto channels = m_channels;
    for (const auto& channel : channels) {
        if (!channel->wanted || channel->joining)
            continue;
        if (!channel->joined) {
            // A rejoin refused earlier (e.g. for an expired token) may pass now.
            detach(join(channel), QStringLiteral("realtime rejoin"));
            continue;
        }
        // Sent under the channel's current join ref, one channel after another; each answer is
        // awaited before the next token is sent.
        Completer<Json> reply =
            request(channel->topic, "access_token", Json{{"access_token", token.toStdString()}},
                    channel->joinRef);
        auto answering = reply.wait();
        const Json answer = co_await answering;
        if (!*alive)
            co_return;
        if (looseString(answer, "status") == QLatin1String("ok"))
            emit accessTokenAccepted(channel->name);
        else
            logLine(LogKind::Warning,
                    QStringLiteral("Realtime refused the new access token on %1: %2")
                        .arg(channel->name, reasonOf(answer)));
    }
}

// ---- connection

void RealtimeSocket::openSocket()
{
    // A set m_socket means open or still connecting. In both cases a second socket would split the
    // channels over two connections.
    if (m_socket)
        return;
    // This attempt replaces a retry that is still waiting, for example when a new subscribe
    // arrives before the timer fires.
    m_clock.cancel(std::exchange(m_retryTimer, 0));
    m_pendingRetryDelay.reset();
    m_openWait.emplace();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(m_socket, &QWebSocket::connected, this, &RealtimeSocket::onConnected);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &RealtimeSocket::onText);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        const QString code = QString::number(static_cast<int>(m_socket->closeCode()));
        const QString reason = redactSecrets(m_socket->closeReason());
        lose(reason.isEmpty() ? QStringLiteral("closed (%1)").arg(code)
                              : QStringLiteral("closed (%1: %2)").arg(code, reason));
    });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) {
                // A refused connection reports only this; an open one also ends with disconnected.
                if (!m_open)
                    lose(redactSecrets(m_socket->errorString()));
            });
    // The server requires the project key in the address; it is the public anonymous key.
    QUrl url = m_client.settings().realtimeUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), QString::fromUtf8(m_client.settings().anonKey));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    emit connecting();
    m_socket->open(url);
}

void RealtimeSocket::onConnected()
{
    // Set before the waiters are completed, because join() and request() refuse to send while it
    // is false.
    m_open = true;
    m_heartbeatRef.clear();
    scheduleHeartbeat();
    if (auto open = std::exchange(m_openWait, std::nullopt))
        open->complete(true);
    // A resumed waiter may have closed the connection or destroyed this object, so both are
    // checked before going on.
    if (!*m_alive || !m_open)
        return;
    emit opened();
    const auto channels = m_channels;
    for (const auto& channel : channels) {
        // Joins that waited for this connection are marked as joining and continue by themselves;
        // the others are channels left over from an earlier connection.
        if (channel->wanted && !channel->joining && !channel->joined)
            detach(join(channel), QStringLiteral("realtime rejoin of ") + channel->name);
    }
}

// Handles an unwanted end of the connection, from a socket signal or a missed heartbeat. The state
// is fully reset before any waiter is resumed, because that code may subscribe, leave or destroy
// this object and must not find the old connection.
void RealtimeSocket::lose(const QString& why)
{
    if (!m_socket)
        return;
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    // Deleted later because this can run inside one of the socket's own signals.
    socket->deleteLater();
    const bool wasOpen = std::exchange(m_open, false);
    m_clock.cancel(std::exchange(m_heartbeatTimer, 0));
    m_heartbeatRef.clear();
    for (const auto& channel : m_channels) {
        channel->joined = false;
        channel->joinRef.clear();
        channel->listenerOfId.clear();
    }
    if (wasOpen)
        logLine(LogKind::Warning, QStringLiteral("Realtime connection lost: ") + why);
    const auto error = std::make_exception_ptr(
        std::runtime_error(("realtime connection failed: " + why).toStdString()));
    const auto alive = m_alive;
    if (auto open = std::exchange(m_openWait, std::nullopt))
        open->completeError(error);
    // The table is emptied first, so code resumed by the loop can register new requests without
    // disturbing the iteration.
    const auto replies = std::exchange(m_replies, {});
    for (auto reply : replies)
        reply.completeError(error);
    if (!*alive)
        return;
    if (wasOpen)
        emit closed();
    // A resumed waiter or a slot on closed() may already have opened a new connection, which then
    // needs no retry.
    if (!m_socket)
        scheduleRetry();
}

// Closes on purpose once no channel is wanted or joining. Our handlers are disconnected before
// close(), so this end does not reach lose() and starts no retry.
void RealtimeSocket::closeIfUnused()
{
    if (anyWanted() || std::any_of(m_channels.begin(), m_channels.end(),
                                   [](const auto& channel) { return channel->joining; }))
        return;
    m_clock.cancel(std::exchange(m_retryTimer, 0));
    m_pendingRetryDelay.reset();
    m_retryDelay = kFirstRetryDelay;
    if (!m_socket)
        return;
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->close();
    socket->deleteLater();
    m_clock.cancel(std::exchange(m_heartbeatTimer, 0));
    m_heartbeatRef.clear();
    const bool wasOpen = std::exchange(m_open, false);
    if (auto open = std::exchange(m_openWait, std::nullopt))
        open->completeError(
            std::make_exception_ptr(std::runtime_error("realtime connection closed")));
    if (wasOpen && *m_alive)
        emit closed();
}

void RealtimeSocket::scheduleRetry()
{
    if (!anyWanted() || m_retryTimer)
        return;
    const auto delay = m_retryDelay;
    // With a first delay of d the waits run d, 2d, 4d and so on, up to kLongestRetryDelay.
    // Connecting alone does not reset this; onText() does once the server has sent a JSON object,
    // so a server that accepts and drops at once still faces growing waits.
    m_retryDelay = std::min(m_retryDelay * 2, kLongestRetryDelay);
    m_pendingRetryDelay = delay;
    m_retryTimer = m_clock.schedule(delay, this, [this] {
        // Zero stands for no timer pending. It is cleared before openSocket(), which would
        // otherwise cancel a timer that has already fired.
        m_retryTimer = 0;
        m_pendingRetryDelay.reset();
        if (anyWanted())
            openSocket();
    });
}

void RealtimeSocket::scheduleHeartbeat()
{
    m_clock.cancel(m_heartbeatTimer);
    // Fires once and is set again by heartbeat(), so losing the connection ends the chain.
    m_heartbeatTimer = m_clock.schedule(kHeartbeatInterval, this, [this] {
        m_heartbeatTimer = 0;
        heartbeat();
    });
}

void RealtimeSocket::heartbeat()
{
    if (!m_open)
        return;
    // The ref is cleared by onText() when the reply comes. A beat sent at one interval and still
    // unanswered at the next ends the connection there.
    if (!m_heartbeatRef.isEmpty()) {
        // No answer for a whole interval: the connection is dead even if TCP has not noticed.
        lose(QStringLiteral("heartbeat not answered"));
        return;
    }
    m_heartbeatRef = nextRef();
    send(kPhoenixTopic, "heartbeat", Json::object(), m_heartbeatRef, {});
    scheduleHeartbeat();
}

QString RealtimeSocket::nextRef()
{
    // The counter is not restarted for a new connection, so a ref from an earlier one is not
    // reused.
    return QString::number(++m_lastRef);
}

void RealtimeSocket::send(const QString& topic, const char* event, Json payload, const QString& ref,
                          const QString& joinRef)
{
    // Drops the message silently when not open; request() reports that case to its caller instead.
    if (!m_socket || !m_open)
        return;
    Json message{{"topic", topic.toStdString()},
                 {"event", event},
                 {"payload", std::move(payload)},
                 {"ref", ref.toStdString()}};
    message["join_ref"] = joinRef.isEmpty() ? Json() : Json(joinRef.toStdString());
    m_socket->sendTextMessage(QString::fromStdString(dumpJson(message)));
}

// Sends a message and returns a Completer sharing its result with the copy in m_replies, which
// onText() completes or lose() fails. Only a join passes its own ref, as it has to equal the join
// ref.
Completer<Json> RealtimeSocket::request(const QString& topic, const char* event, Json payload,
                                        const QString& joinRef, QString ref)
{
    Completer<Json> reply;
    if (!m_open) {
        reply.completeError(
            std::make_exception_ptr(std::runtime_error("realtime connection is not open")));
        return reply;
    }
    if (ref.isEmpty())
        ref = nextRef();
    // Registered before sending so that the reply always finds its entry.
    m_replies.insert(ref, reply);
    send(topic, event, std::move(payload), ref, joinRef);
    return reply;
}

void RealtimeSocket::onText(const QString& text)
{
    Json message;
    try {
        message = parseJson(text.toUtf8());
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("Realtime sent a frame that is not JSON"));
        return;
    }
    if (!message.is_object())
        return;
    // The server answers: the connection is good, so a later drop starts the waits afresh.
    m_retryDelay = kFirstRetryDelay;
    const QString topic = looseString(message, "topic").value_or(QString());
    const QString event = looseString(message, "event").value_or(QString());
    const auto payloadIt = message.find("payload");
    const Json payload =
        payloadIt != message.end() && payloadIt->is_object() ? *payloadIt : Json::object();

    if (event == QLatin1String("phx_reply")) {
        const QString ref = refText(message, "ref");
        // Heartbeats are not in m_replies, so their ref is compared first.
        if (!ref.isEmpty() && ref == m_heartbeatRef) {
            m_heartbeatRef.clear();
            return;
        }
        auto it = m_replies.find(ref);
        if (it == m_replies.end())
            return;
        Completer<Json> reply = it.value();
        // Erased before completing, because the resumed code may change the table and invalidate
        // the iterator.
        m_replies.erase(it);
        reply.complete(payload);
        return;
    }

    std::shared_ptr<ChannelState> channel;
    const QString joinRef = refText(message, "join_ref");
    for (const auto& candidate : m_channels) {
        // A message from an earlier join is dropped: join_ref "7" no longer matches after a rejoin
        // under "12". Without a join_ref the topic decides. A channel that has left has no ref, so
        // a late phx_close cannot make it rejoin.
        if (candidate->topic == topic && !candidate->joinRef.isEmpty() &&
            (joinRef.isEmpty() || candidate->joinRef == joinRef)) {
            channel = candidate;
            break;
        }
    }
    if (!channel)
        return;

    if (event == QLatin1String("postgres_changes")) {
        if (channel->joined && channel->wanted)
            dispatchChange(channel, payload);
    } else if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
        // The server dropped the channel; one we still want is joined again.
        channel->joined = false;
        channel->joinRef.clear();
        channel->listenerOfId.clear();
        if (channel->wanted && !channel->joining)
            detach(join(channel), QStringLiteral("realtime rejoin of ") + channel->name);
    } else if (event == QLatin1String("system") &&
               looseString(payload, "status") == QLatin1String("error")) {
        logLine(LogKind::Warning,
                QStringLiteral("Realtime paused %1: %2")
                    .arg(channel->name,
                         redactSecrets(looseString(payload, "message").value_or(QString()))));
    }
}

void RealtimeSocket::dispatchChange(const std::shared_ptr<ChannelState>& channel,
                                    const Json& payload)
{
    const Json* data = optObject(payload, "data");
    if (!data)
        return;
    const auto event = eventOfWireName(looseString(*data, "type").value_or(QString()));
    if (!event)
        return;
    RowChange change;
    change.table = looseString(*data, "table").value_or(QString());
    change.event = *event;
    if (const Json* record = optObject(*data, "record"))
        change.newRow = *record;
    if (const Json* old = optObject(*data, "old_record"))
        change.oldRow = *old;

    // Ids name the listeners directly: with 42 mapped to listener 1, ids [42] calls that one, and
    // a repeated id calls it once. An empty list calls none; table and event are compared only
    // when the message has no ids array.
    std::vector<std::size_t> targets;
    if (const Json* ids = optArray(payload, "ids")) {
        for (const Json& id : *ids) {
            if (!id.is_number_integer())
                continue;
            const auto it = channel->listenerOfId.constFind(id.get<qint64>());
            if (it != channel->listenerOfId.cend() &&
                std::find(targets.begin(), targets.end(), it.value()) == targets.end())
                targets.push_back(it.value());
        }
    } else {
        for (std::size_t i = 0; i < channel->listeners.size(); ++i) {
            const RowChangeFilter& filter = channel->listeners[i].filter;
            if ((filter.table == change.table || filter.table == QLatin1String("*")) &&
                filter.event == change.event)
                targets.push_back(i);
        }
    }

    const auto alive = m_alive;
    for (const std::size_t index : targets) {
        // Checked before every call, since the previous callback may have unsubscribed the channel
        // or destroyed the socket. The caller's shared_ptr keeps the channel state valid
        // meanwhile.
        if (!*alive || !channel->wanted || index >= channel->listeners.size())
            return;
        // A copy: the callback may add listeners and move the vector.
        const auto callback = channel->listeners[index].callback;
        if (!callback)
            continue;
        try {
            callback(change);
        } catch (...) {
            // An exception from one listener is logged and the remaining ones still get the
            // change.
            logLine(LogKind::Warning, QStringLiteral("Realtime listener on %1 failed: %2")
                                          .arg(channel->name, rest_requests::caughtErrorText()));
        }
    }
}

} // namespace tavora
