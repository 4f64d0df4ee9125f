#pragma once

#include "backend.h"
#include "pg_cluster.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace tavora::backend::test {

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

// A backend on a fresh database, driven over HTTP, with a clock the test moves by hand.
class BackendTest : public ::testing::Test {
protected:
    static constexpr auto kSecret = "test-secret-that-is-long-enough-for-hs256-signing";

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
    void advanceClock(qint64 seconds) { m_now = m_now.addSecs(seconds); }

    std::unique_ptr<TestCluster> m_cluster;
    std::unique_ptr<Backend> m_backend;
    QTemporaryDir m_files;
    QDateTime m_now;
    QNetworkAccessManager m_network;
};

} // namespace tavora::backend::test
