/*
 * Gives each test its own PostgreSQL cluster and a Backend on top of it. Clusters are copies of
 * one template, built once under a lock and then reused. BackendTest drives the server over HTTP:
 * signUp, signIn and refresh go through call(), which adds the usual headers and passes on to
 * send(). LocalBackend offers a server to client code instead and can stop and restart it on the
 * same port and data. In both, the cluster has to be running before the backend starts and has to
 * outlive it.
 */
#include "test_backend.h"

#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QNetworkReply>
#include <QProcess>
#include <sys/stat.h>

namespace tavora::backend::test {

namespace {

const QString kTemplate = QStringLiteral(TAVORA_BACKEND_TEST_TEMPLATE);

// Test programs run in parallel; the first makes the template, the others wait for it.
void ensureTemplate()
{
    // Held until the function returns or throws. The check for an existing template comes after
    // it, so a program that waited finds the finished template and does not build a second one.
    QLockFile lock(kTemplate + QStringLiteral(".lock"));
    if (!lock.lock()) {
        throw std::runtime_error("cannot lock the test cluster template");
    }
    if (PgCluster::isCluster(kTemplate)) {
        return;
    }
    // initdb runs in a scratch directory the database user can reach (the build tree may sit
    // where it cannot), and the result is copied into place whole.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    ::chmod(QFile::encodeName(scratch.path()).constData(), 0711);
    const QString cluster = scratch.filePath(QStringLiteral("postgres"));
    PgCluster::initialise(cluster, false);
    const QString partial = kTemplate + QStringLiteral(".partial");
    // A run that was cut short may have left this folder, and `cp -a` would then put the cluster
    // inside it instead of making the folder the cluster.
    QDir(partial).removeRecursively();
    // The slow copy goes to a neighbouring name and only the rename makes it the template, so an
    // interrupted copy is not taken for a finished one.
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), cluster, partial}) != 0 ||
        !QDir().rename(partial, kTemplate)) {
        throw std::runtime_error("cannot move the test cluster template into place");
    }
}

} // namespace

void copyTestCluster(const QString& dataDir)
{
    ensureTemplate();
    // `dataDir` must not exist yet, or cp would place the copy in a folder below it.
    if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), kTemplate, dataDir}) != 0) {
        throw std::runtime_error("cannot copy the test cluster template");
    }
}

TestCluster::TestCluster()
{
    if (!m_dir.isValid()) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    // The database user only passes through; its own directories below are its alone.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
    const QString dataDir = m_dir.filePath(QStringLiteral("postgres"));
    copyTestCluster(dataDir);
    // The data and run directories both lie in m_dir, so they go when the temporary directory
    // does.
    m_cluster = std::make_unique<PgCluster>(dataDir, m_dir.filePath(QStringLiteral("run")));
    m_cluster->start(false);
}

// The order matters: options() reads the connection details from m_cluster and the clock reads
// m_now, so both are set before the backend starts. If the ASSERT fails, the pointers stay null,
// which TearDown's resets accept.
void BackendTest::SetUp()
{
    m_now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(m_files.isValid());
    m_cluster = std::make_unique<TestCluster>();
    m_backend = Backend::start(options());
}

void BackendTest::TearDown()
{
    // The server goes first, while the database it is connected to still runs.
    m_backend.reset();
    m_cluster.reset();
}

BackendOptions BackendTest::options()
{
    BackendOptions options;
    options.databaseUrl = m_cluster->connectionInfo();
    options.port = 0;
    options.jwtSecret = kSecret;
    options.outboxDir = m_files.filePath(QStringLiteral("outbox"));
    options.maxBodyBytes = 64 * 1024;
    // The hash's strength is tested on its own; here it would only slow every sign-up.
    options.passwordIterations = 1000;
    // Reads m_now at each call, so advanceClock() reaches servers already running, including one
    // from startAnother(). Time stands still between those calls. The captured `this` means no
    // such server may outlive the fixture.
    options.clock = [this] { return m_now; };
    return options;
}

std::unique_ptr<Backend> BackendTest::startAnother()
{
    // options() is virtual, so a fixture's override applies to this server too. It shares
    // database, outbox and clock with the first but gets a free port of its own.
    return Backend::start(options());
}

Reply BackendTest::send(const QByteArray& method, const QString& pathAndQuery,
                        const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request(QUrl(m_backend->publicUrl() + pathAndQuery));
    // A redirect is handed back as it came, so tests can check its status and Location header.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
    // Turns the event loop until the reply is finished, which makes the call look synchronous to
    // the test.
    tavora::test::runUntil([reply] { return reply->isFinished(); });
    Reply result;
    // Stays 0 when no HTTP answer arrived, for example because the connection was refused.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.json = QJsonDocument::fromJson(result.body).object();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        // Lower-case names let tests look headers up without regard to how the server spells them.
        result.headers.insert(name.toLower(), value);
    }
    reply->deleteLater();
    return result;
}

Reply BackendTest::call(const QByteArray& method, const QString& pathAndQuery,
                        const QJsonObject& body, const QString& bearer)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"apikey", m_backend->anonKey()},
                                                 {"Content-Type", "application/json"}};
    if (!bearer.isEmpty()) {
        headers.append({"Authorization", "Bearer " + bearer.toUtf8()});
    }
    // Only a GET without fields goes out with no body; a POST with none still sends "{}".
    const QByteArray payload = body.isEmpty() && method == "GET"
                                   ? QByteArray()
                                   : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(method, pathAndQuery, payload, headers);
}

QJsonObject BackendTest::signUp(const QString& email, const QString& password)
{
    const Reply reply =
        call("POST", QStringLiteral("/auth/v1/signup"),
             {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    // A wrong status marks the test as failed but does not stop it; the caller gets whatever JSON
    // came back.
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return reply.json;
}

QJsonObject BackendTest::signIn(const QString& email, const QString& password)
{
    const Reply reply =
        call("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
             {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    return reply.json;
}

QJsonObject BackendTest::refresh(const QString& refreshToken, int* status)
{
    const Reply reply = call("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                             {{QStringLiteral("refresh_token"), refreshToken}});
    // Hands the status to the caller instead of expecting 200, so refused tokens can be tested as
    // well.
    if (status != nullptr) {
        *status = reply.status;
    }
    return reply.json;
}

QList<QJsonObject> BackendTest::outbox() const
{
    return readOutbox(m_backend->outboxDir());
}

QList<QJsonObject> BackendTest::waitForMails(qsizetype count) const
{
    // Reads the folder again at each check. The list returned is a fresh reading and may hold more
    // than `count` mails.
    tavora::test::runUntil([&] { return outbox().size() >= count; });
    return outbox();
}

QList<QJsonObject> LocalBackend::waitForMails(qsizetype count) const
{
    tavora::test::runUntil([&] { return outbox().size() >= count; });
    return outbox();
}

QString conformanceScript()
{
    return QStringLiteral(TAVORA_CONFORMANCE_SCRIPT);
}

QString conformanceModulesDir()
{
    const QString dir = QStringLiteral(TAVORA_CONFORMANCE_DIR);
    // The client's own package.json tells whether it is installed; the empty text lets callers
    // notice that it is not.
    return QFile::exists(dir + QStringLiteral("/node_modules/@supabase/supabase-js/package.json"))
               ? dir
               : QString();
}

QList<QJsonObject> readOutbox(const QString& outboxDir)
{
    QList<QJsonObject> mails;
    const QDir dir(outboxDir);
    // Sorted by file name, which alone sets the order of the mails. A missing folder gives an
    // empty list, and a file that does not parse gives an empty object.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            mails.append(QJsonDocument::fromJson(file.readAll()).object());
        }
    }
    return mails;
}

LocalBackend::LocalBackend(AiOptions ai) : m_ai(std::move(ai))
{
    if (!m_files.isValid()) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    m_cluster = std::make_unique<TestCluster>();
    m_backend = Backend::start(options());
    // m_port is 0 for the first start, which picks a free port; keeping the result makes options()
    // ask for the same one on restart. The URL and key are copied so that their getters work after
    // stop(), when m_backend is null.
    m_port = m_backend->port();
    m_url = m_backend->publicUrl();
    m_anonKey = m_backend->anonKey();
}

// Members are destroyed in reverse order of declaration: the backend before its cluster, and the
// temporary files last. Keep that order in the class.
LocalBackend::~LocalBackend() = default;

BackendOptions LocalBackend::options() const
{
    BackendOptions options;
    options.databaseUrl = m_cluster->connectionInfo();
    options.port = m_port;
    options.jwtSecret = kTestJwtSecret;
    options.outboxDir = m_files.filePath(QStringLiteral("outbox"));
    options.storageDir = m_files.filePath(QStringLiteral("storage"));
    options.passwordIterations = 1000;
    options.ai = m_ai;
    // The shared offset is captured, not `this`: after advanceClock(3600) the running server is an
    // hour ahead, and a restarted one stays so. Unlike BackendTest's clock, this one also moves on
    // with real time.
    options.clock = [offset = m_offsetSeconds] {
        return QDateTime::currentDateTimeUtc().addSecs(*offset);
    };
    return options;
}

QList<QJsonObject> LocalBackend::outbox() const
{
    // Uses the folder rather than m_backend, so mails can still be read while the server is
    // stopped.
    return readOutbox(m_files.filePath(QStringLiteral("outbox")));
}

void LocalBackend::stop()
{
    m_backend.reset();
}

void LocalBackend::restart()
{
    // The explicit reset frees the port first; the assignment alone would start the new server
    // while the old one still held it.
    m_backend.reset();
    m_backend = Backend::start(options());
}

} // namespace tavora::backend::test
