#include "pg_cluster.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tavora::backend {

namespace {

const QString kBinDir = QStringLiteral("/usr/lib/postgresql/15/bin/");
constexpr int kToolTimeoutMs = 120000;

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Runs one PostgreSQL program; returns its exit code, or -1 when it did not run to the end.
int runTool(const QString& tool, const QStringList& arguments, QString* output)
{
    QString program = kBinDir + tool;
    QStringList args = arguments;
    if (runningAsRoot()) {
        args.prepend(program);
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
               args;
        program = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (program.isEmpty()) {
            program = QStringLiteral("/usr/sbin/runuser");
        }
    }
    QProcess process;
    // The server may have blocked its stop signals; the database must not inherit that.
    process.setChildProcessModifier([] {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    const bool finished = process.waitForFinished(kToolTimeoutMs);
    *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (!finished || process.exitStatus() != QProcess::NormalExit) {
        if (output->isEmpty()) {
            *output = process.errorString();
        }
        return -1;
    }
    return process.exitCode();
}

// Runs one PostgreSQL program and throws with its output when it fails.
void runTool(const QString& tool, const QStringList& arguments)
{
    QString output;
    if (runTool(tool, arguments, &output) != 0) {
        throw std::runtime_error(QStringLiteral("%1 failed: %2").arg(tool, output).toStdString());
    }
}

} // namespace

PgCluster::PgCluster(QString dataDir, QString socketDir)
    : m_dataDir(std::move(dataDir)), m_socketDir(std::move(socketDir))
{
}

PgCluster::~PgCluster()
{
    try {
        stop();
    } catch (const std::exception&) {
        // The server may already be gone; nothing more can be done on the way out.
    }
}

bool PgCluster::isCluster(const QString& dataDir)
{
    return QFileInfo::exists(dataDir + QStringLiteral("/PG_VERSION"));
}

void PgCluster::handOver(const QString& path)
{
    if (!runningAsRoot()) {
        return;
    }
    const passwd* user = ::getpwnam("postgres");
    if (user == nullptr) {
        throw std::runtime_error("there is no \"postgres\" user to run the database as");
    }
    if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot hand " + path.toStdString() + " to the postgres user");
    }
}

void PgCluster::initialise(const QString& dataDir, bool durable)
{
    if (isCluster(dataDir)) {
        return;
    }
    if (!QDir().mkpath(dataDir)) {
        throw std::runtime_error("cannot create " + dataDir.toStdString());
    }
    ::chmod(QFile::encodeName(dataDir).constData(), 0700);
    handOver(dataDir);
    // Local connections are trusted: the socket lives in a directory only its owner may enter.
    QStringList args{QStringLiteral("-D"),
                     dataDir,
                     QStringLiteral("-U"),
                     QStringLiteral("postgres"),
                     QStringLiteral("-A"),
                     QStringLiteral("trust"),
                     QStringLiteral("-E"),
                     QStringLiteral("UTF8"),
                     QStringLiteral("--locale=C.UTF-8")};
    if (!durable) {
        args.append(QStringLiteral("--no-sync"));
    }
    runTool(QStringLiteral("initdb"), args);
}

void PgCluster::start(bool durable)
{
    if (m_started) {
        return;
    }
    if (!QDir().mkpath(m_socketDir)) {
        throw std::runtime_error("cannot create " + m_socketDir.toStdString());
    }
    ::chmod(QFile::encodeName(m_socketDir).constData(), 0700);
    handOver(m_socketDir);
    // A unix socket path may not exceed 107 bytes.
    if (QFile::encodeName(m_socketDir).size() > 90) {
        throw std::runtime_error("the socket directory path is too long: " +
                                 m_socketDir.toStdString());
    }
    // Realtime reads row changes through logical decoding.
    QString options = QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' "
                                     "-c unix_socket_permissions=0700 -c wal_level=logical")
                          .arg(m_socketDir);
    // Commits still flush (a write without fsync costs little): logical decoding reads only
    // flushed WAL, so an asynchronous commit would reach subscribers up to the WAL writer's
    // delay later.
    if (!durable) {
        options += QStringLiteral(" -c fsync=off");
    }
    // A server left behind by a run that crashed still holds the directory: stop it first.
    QString ignored;
    if (runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_dataDir, QStringLiteral("status")}, &ignored) == 0) {
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), m_dataDir, QStringLiteral("-w"), QStringLiteral("-s"),
                 QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
    }
    m_durable = durable;
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_dataDir, QStringLiteral("-l"),
             m_socketDir + QStringLiteral("/postgres.log"), QStringLiteral("-o"), options,
             QStringLiteral("-w"), QStringLiteral("-s"), QStringLiteral("start")});
    m_started = true;
}

void PgCluster::stop()
{
    if (!m_started) {
        return;
    }
    m_started = false;
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_dataDir, QStringLiteral("-w"), QStringLiteral("-s"),
             QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
}

void PgCluster::restart()
{
    // The lock files of a server that died name a process that may linger unreaped; both
    // pg_ctl and the new server would take it for a server still running.
    if (!isAlive()) {
        QFile::remove(m_dataDir + QStringLiteral("/postmaster.pid"));
        const QDir socketDir(m_socketDir);
        for (const QString& name :
             socketDir.entryList({QStringLiteral(".s.PGSQL.*.lock")}, QDir::Files | QDir::Hidden)) {
            QFile::remove(socketDir.filePath(name));
        }
    }
    m_started = false;
    start(m_durable);
}

bool PgCluster::isAlive() const
{
    QFile pidFile(m_dataDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) {
        return false;
    }
    bool ok = false;
    const qint64 pid = pidFile.readLine().trimmed().toLongLong(&ok);
    if (!ok || pid <= 0) {
        return false;
    }
    // A process that has ended but is not yet reaped is no server either.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() && line[state] != 'Z' && line[state] != 'X';
}

QString PgCluster::connectionInfo(const QString& database) const
{
    return QStringLiteral("host='%1' dbname='%2' user=postgres").arg(m_socketDir, database);
}

} // namespace tavora::backend
