#pragma once

// Office and PDF files made in the test, for the code that reads documents (the backend's text
// extraction and the App's import through it). Header-only: the users link QtGui and libzip.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace tavora::test {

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

// A Word file with one paragraph per text.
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

// A PDF with one line of text per page.
inline QByteArray pdfWithPages(const QStringList& pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QPointF(200, 400), pages[i]);
        }
    }
    return bytes;
}

} // namespace tavora::test
