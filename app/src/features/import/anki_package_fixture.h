#pragma once

// Anki-like packages made inside the tests: a ZIP holding a SQLite collection laid out as the
// program's exports lay it out (a "col" row with the note models, a "notes" table whose
// "flds" joins the fields with U+001F), a "media" map and the numbered media files.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <zip.h>

namespace tavora::test {

struct AnkiPackageSpec {
    QList<QStringList> notes;
    // The collection's entry name; empty: no collection at all.
    QString collectionEntry = QStringLiteral("collection.anki2");
    // Note file name and contents; entry i of this list is stored as entry "i".
    QList<QPair<QString, QByteArray>> media;
    // Replaces the generated "media" list; an empty text leaves the entry out.
    std::optional<QByteArray> mediaList;
    QList<QPair<QString, QByteArray>> extraEntries;
};

// A small picture as a PNG file's bytes.
inline QByteArray pngBytes(int width = 16, int height = 12, QColor color = QColor(30, 110, 160))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline void execOrFail(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
}

// A collection database holding the notes, as bytes.
inline QByteArray ankiCollection(const QList<QStringList>& notes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("collection"));
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    execOrFail(db, "CREATE TABLE col (id integer primary key, crt integer, mod integer, "
                   "scm integer, ver integer, dty integer, usn integer, ls integer, conf text, "
                   "models text, decks text, dconf text, tags text)");
    execOrFail(db, "INSERT INTO col VALUES (1, 0, 0, 0, 11, 0, 0, 0, '{}', "
                   "'{\"1342697561419\": {\"name\": \"Basic\", \"flds\": [{\"name\": \"Front\"}, "
                   "{\"name\": \"Back\"}]}}', '{\"1\": {\"name\": \"Default\"}}', '{}', '{}')");
    execOrFail(db, "CREATE TABLE notes (id integer primary key, guid text not null, "
                   "mid integer not null, mod integer not null, usn integer not null, "
                   "tags text not null, flds text not null, sfld integer not null, "
                   "csum integer not null, flags integer not null, data text not null)");
    execOrFail(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO notes VALUES (?, ?, 1342697561419, 0, -1, '', ?, "
                                 "'', 0, 0, '')",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    for (qsizetype index = 0; index < notes.size(); ++index) {
        const QByteArray fields = notes.at(index).join(QChar(0x1f)).toUtf8();
        const QByteArray guid = QByteArray::number(index, 36);
        sqlite3_bind_int64(insert, 1, 1'600'000'000'000 + index);
        sqlite3_bind_text(insert, 2, guid.constData(), int(guid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, fields.constData(), int(fields.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execOrFail(db, "COMMIT");
    sqlite3_close(db);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

inline void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        EXPECT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE), 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
}

inline void writeAnkiPackage(const QString& path, const AnkiPackageSpec& spec)
{
    QList<QPair<QString, QByteArray>> entries;
    if (!spec.collectionEntry.isEmpty())
        entries.append({spec.collectionEntry, ankiCollection(spec.notes)});
    QByteArray list = "{";
    for (qsizetype index = 0; index < spec.media.size(); ++index) {
        const QString entry = QString::number(index);
        entries.append({entry, spec.media.at(index).second});
        list += (index ? ", \"" : "\"") + entry.toUtf8() + "\": \"" +
                spec.media.at(index).first.toUtf8() + "\"";
    }
    list += "}";
    const QByteArray mediaList = spec.mediaList.value_or(list);
    if (!mediaList.isEmpty())
        entries.append({QStringLiteral("media"), mediaList});
    entries.append(spec.extraEntries);
    writeZip(path, entries);
}

} // namespace tavora::test
