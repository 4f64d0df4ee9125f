/*
 * Writes an archive with ZipWriter, saves it to a temporary folder and reads it back with
 * ZipArchive, then runs the check for names that leave their folder over a table of cases.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "zip_archive.h"
#include "zip_writer.h"

namespace tavora {
namespace {

TEST(ZipWriter, WhatItWritesReadsBackEntryForEntry)
{
    ZipWriter writer;
    const QByteArray big(300'000, 'x');
    EXPECT_TRUE(writer.add(QStringLiteral("mimetype"), "application/x-test", true));
    EXPECT_TRUE(writer.add(QStringLiteral("word/document.xml"), "<w:document/>"));
    EXPECT_TRUE(writer.add(QStringLiteral("assets/0_my_photo.png"), big));
    EXPECT_TRUE(writer.add(QStringLiteral("empty.txt"), QByteArray()));
    EXPECT_TRUE(writer.add(QStringLiteral("Größe/ünï.txt"), "utf8"));
    // In turn: empty, absolute, ".." first, ".." in the middle, a backslash, and a name already
    // added. A refused name must not spoil the writer, which still finishes below.
    for (const char* bad : {"", "/etc/passwd", "../up.txt", "a/../../b", "a\\b", "mimetype"})
        EXPECT_FALSE(writer.add(QString::fromUtf8(bad), "no")) << bad;
    const QByteArray bytes = writer.finish();
    ASSERT_FALSE(bytes.isEmpty());
    // 300,000 equal bytes must shrink below 30,000 with all headers included, which fails if
    // entries are stored uncompressed by default.
    EXPECT_LT(bytes.size(), big.size() / 10); // deflated
    EXPECT_TRUE(writer.finish().isEmpty());   // spent

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.zip"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ZipArchive archive(path);
    // The list is compared in order, so entries must come back as they were added.
    EXPECT_EQ(archive.names(),
              (QStringList{"mimetype", "word/document.xml", "assets/0_my_photo.png", "empty.txt",
                           QStringLiteral("Größe/ünï.txt")}));
    EXPECT_EQ(archive.read(QStringLiteral("mimetype")), "application/x-test");
    EXPECT_EQ(archive.read(QStringLiteral("assets/0_my_photo.png")), big);
    EXPECT_EQ(archive.read(QStringLiteral("empty.txt")), QByteArray());
    EXPECT_EQ(archive.read(QStringLiteral("Größe/ünï.txt")), "utf8");
}

TEST(ZipArchive, NamesThatReachOutsideTheArchive)
{
    struct Case {
        const char* name;
        bool leaves;
    };
    // Two dots count only as a whole segment, so a..b/c.. stays inside. a/../b is refused although
    // it would resolve to b, since segments are not resolved, and c:x is refused for its drive
    // alone.
    const Case cases[] = {
        {"assets/0_a.png", false},
        {"a..b/c..", false},
        {"assets/..hidden", false},
        {"..", true},
        {"../x", true},
        {"a/../b", true},
        {"a/b/..", true},
        {"/etc/passwd", true},
        {"\\server\\x", true},
        {"C:/x", true},
        {"c:x", true},
        {"a\\..\\b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipArchive::leavesFolder(QString::fromUtf8(c.name)), c.leaves) << c.name;
}

} // namespace
} // namespace tavora
