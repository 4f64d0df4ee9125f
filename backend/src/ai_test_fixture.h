#pragma once

#include "rest_test_fixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <zip.h>

namespace tavora::backend::test {

// A ZIP archive of the given entries, as Office files are.
inline QByteArray zipOf(const QList<QPair<QString, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.zip"));
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

inline QByteArray docx(const QStringList& paragraphs)
{
    QByteArray xml =
        R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    for (const QString& paragraph : paragraphs) {
        // Tab stops are settings and must not show as tabs; a run split in two stays one word.
        xml += "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
               "<w:r><w:t>" +
               paragraph.left(3).toUtf8() + "</w:t></w:r><w:r><w:t>" + paragraph.mid(3).toUtf8() +
               "</w:t></w:r></w:p>";
    }
    xml += "</w:body></w:document>";
    return zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                  {QStringLiteral("word/document.xml"), xml}});
}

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
