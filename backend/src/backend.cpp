/*
 * Brings the server up in dependency order and takes it down again, and keeps its database running
 * in between. Starting goes from the locked data folder and private cluster, or a given database,
 * through migrations to the connection pool, then the endpoints sharing one router, and last the
 * listener. A throw along the way destroys the half-built object, so the destructor must cope with
 * parts that were not made yet. A timer then pings the database on the pool's control connection,
 * restarts a dead private cluster and reports when that keeps failing.
 */
#include "backend.h"

#include "auth_api.h"
#include "database.h"
#include "database_pool.h"
#include "functions_api.h"
#include "http_server.h"
#include "migrations.h"
#include "pg_cluster.h"
#include "publication_files.h"
#include "realtime_api.h"
#include "rest_api.h"
#include "secrets.h"
#include "storage_api.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavora::backend {

namespace {

// Failed restarts of a private cluster in a row before the server gives up.
constexpr int kMaxRestartFailures = 3;

} // namespace

Backend::Backend(BackendOptions options) : m_options(std::move(options))
{
}

// Also runs when start() throws halfway, so the pool may still be null here. The parts go in
// reverse of their dependencies: functions were built from storage and auth, and those from the
// pool, which in turn talks to the cluster.
Backend::~Backend()
{
    // Work under way on the workers finishes while everything it uses is still there.
    if (m_pool) {
        m_pool->stop();
    }
    // Stop taking requests before the database goes away under them.
    m_realtime.reset();
    m_server.reset();
    m_functions.reset();
    m_storage.reset();
    m_auth.reset();
    m_pool.reset();
    m_cluster.reset();
    // Closed last, because closing gives up the lock: another server may take the folder only
    // after the cluster object is gone.
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

void Backend::lockDataDir(const QString& dataDir)
{
    // Held for the server's life, so that a second server on the same folder cannot stop
    // this one's database (its start stops a server it takes for left over by a crash).
    const QString path = dataDir + QStringLiteral("/lock");
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor; an inherited copy
    // would hold the lock after this server ended.
    m_lockFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        throw std::runtime_error("cannot open " + path.toStdString() + ": " + std::strerror(errno));
    }
    // LOCK_NB fails at once instead of waiting for the other server. The kernel drops the lock
    // when its holder dies, so a lock file left behind by a crash does not block the next start.
    // On a throw the destructor closes the descriptor.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        throw std::runtime_error("another tavora-backend is already using the data folder " +
                                 dataDir.toStdString() + " (it holds " + path.toStdString() +
                                 "); stop it first or give another --data");
    }
}

void Backend::checkDatabase()
{
    Database& control = m_pool->control();
    // Taken before the ping, which may itself reconnect: a count of 3 before and 4 after means the
    // old connections are dead although the ping succeeded.
    const int reconnects = control.reconnects();
    const bool answers = control.ping();
    if (control.reconnects() != reconnects) {
        // The server went away and came back: so did the workers' connections.
        m_pool->renewConnections();
    }
    if (answers) {
        // Failures count only in a row, so one good answer starts the count afresh.
        m_restartFailures = 0;
        return;
    }
    // An outside server is reconnected to when it answers again; ours we start ourselves,
    // unless its process is still there (starting up, or busy).
    if (!m_cluster || m_cluster->isAlive()) {
        return;
    }
    const QString clusterDir = m_cluster->dataDir();
    qWarning().noquote() << "the database in" << clusterDir << "stopped; starting it again";
    try {
        m_cluster->restart();
        m_restartFailures = 0;
        // The ping comes first so that the control connection finds the new server before the
        // workers' connections are renewed.
        m_pool->control().ping();
        m_pool->renewConnections();
    } catch (const std::exception& error) {
        qWarning().noquote() << "cannot start the database again:" << error.what();
        // With a limit of 3, the first and second failure return and leave the next attempt to the
        // timer; the third falls through and gives up.
        if (++m_restartFailures < kMaxRestartFailures) {
            return;
        }
        // Without this the timer would try again and report the same failure at every tick.
        m_databaseCheck.stop();
        const QString message =
            QStringLiteral("the database in %1 stopped and cannot be started again: %2")
                .arg(clusterDir, QString::fromStdString(error.what()));
        if (m_onFailure) {
            m_onFailure(message);
        } else {
            qCritical().noquote() << message;
        }
    }
}

std::unique_ptr<Backend> Backend::start(BackendOptions options)
{
    // Plain new, since the constructor is private and std::make_unique could not call it.
    std::unique_ptr<Backend> backend(new Backend(std::move(options)));
    // A reference, not a copy: defaults filled in below land in m_options, where the parts built
    // later read them.
    BackendOptions& settings = backend->m_options;
    QString connectionInfo = settings.databaseUrl;
    if (!settings.dataDir.isEmpty()) {
        const QString dataDir = QDir(settings.dataDir).absolutePath();
        if (!QDir().mkpath(dataDir)) {
            throw std::runtime_error("cannot create the data directory " + dataDir.toStdString());
        }
        // The database user must pass through to its own subdirectories, and no further.
        ::chmod(QFile::encodeName(dataDir).constData(), ::geteuid() == 0 ? 0711 : 0700);
        // Must come before the secret and the cluster are touched, or two servers starting
        // together could both work on them.
        backend->lockDataDir(dataDir);
        if (settings.jwtSecret.isEmpty()) {
            settings.jwtSecret = loadOrCreateSecret(dataDir);
        }
        const QString clusterDir = dataDir + QStringLiteral("/postgres");
        PgCluster::initialise(clusterDir, true);
        backend->m_cluster =
            std::make_unique<PgCluster>(clusterDir, dataDir + QStringLiteral("/run"));
        backend->m_cluster->start(true);
        connectionInfo = backend->m_cluster->connectionInfo();
        if (settings.outboxDir.isEmpty()) {
            settings.outboxDir = dataDir + QStringLiteral("/outbox");
        }
        if (settings.storageDir.isEmpty()) {
            settings.storageDir = dataDir + QStringLiteral("/storage");
        }
    }
    // Reached with an empty secret when an outside database was given without one, as nothing is
    // generated in that case.
    if (settings.jwtSecret.isEmpty()) {
        throw std::runtime_error("no JWT secret was given");
    }
    std::unique_ptr<Database> control = Database::connect(connectionInfo);
    // Runs on the single control connection before the pool exists, so no worker meets a
    // half-migrated schema. The pool takes that connection over afterwards, and control is null
    // from then on.
    backend->m_appliedMigrations = applyMigrations(*control, bundledMigrations());
    storeBlockedPhrases(*control);
    backend->m_pool = std::make_unique<DatabasePool>(
        std::move(control), connectionInfo, settings.databaseConnections,
        settings.statementTimeoutMs, settings.workersPerUser);

    if (settings.outboxDir.isEmpty()) {
        settings.outboxDir = QDir::current().filePath(QStringLiteral("outbox"));
    }
    backend->m_outboxDir = QDir(settings.outboxDir).absolutePath();
    if (!QDir().mkpath(backend->m_outboxDir)) {
        throw std::runtime_error("cannot create the outbox " + backend->m_outboxDir.toStdString());
    }

    backend->m_auth = std::make_unique<AuthApi>(*backend->m_pool, settings, backend->m_outboxDir);
    // The router's callback keeps this bare pointer, so m_auth must outlive request handling; the
    // destructor drops the server first for that reason.
    AuthApi* auth = backend->m_auth.get();
    backend->m_router.runOn(*backend->m_pool,
                            [auth](const HttpRequest& request) { return auth->laneOf(request); });
    backend->m_auth->addRoutes(backend->m_router);
    backend->m_rest =
        std::make_unique<RestApi>(*backend->m_pool, *backend->m_auth, settings.maxRowsPerWrite);
    backend->m_rest->addRoutes(backend->m_router);
    // Storage and the account deletion must agree on where objects are.
    if (settings.storageDir.isEmpty()) {
        settings.storageDir = QDir::current().filePath(QStringLiteral("storage"));
    }
    backend->m_storage = std::make_unique<StorageApi>(*backend->m_pool, *backend->m_auth, settings);
    backend->m_storage->addRoutes(backend->m_router);
    // A publication's row is written only once its file's texts pass the phrase check.
    backend->m_rest->setWriteCheck(
        [files = PublicationFileCheck(*backend->m_pool, *backend->m_storage)](
            const QString& table, const QJsonArray& rows, const std::optional<QString>& user) {
            files.check(table, rows, user);
        });
    backend->m_functions = std::make_unique<FunctionsApi>(*backend->m_pool, *backend->m_auth,
                                                          *backend->m_storage, settings);
    backend->m_functions->addRoutes(backend->m_router);
    backend->m_realtime =
        std::make_unique<RealtimeApi>(*backend->m_pool, *backend->m_auth, settings, connectionInfo);
    backend->m_server = std::make_unique<HttpServer>(
        backend->m_router, HttpLimits{settings.maxBodyBytes, settings.requestTimeoutMs,
                                      settings.idleTimeoutMs, settings.connectionsPerAddress});
    // Attached before listening, so that the first connection already finds realtime in place.
    backend->m_realtime->attach(*backend->m_server);
    // Zero means failure. The result can differ from settings.port, where 0 asks for a free port,
    // so the URL below uses m_port.
    backend->m_port = backend->m_server->listen(settings.host, settings.port);
    if (backend->m_port == 0) {
        throw std::runtime_error(QStringLiteral("cannot listen on %1 port %2")
                                     .arg(settings.host.toString())
                                     .arg(settings.port)
                                     .toStdString());
    }
    if (settings.publicUrl.isEmpty()) {
        // An IPv6 address goes in brackets, or its colons would run into the one before the port.
        const QString host = settings.host.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QStringLiteral("[%1]").arg(settings.host.toString())
                                 : settings.host.toString();
        backend->m_publicUrl = QStringLiteral("http://%1:%2").arg(host).arg(backend->m_port);
    } else {
        backend->m_publicUrl = settings.publicUrl;
        while (backend->m_publicUrl.endsWith(QLatin1Char('/'))) {
            backend->m_publicUrl.chop(1);
        }
    }
    // Handed over this late because the default URL needs the port that listen() returned.
    backend->m_auth->setPublicUrl(backend->m_publicUrl);
    backend->m_functions->setPublicUrl(backend->m_publicUrl);
    Backend* self = backend.get();
    QObject::connect(&backend->m_databaseCheck, &QTimer::timeout,
                     [self] { self->checkDatabase(); });
    backend->m_databaseCheck.start(settings.databaseCheckMs);

    if (!settings.dataDir.isEmpty()) {
        // The App's build takes its project key from here.
        QFile keyFile(QDir(settings.dataDir).filePath(QStringLiteral("anon-key")));
        if (keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Permissions are narrowed while the file is still empty, before the key is written.
            keyFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            keyFile.write(backend->anonKey() + '\n');
        }
    }
    return backend;
}

QHostAddress Backend::listenAddress() const
{
    const QList<QTcpServer*> servers = m_server->servers();
    return servers.isEmpty() ? QHostAddress() : servers.first()->serverAddress();
}

QByteArray Backend::anonKey() const
{
    return m_auth->anonKey();
}

} // namespace tavora::backend
