#pragma once

#include "backend_options.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

class QAbstractHttpServer;
class QWebSocket;

namespace tavora::backend {

class AuthApi;
class Database;
class DatabasePool;

// Row changes over /realtime/v1/websocket in Phoenix channel messages. A channel's
// postgres_changes subscriptions receive the changes of followed tables (migration
// 090_realtime.sql) that their filters match and that the channel's user may read: inserts and
// updates are read back as that user under row-level security, deletes are judged from the old
// row by ownership (see the README).
class RealtimeApi : public QObject {
    Q_OBJECT
public:
    // Sockets that send nothing, heartbeats included, for this long are closed.
    static constexpr int kIdleSeconds = 60;

    // `connectionInfo` opens the second connection that LISTENs; `database` is shared with the
    // other endpoints and only used between their requests.
    RealtimeApi(DatabasePool& pool, AuthApi& auth, const BackendOptions& options,
                const QString& connectionInfo);
    ~RealtimeApi() override;

    // Takes the websocket upgrades `server` accepts.
    void attach(QAbstractHttpServer& server);
    // Runs on a timer; public so that tests can run it after moving their clock.
    void closeIdle();
    qsizetype clientCount() const { return qsizetype(m_clients.size()); }

private:
    using Json = nlohmann::ordered_json;

    struct Filter;
    struct Subscription;
    struct Channel;
    struct Client;
    struct Change;
    struct TableInfo {
        QStringList columns;
        QStringList primaryKey;
        // Whether the role may select at all; without the right a read back would fail.
        bool anonReads = false;
        bool userReads = false;
    };
    class Listener;

    void loadTables();
    void accept(std::unique_ptr<QWebSocket> socket);
    void drop(QWebSocket* socket);
    void receive(Client& client, const QString& text);
    void handle(Client& client, const Json& message);
    void join(Client& client, const Json& message);
    void leave(Client& client, const Json& message);
    void refreshToken(Client& client, const Json& message);
    void send(Client& client, const Json& topic, std::string_view event, const Json& payload,
              const Json& ref, const Json& joinRef);
    void reply(Client& client, const Json& message, bool ok, Json response);
    void systemMessage(Client& client, const Channel& channel, bool ok, const QString& text);

    struct Identity {
        std::optional<QString> userId; // none: the project key's anonymous role
        QString sessionId;
        QDateTime expiresAt;
    };
    // Throws HttpError when the key or token is not accepted.
    Identity identify(const QByteArray& apiKey, const QString& token);
    // Why `client` may not carry a channel of `identity`, when its user (or, anonymous, its
    // address) has channels on as many other sockets as allowed; empty when it may.
    // `replaced` is a channel of the client that will no longer count.
    QString socketCapRefusal(const Client& client, const Identity& identity,
                             const Channel* replaced) const;

    void deliver(const std::vector<QByteArray>& notifications);
    void fanOut(const std::vector<Change>& changes);
    std::optional<Change> parseChange(const QByteArray& notification);
    // Reader (a user id; empty for the anonymous role) -> table -> changes to read back.
    using ReadBack = QHash<QString, QHash<QString, std::vector<int>>>;
    // The changes each reader may read, by index.
    QHash<QString, QSet<int>> readBack(const ReadBack& wanted, const std::vector<Change>& changes);

    DatabasePool& m_pool;
    AuthApi& m_auth;
    const BackendOptions& m_options;
    QHash<QString, TableInfo> m_tables;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::unique_ptr<Listener> m_listener;
    QTimer m_idleTimer;
    int m_nextSubscriptionId = 1;
};

} // namespace tavora::backend
