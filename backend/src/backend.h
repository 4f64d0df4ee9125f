#pragma once

#include "backend_options.h"
#include "router.h"

#include <QHostAddress>
#include <QStringList>
#include <memory>

namespace tavora::backend {

class AuthApi;
class Database;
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

private:
    explicit Backend(BackendOptions options);

    BackendOptions m_options;
    std::unique_ptr<PgCluster> m_cluster;
    std::unique_ptr<Database> m_database;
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
};

} // namespace tavora::backend
