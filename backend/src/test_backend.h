#pragma once

#include "backend.h"
#include "pg_cluster.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tavora::backend::test {

// Makes `dataDir` a fresh cluster (not running) without the cost of initdb.
void copyTestCluster(const QString& dataDir);

// A private PostgreSQL cluster for one test, copied from a template cluster that the first
// test of a build tree makes with initdb.
class TestCluster {
public:
    TestCluster();
    QString connectionInfo() const { return m_cluster->connectionInfo(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PgCluster> m_cluster;
};

struct Reply {
    int status = 0;
    QByteArray body;
    QJsonObject json; // the body when it is a JSON object
    QHash<QByteArray, QByteArray> headers;

    QString errorCode() const { return json.value(QStringLiteral("error_code")).toString(); }
};

inline constexpr auto kTestJwtSecret = "test-secret-that-is-long-enough-for-hs256-signing";

// A backend on a fresh database, driven over HTTP, with a clock the test moves by hand.
class BackendTest : public ::testing::Test {
protected:
    static constexpr auto kSecret = kTestJwtSecret;

    void SetUp() override;
    void TearDown() override;

    virtual BackendOptions options();
    // Starts another server on the same database, e.g. to see what a restart does.
    std::unique_ptr<Backend> startAnother();

    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
               const QList<QPair<QByteArray, QByteArray>>& headers = {});
    // With the anon key, and the bearer token when one is given.
    Reply call(const QByteArray& method, const QString& pathAndQuery, const QJsonObject& body = {},
               const QString& bearer = {});
    QJsonObject signUp(const QString& email, const QString& password);
    QJsonObject signIn(const QString& email, const QString& password);
    QJsonObject refresh(const QString& refreshToken, int* status = nullptr);
    QList<QJsonObject> outbox() const;
    // The outbox once it holds `count` mails (recovery mails follow their answer).
    QList<QJsonObject> waitForMails(qsizetype count) const;
    void advanceClock(qint64 seconds) { m_now = m_now.addSecs(seconds); }

    std::unique_ptr<TestCluster> m_cluster;
    std::unique_ptr<Backend> m_backend;
    QTemporaryDir m_files;
    QDateTime m_now;
    QNetworkAccessManager m_network;
};

// A backend on a fresh database for tests of the App's client: the same server the App
// meets in use, on a free loopback port, with mails in a temporary outbox.
class LocalBackend {
public:
    // `ai` names the model provider, if any, that the AI function sends its model actions to.
    explicit LocalBackend(AiOptions ai = {});
    ~LocalBackend();

    const QString& url() const { return m_url; }
    const QByteArray& anonKey() const { return m_anonKey; }
    QList<QJsonObject> outbox() const;
    // The outbox once it holds `count` mails (recovery mails follow their answer).
    QList<QJsonObject> waitForMails(qsizetype count) const;
    // Stops the server (the database stays), as an unreachable backend looks to the App.
    void stop();
    // Starts it again on the same port and database.
    void restart();
    // Moves the server's clock forward (token lifetimes, reuse windows).
    void advanceClock(qint64 seconds) { *m_offsetSeconds += seconds; }
    // For rows only the server writes (verified schools, ...), written straight to the
    // database.
    QString connectionInfo() const { return m_cluster->connectionInfo(); }

private:
    BackendOptions options() const;

    QTemporaryDir m_files;
    AiOptions m_ai;
    std::unique_ptr<TestCluster> m_cluster;
    std::unique_ptr<Backend> m_backend;
    quint16 m_port = 0;
    std::shared_ptr<qint64> m_offsetSeconds = std::make_shared<qint64>(0);
    QString m_url;
    QByteArray m_anonKey;
};

QList<QJsonObject> readOutbox(const QString& dir);

// The stock JavaScript client's checks: the script, and the folder where scripts/setup
// installs the client (empty when it has not).
QString conformanceScript();
QString conformanceModulesDir();

} // namespace tavora::backend::test
