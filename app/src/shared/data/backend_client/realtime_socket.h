#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/json.h"
#include "src/shared/data/realtime_channel.h"

class QWebSocket;

namespace tavora {

class BackendClient;

// The engine's realtime connection to the backend: one websocket shared by every channel,
// opened by the first subscribe and closed when the last channel leaves. It sends heartbeats,
// reconnects with growing waits when the connection drops, joins its channels again once it
// is back and hands a refreshed access token to the joined channels.
class RealtimeSocket final : public QObject, public RealtimeClient {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kHeartbeatInterval{25};
    static constexpr std::chrono::seconds kFirstRetryDelay{1};
    static constexpr std::chrono::seconds kLongestRetryDelay{30};

    // The engine gives the clock of heartbeats and retries.
    RealtimeSocket(Clock& clock, BackendClient& client);
    ~RealtimeSocket() override;

    std::unique_ptr<RealtimeChannel> channel(const QString& topic) override;

    bool isOpen() const;
    // The wait of the reconnection attempt now pending, if one is.
    std::optional<std::chrono::seconds> pendingRetryDelay() const;

    struct ChannelState;

signals:
    // An attempt to open the socket starts.
    void connecting();
    void opened();
    void closed();
    // The server accepted the join of `topic` (the name given to channel()).
    void joined(const QString& topic);
    // The server took a refreshed access token for the joined `topic`.
    void accessTokenAccepted(const QString& topic);

private:
    friend class SocketChannel;

    QCoro::Task<> join(std::shared_ptr<ChannelState> channel);
    QCoro::Task<> leave(std::shared_ptr<ChannelState> channel);
    QCoro::Task<> pushAccessToken();
    void forget(const std::shared_ptr<ChannelState>& channel);

    void openSocket();
    void onConnected();
    void onText(const QString& text);
    // The connection is gone (or never came): fails what waits on it and plans the retry.
    void lose(const QString& why);
    void closeIfUnused();
    void scheduleRetry();
    void scheduleHeartbeat();
    void heartbeat();
    bool anyWanted() const;

    QString nextRef();
    void send(const QString& topic, const char* event, Json payload, const QString& ref,
              const QString& joinRef);
    // Sends and hands back what the server answers to it; fails when the connection drops.
    Completer<Json> request(const QString& topic, const char* event, Json payload,
                            const QString& joinRef, QString ref = {});
    void dispatchChange(const std::shared_ptr<ChannelState>& channel, const Json& payload);

    BackendClient& m_client;
    Clock& m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QWebSocket* m_socket = nullptr;
    bool m_open = false;
    std::optional<Completer<bool>> m_openWait;
    QList<std::shared_ptr<ChannelState>> m_channels;
    QHash<QString, Completer<Json>> m_replies;
    QString m_heartbeatRef; // of the heartbeat not yet answered
    quint64 m_lastRef = 0;
    Clock::TimerId m_heartbeatTimer = 0;
    Clock::TimerId m_retryTimer = 0;
    std::chrono::seconds m_retryDelay = kFirstRetryDelay;
    std::optional<std::chrono::seconds> m_pendingRetryDelay;
};

} // namespace tavora
