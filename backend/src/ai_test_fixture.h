#pragma once

#include "rest_test_fixture.h"
#include "tests/support/document_fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tavora::backend::test {

using tavora::test::docx;
using tavora::test::zipOf;

// Signed-in users calling the AI function as the App does, with storage switched on.
class AiTest : public RestStorageTest {
protected:
    BackendOptions options() override
    {
        BackendOptions options = RestStorageTest::options();
        // Room for the test documents and images; the AI function has its own, lower cap.
        options.maxBodyBytes = 1024 * 1024;
        options.ai.maxBodyBytes = 256 * 1024;
        options.ai.requestsPerMinute = 1000;
        return options;
    }

    Reply ai(const RestUser& caller, const QJsonObject& body)
    {
        return aiRaw(caller, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    Reply aiRaw(const RestUser& caller, const QByteArray& body)
    {
        return send("POST", QStringLiteral("/functions/v1/ai-service"), body,
                    authHeaders(caller) + Headers{{"Content-Type", "application/json"}});
    }

    static QString errorOf(const Reply& reply)
    {
        return reply.json.value(QStringLiteral("error")).toString();
    }

    // The path of an address this server handed out, to fetch it from the test's side.
    static QString pathOf(const QString& address) { return QUrl(address).path(); }

    static bool installed(const char* program)
    {
        return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
    }
};

} // namespace tavora::backend::test
