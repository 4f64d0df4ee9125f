#pragma once

#include "backend_options.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <coroutine>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

class QAbstractHttpServer;
class QWebSocket;

namespace tavora::backend {

class AuthApi;
class ChangeStream;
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

    // `connectionInfo` opens the replication connection that reads row changes; `pool` is shared
    // with the other endpoints and only used between their requests.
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
        // [{"name", "type"}] in table order, types as the catalogue names them ("int8", "_text").
        nlohmann::ordered_json columnTypes;
        // Whether the role may select at all; without the right a read back would fail.
        bool anonReads = false;
        bool userReads = false;
    };

    void loadTables();
    void accept(std::unique_ptr<QWebSocket> socket);
    void drop(QWebSocket* socket);
    void receive(Client& client, const QString& text);
    void handle(Client& client, const Json& message);
    // A coroutine nobody waits for.
    struct Background {
        struct promise_type {
            Background get_return_object() noexcept { return {}; }
            std::suspend_never initial_suspend() noexcept { return {}; }
            std::suspend_never final_suspend() noexcept { return {}; }
            void return_void() noexcept {}
            void unhandled_exception() noexcept {}
        };
    };
    struct Identity {
        std::optional<QString> userId; // none: the project key's anonymous role
        QString sessionId;
        QDateTime expiresAt;
    };
    // The user of a join's or a token refresh's token, or why there is none.
    struct Identified {
        std::optional<Identity> identity;
        QString refusal;
    };
    // Joins and token refreshes look the session up on a worker; the socket's later messages
    // wait meanwhile, so that they keep their order.
    void identifyThen(Client& client, const Json& message);
    static Background finishIdentified(RealtimeApi* self, quint64 clientId, Json message,
                                       QByteArray apiKey, QString token, std::weak_ptr<int> alive);
    void join(Client& client, const Json& message, const Identified& identified);
    void leave(Client& client, const Json& message);
    // Broadcast: a client's message to the other channels of its topic (its own too when it
    // asked for "self").
    void broadcast(Client& client, Channel& channel, const Json& message);
    // Presence: each channel's state, sent whole to a channel that joins and as differences
    // to every channel of the topic that follows presence.
    void presence(Client& client, Channel& channel, const Json& message);
    Json presenceState(const std::string& topic) const;
    void sendPresenceDiff(const std::string& topic, const Json& joins, const Json& leaves);
    // Before a channel goes: its presence leaves.
    void forgetPresence(const Channel& channel);
    // Several servers over one database: broadcasts and presence changes go to the others
    // through the change stream (prefix "tavora_relay"), and theirs come in.
    void relay(nlohmann::ordered_json message);
    void relayPresence(const Channel& channel, const nlohmann::ordered_json& meta);
    void receiveRelay(const QByteArray& content);
    // A broadcast to this server's channels of the topic whose token is good, but `except`.
    void sendBroadcast(const std::string& topic, const std::string& text, const Channel* except);
    // A socket's own broadcasts and presence changes per second; once over the cap the message
    // is refused and this is false.
    bool admitMessage(Client& client, const Json& message);
    qsizetype channelsOn(const std::string& topic) const;
    void refreshToken(Client& client, const Json& message, const Identified& identified);
    void send(Client& client, const Json& topic, std::string_view event, const Json& payload,
              const Json& ref, const Json& joinRef);
    void reply(Client& client, const Json& message, bool ok, Json response);
    void systemMessage(Client& client, const Channel& channel, bool ok, const QString& text);

    // Throws HttpError when the key or token is not accepted.
    Identity identify(const QByteArray& apiKey, const QString& token);
    // Why `client` may not carry a channel of `identity`, when its user (or, anonymous, its
    // address) has channels on as many other sockets as allowed; empty when it may.
    // `replaced` is a channel of the client that will no longer count.
    QString socketCapRefusal(const Client& client, const Identity& identity,
                             const Channel* replaced) const;

    // Reader (a user id; empty for the anonymous role) -> table -> changes to read back.
    using ReadBack = QHash<QString, QHash<QString, std::vector<int>>>;
    // What the database must tell before a batch is sent.
    struct Question {
        ReadBack wanted;
        QSet<QString> deletedDecks;
        QSet<QString> deletedSessions;
    };
    struct Verdicts {
        // The changes each reader may read, by index.
        QHash<QString, QSet<int>> visible;
        QHash<QString, QString> deckOwners;
        QSet<QString> sessionMembers; // "session\nuser"
        // Reads still to do as each reader, too many for the one worker that judged.
        ReadBack rest;
    };
    struct Target {
        quint64 clientId;
        quint64 channelSerial;
        std::string ids;
        std::optional<QString> reader;
    };
    struct Plan {
        std::vector<Change> changes;
        std::vector<std::vector<Target>> targets; // by change
        qsizetype targetCount = 0;
        Question question;
    };

    // On the event loop: the channels of sessions that were signed out stop at once.
    void endSessions(const QByteArray& message);
    void stopIfSessionEnded(Client& client, Channel& channel);
    // On the event loop: queues the notifications and starts a delivery unless one runs.
    void deliver(const std::vector<QByteArray>& notifications);
    static Background deliverPending(RealtimeApi* self, std::weak_ptr<int> alive);
    // On a worker: the changes of the messages.
    std::vector<Change> parseChanges(const std::vector<QByteArray>& notifications) const;
    std::optional<Change> parseChange(const nlohmann::ordered_json& row) const;
    // On the event loop: the channels each change matches, and what to ask the database.
    Plan plan(std::vector<Change> changes);
    // On a worker: the answers, in one statement per table for all its readers.
    Verdicts judge(Database& database, const Question& question, const std::vector<Change>& changes,
                   int parts) const;
    // Adds to `visible` what every reader of a role may see (one statement per table and
    // role); answers the reads still to do as each reader.
    ReadBack readByEveryone(Database& database, const ReadBack& wanted,
                            const std::vector<Change>& changes,
                            QHash<QString, QSet<int>>& visible) const;
    QHash<QString, QSet<int>> readBack(Database& database, const ReadBack& wanted,
                                       const std::vector<Change>& changes) const;
    // Inserts that `readers` did not see because the row was already gone, judged as written.
    void readGoneInserts(Database& database, const QString& table, const QString& role,
                         const QStringList& readers, const ReadBack& wanted,
                         const std::vector<Change>& changes,
                         QHash<QString, QSet<int>>& visible) const;
    // The readers in at most `parts` shares of about equal work, for workers of their own.
    static std::vector<ReadBack> splitReaders(const ReadBack& wanted, int parts);
    // On the event loop: to the channels that are still there and may read each change.
    void send(const Plan& plan, const Verdicts& verdicts);

    DatabasePool& m_pool;
    AuthApi& m_auth;
    const BackendOptions& m_options;
    QHash<QString, TableInfo> m_tables;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::unique_ptr<ChangeStream> m_changes;
    QTimer m_idleTimer;
    int m_nextSubscriptionId = 1;
    quint64 m_lastClientId = 0;
    quint64 m_lastChannelSerial = 0;
    std::vector<QByteArray> m_pending;
    QHash<QString, qint64> m_endedSessions; // session id -> when its end was read
    // Tells this server's relayed messages from the others'.
    std::string m_origin = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    struct RemotePresence {
        std::string key;
        nlohmann::ordered_json meta;
    };
    // Presences of other servers' channels: topic -> "origin\nchannel" -> presence.
    std::map<std::string, std::map<std::string, RemotePresence>> m_remotePresence;
    bool m_delivering = false;
    QElapsedTimer m_lastBatch; // since the start of the last delivery batch
    // Gone with the API: a delivery waiting for the database stops there.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tavora::backend
