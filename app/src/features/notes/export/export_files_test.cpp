/*
 * Checks the naming helpers against tables of inputs, then writes real files in a temporary folder
 * to see what a failed write leaves behind. The write test is one sequence: two good writes to the
 * same path, one into a folder that does not exist, and one while the folder is read-only. The
 * last step relies on the content left by the second write.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "export_files.h"

namespace tavora::notes::exporting {
namespace {

TEST(ExportFiles, NamesTakeTheirExtensionOnce)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    // Only the very end of the path counts, so "Biology.pdf.md" still gets ".pdf".
    const std::vector<Case> cases = {
        {"/home/mia/Biology", "pdf", "/home/mia/Biology.pdf"},
        {"/home/mia/Biology.PDF", "pdf", "/home/mia/Biology.PDF"},
        {"/home/mia/Biology.pdf.md", "pdf", "/home/mia/Biology.pdf.md.pdf"},
        {"/home/mia/notes.", "md", "/home/mia/notes..md"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathWithExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.path;

    const std::vector<std::pair<const char*, const char*>> names = {
        {"Lecture 3.docx", "Lecture 3"}, {"archive.tar.gz", "archive.tar"},
        {".vidazurero", ".vidazurero"},  {"README", "README"},
        {"Essay.DOCX", "Essay"},         {"", ""},
    };
    for (const auto& [name, expected] : names)
        EXPECT_EQ(stripExtension(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST(ExportFiles, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Biology.pdf"));
    EXPECT_TRUE(writeExportFile(path, "first").isEmpty());
    EXPECT_TRUE(writeExportFile(path, "second version").isEmpty());
    QFile read(path);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "second version");
    read.close();

    // A folder that does not exist: an error, and nothing left behind.
    const QString missing = dir.filePath(QStringLiteral("gone/Biology.pdf"));
    EXPECT_FALSE(writeExportFile(missing, "x").isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    // A read-only folder: the old file stays as it was, no temporary file remains.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The result is kept and judged later, because the permissions must be restored first;
    // QTemporaryDir could not empty a read-only folder.
    const QString error = writeExportFile(path, "third");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    if (!error.isEmpty()) { // root may write anyway
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), "second version");
    }
    // Holds whether or not the third write got through; a leftover temporary file would make it
    // two.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

} // namespace
} // namespace tavora::notes::exporting
