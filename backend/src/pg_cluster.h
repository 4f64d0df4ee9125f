#pragma once

#include <QString>
#include <QStringList>

namespace tavora::backend {

// A private PostgreSQL cluster in a directory of ours, reached over a unix socket only.
// PostgreSQL refuses to run as root, so as root its programs run as the "postgres" user.
class PgCluster {
public:
    // `dataDir` holds the cluster files, `socketDir` the socket and the server log.
    PgCluster(QString dataDir, QString socketDir);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // Makes `dataDir` a cluster unless it already is one. `durable` false skips fsync, for
    // throw-away test clusters.
    static void initialise(const QString& dataDir, bool durable);
    static bool isCluster(const QString& dataDir);
    // Gives `path` to the user the cluster runs as (a no-op unless we are root).
    static void handOver(const QString& path);

    void start(bool durable);
    void stop();
    // Starts the server again after it died under us.
    void restart();
    bool isRunning() const { return m_started; }
    // Whether the server process of the cluster is there at all.
    bool isAlive() const;
    QString dataDir() const { return m_dataDir; }
    QString connectionInfo(const QString& database = QStringLiteral("postgres")) const;

private:
    QString m_dataDir;
    QString m_socketDir;
    bool m_started = false;
    bool m_durable = true;
};

} // namespace tavora::backend
