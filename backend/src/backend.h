#pragma once

#include "backend_options.h"
#include "router.h"

#include <QHostAddress>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace tavora::backend {

class AuthApi;
class Database;
class DatabasePool;
class FunctionsApi;
class HttpServer;
class PgCluster;
class RealtimeApi;
class RestApi;
class StorageApi;

// The whole server: database (own cluster or given), migrations, endpoints and listener.
// Lives on the thread that made it; destroying it stops the listener and then the cluster.
class Backend {
public:
    // Throws std::runtime_error with a message for the person who started it.
    static std::unique_ptr<Backend> start(BackendOptions options);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    quint16 port() const { return m_port; }
    QHostAddress listenAddress() const;
    QString publicUrl() const { return m_publicUrl; }
    QByteArray anonKey() const;
    const QStringList& appliedMigrations() const { return m_appliedMigrations; }
    QString outboxDir() const { return m_outboxDir; }
    RealtimeApi& realtime() { return *m_realtime; }
    HttpServer& httpServer() { return *m_server; }

    // Checks that the database answers; a private cluster whose server died is started again.
    // Runs on a timer; public so that tests need not wait for it.
    void checkDatabase();
    // Told when the server cannot go on (its private database cannot be started again); by
    // default the message is only logged.
    void onFailure(std::function<void(const QString&)> handler)
    {
        m_onFailure = std::move(handler);
    }

private:
    explicit Backend(BackendOptions options);
    void lockDataDir(const QString& dataDir);

    BackendOptions m_options;
    int m_lockFd = -1;
    std::unique_ptr<PgCluster> m_cluster;
    std::unique_ptr<DatabasePool> m_pool;
    QStringList m_appliedMigrations;
    QString m_outboxDir;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<StorageApi> m_storage;
    std::unique_ptr<FunctionsApi> m_functions;
    std::unique_ptr<RealtimeApi> m_realtime;
    Router m_router;
    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;
    QString m_publicUrl;
    QTimer m_databaseCheck;
    int m_restartFailures = 0;
    std::function<void(const QString&)> m_onFailure;
};

} // namespace tavora::backend
