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

inline QStringList idsOf(const QJsonArray& rows, const QString& column = QStringLiteral("id"))
{
    QStringList ids;
    for (const QJsonValue& row : rows) {
        ids.append(row.toObject().value(column).toString());
    }
    return ids;
}

// The SQLSTATE or "PGRST..." code of an error from the table API.
inline QString restCode(const Reply& reply)
{
    return reply.json.value(QStringLiteral("code")).toString();
}

inline QString messageOf(const Reply& reply)
{
    return reply.json.value(QStringLiteral("message")).toString();
}

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct RestUser {
    QString id;
    QString token;
    QString email;
    QString refreshToken;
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
            session.value(QStringLiteral("access_token")).toString(), email,
            session.value(QStringLiteral("refresh_token")).toString()};
    }

    RestUser userNamed(const QString& name) { return user(name + QStringLiteral("@example.org")); }

    // A caller without a token sends only the project key.
    Headers authHeaders(const RestUser& caller) const
    {
        Headers headers{{"apikey", m_backend->anonKey()}};
        if (!caller.token.isEmpty()) {
            headers.append({"Authorization", "Bearer " + caller.token.toUtf8()});
        }
        return headers;
    }

    Reply rest(const QByteArray& method, const QString& pathAndQuery, const RestUser& caller,
               const QByteArray& body = {}, const Headers& extra = {})
    {
        return send(method, QStringLiteral("/rest/v1/") + pathAndQuery, body,
                    authHeaders(caller) + Headers{{"Content-Type", "application/json"}} + extra);
    }

    Reply rpc(const QString& name, const QJsonObject& arguments, const RestUser& caller)
    {
        return rest("POST", QStringLiteral("rpc/") + name, caller,
                    QJsonDocument(arguments).toJson(QJsonDocument::Compact));
    }

    QJsonArray rows(const QString& pathAndQuery, const RestUser& caller)
    {
        const Reply reply = rest("GET", pathAndQuery, caller);
        EXPECT_EQ(reply.status, 200) << pathAndQuery.toStdString() << reply.body.toStdString();
        return QJsonDocument::fromJson(reply.body).array();
    }

    // In the order the server gave them.
    QStringList ids(const QString& pathAndQuery, const RestUser& caller)
    {
        return idsOf(rows(pathAndQuery, caller));
    }

    // The written rows of a write sent with return=representation.
    QJsonArray written(const Reply& reply) { return QJsonDocument::fromJson(reply.body).array(); }

    std::unique_ptr<Database> database() { return Database::connect(m_cluster->connectionInfo()); }

    const QPair<QByteArray, QByteArray> m_representation{"Prefer", "return=representation"};
    const QPair<QByteArray, QByteArray> m_merge{"Prefer", "resolution=merge-duplicates"};
    const QPair<QByteArray, QByteArray> m_object{"Accept", "application/vnd.pgrst.object+json"};
};

// The same, with file storage switched on.
class RestStorageTest : public RestTest {
protected:
    BackendOptions options() override
    {
        BackendOptions options = RestTest::options();
        options.storageDir = storageDir();
        return options;
    }

    QString storageDir() const { return m_files.filePath(QStringLiteral("storage")); }
};

} // namespace tavora::backend::test
