#pragma once

#include "database.h"
#include "test_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace tavora::backend::test {

// A time column as the server wrote it.
inline QDateTime timeOf(const QJsonValue& value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

struct RestUser {
    QString id;
    QString token;
};

// Signed-up users sending table requests as the App does, plus a direct connection for what
// only the server may see or do.
class RestTest : public BackendTest {
protected:
    RestUser user(const QString& email)
    {
        const QJsonObject session = signUp(email, QStringLiteral("secret12"));
        return {
            session.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString(),
            session.value(QStringLiteral("access_token")).toString()};
    }

    // A caller without a token sends only the project key.
    Reply rest(const QByteArray& method, const QString& pathAndQuery, const RestUser& caller,
               const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& extra = {})
    {
        QList<QPair<QByteArray, QByteArray>> headers{{"apikey", m_backend->anonKey()},
                                                     {"Content-Type", "application/json"}};
        if (!caller.token.isEmpty()) {
            headers.append({"Authorization", "Bearer " + caller.token.toUtf8()});
        }
        headers.append(extra);
        return send(method, QStringLiteral("/rest/v1/") + pathAndQuery, body, headers);
    }

    QJsonArray rows(const QString& pathAndQuery, const RestUser& caller)
    {
        const Reply reply = rest("GET", pathAndQuery, caller);
        EXPECT_EQ(reply.status, 200) << pathAndQuery.toStdString() << reply.body.toStdString();
        return QJsonDocument::fromJson(reply.body).array();
    }

    // The written rows of a write sent with return=representation.
    QJsonArray written(const Reply& reply) { return QJsonDocument::fromJson(reply.body).array(); }

    std::unique_ptr<Database> database() { return Database::connect(m_cluster->connectionInfo()); }

    const QPair<QByteArray, QByteArray> m_representation{"Prefer", "return=representation"};
    const QPair<QByteArray, QByteArray> m_merge{"Prefer", "resolution=merge-duplicates"};
};

} // namespace tavora::backend::test
