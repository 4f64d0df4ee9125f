/*
 * Runs a backend on a database cluster of its own in a temporary data folder and checks what
 * happens when a second server starts there, when the database dies and when it cannot come back.
 * The fixture copies a cluster, starts the backend and collects its failure messages in
 * m_failures. The tests kill the database through /proc and signals, then call checkDatabase()
 * themselves, so each step between crash and recovery can be observed.
 */
#include "test_backend.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/stat.h>

namespace tavora::backend::test {
namespace {

// The processes of a cluster: its server and the server's children.
QList<qint64> clusterProcesses(const QString& clusterDir)
{
    // The first line of postmaster.pid is the server's process id. Without the file the list is
    // empty, which killCluster() treats as a failed test.
    QFile pidFile(clusterDir + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    const qint64 server = pidFile.readLine().trimmed().toLongLong();
    QList<qint64> processes{server};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // Entries that are not processes have no stat file, and a process may end during the scan;
        // both are passed over.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The name stands in parentheses, so the fields are counted after it: "42 (postgres) S 17
        // ..." gives "S" and "17", and the second is the parent's id.
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == server) {
            processes.append(entry.toLongLong());
        }
    }
    return processes;
}

// A killed process keeps its /proc entry as a zombie, state Z, until its parent collects it, so
// that counts as gone too. In "42 (postgres) Z 17" the last parenthesis is at 12 and the state at
// 14.
bool gone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line[state] == 'Z';
}

// As a crash or the OOM killer would: the database server and all its children at once.
void killCluster(const QString& clusterDir)
{
    // Listed before the first kill, because children of a dead server get another parent and could
    // no longer be found by it.
    const QList<qint64> processes = clusterProcesses(clusterDir);
    ASSERT_FALSE(processes.isEmpty());
    for (const qint64 pid : processes) {
        ::kill(pid_t(pid), SIGKILL);
    }
    ASSERT_TRUE(tavora::test::runUntil(
        [&] { return std::all_of(processes.begin(), processes.end(), gone); }));
}

// A server with its own cluster in a data folder, as it is run outside the tests.
class DataFolderTest : public BackendTest {
protected:
    void SetUp() override
    {
        m_now = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(m_files.isValid());
        m_dataDir = m_files.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(m_dataDir));
        ::chmod(QFile::encodeName(m_files.path()).constData(), 0711);
        copyTestCluster(m_dataDir + QStringLiteral("/postgres"));
        m_backend = Backend::start(options());
        m_backend->onFailure([this](const QString& message) { m_failures.append(message); });
    }

    // The clock reads m_now at each call, so it stands still unless a test moves it. The check
    // interval of one hour keeps the timer out of the tests' way.
    BackendOptions options() override
    {
        BackendOptions options;
        options.dataDir = m_dataDir;
        options.port = 0;
        options.passwordIterations = 1000;
        options.clock = [this] { return m_now; };
        // The tests check the database themselves.
        options.databaseCheckMs = 3600 * 1000;
        return options;
    }

    int health() { return send("GET", QStringLiteral("/auth/v1/health")).status; }
    QString clusterDir() const { return m_dataDir + QStringLiteral("/postgres"); }

    QString m_dataDir;
    QStringList m_failures;
};

TEST_F(DataFolderTest, ASecondServerOnTheSameFolderRefusesToStartAndLeavesTheFirstAlone)
{
    signUp(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    try {
        startAnother();
        FAIL() << "a second server started on " << m_dataDir.toStdString();
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(m_dataDir)) << error.what();
    }
    EXPECT_EQ(health(), 200);
    signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
}

TEST_F(DataFolderTest, ADatabaseThatDiedIsStartedAgain)
{
    signUp(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    killCluster(clusterDir());
    // Nothing has restarted the database yet, so the health check must report it as down until
    // checkDatabase() runs.
    EXPECT_EQ(health(), 503);
    m_backend->checkDatabase();
    EXPECT_EQ(health(), 200);
    signIn(QStringLiteral("ada@example.org"), QStringLiteral("correct horse"));
    EXPECT_TRUE(m_failures.isEmpty());
}

TEST_F(DataFolderTest, ADatabaseThatCannotStartAgainStopsTheServerWithAMessage)
{
    killCluster(clusterDir());
    // No longer a cluster: every start fails.
    ASSERT_TRUE(QFile::rename(clusterDir() + QStringLiteral("/PG_VERSION"),
                              clusterDir() + QStringLiteral("/PG_VERSION.away")));
    // One failed check need not be the last word, so up to five are made, ending at the first
    // reported failure. Exactly one message must have arrived by then.
    for (int check = 0; check < 5 && m_failures.isEmpty(); ++check) {
        m_backend->checkDatabase();
    }
    ASSERT_EQ(m_failures.size(), 1);
    EXPECT_TRUE(m_failures[0].contains(clusterDir())) << m_failures[0].toStdString();
    EXPECT_EQ(health(), 503);
}

} // namespace
} // namespace tavora::backend::test
