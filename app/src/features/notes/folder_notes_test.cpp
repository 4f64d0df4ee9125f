#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "folder_notes.h"
#include "library/document_library.h"
#include "src/core/clock.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

QByteArray emptyNotesDoc()
{
    return QByteArrayLiteral("{\"version\":5,\"pages\":[]}");
}

QStringList namesIn(const FolderNotes& notes, const QString& folderId)
{
    QStringList names;
    for (const DocumentMeta& meta : notes.documents(folderId))
        names << meta.name;
    return names;
}

// One window's notes over a library on a temporary folder, and a second window on the same
// folder whose changes this one does not hear of.
class FolderNotesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QTemporaryDir dir;
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, dir.path(), nullptr};
    DocumentLibrary otherWindow{hub, clock, dir.path(), nullptr};
    FolderNotes notes{library};
    const QString bio = QStringLiteral("bio");
    const QString chem = QStringLiteral("chem");
};

TEST_F(FolderNotesTest, ListsAndCountsFollowTheLibraryOnceRead)
{
    await(library.createEncoded(bio, QStringLiteral("Cells"), emptyNotesDoc()));
    EXPECT_TRUE(notes.documents(bio).isEmpty());
    await(notes.loadFolder(bio));
    await(notes.loadCounts(false));
    EXPECT_EQ(namesIn(notes, bio), QStringList{"Cells"});
    EXPECT_EQ(notes.counts(), (QHash<QString, int>{{bio, 1}}));

    // A note made elsewhere in this window (the editor) shows without a new load.
    QSignalSpy changed(&notes, &FolderNotes::changed);
    clock.advance(std::chrono::seconds(1));
    const DocumentMeta genes = await(library.createEncoded(bio, QStringLiteral("Genes"), emptyNotesDoc()));
    ASSERT_TRUE(runUntil([&] { return notes.counts().value(bio) == 2; }));
    ASSERT_TRUE(runUntil([&] { return namesIn(notes, bio) == QStringList{"Genes", "Cells"}; }));
    EXPECT_GE(changed.size(), 1);

    // Saves touch the entry; a folder nobody read is not read.
    clock.advance(std::chrono::seconds(1));
    await(library.saveEncoded(bio, notes.documents(bio).last().id, emptyNotesDoc(), QStringLiteral("p")));
    ASSERT_TRUE(runUntil([&] { return namesIn(notes, bio) == QStringList{"Cells", "Genes"}; }));
    EXPECT_EQ(notes.documents(bio).first().preview, QStringLiteral("p"));
    await(library.createEncoded(chem, QStringLiteral("Acids"), emptyNotesDoc()));
    ASSERT_TRUE(runUntil([&] { return notes.counts().value(chem) == 1; }));
    EXPECT_TRUE(notes.documents(chem).isEmpty());
    EXPECT_EQ(notes.folderOf(genes.id), bio);
}

TEST_F(FolderNotesTest, TheTilesActionsReachTheNotesFolder)
{
    const DocumentMeta cells = await(library.createEncoded(bio, QStringLiteral("Cells"), emptyNotesDoc()));
    const DocumentMeta genes = await(library.createEncoded(bio, QStringLiteral("Genes"), emptyNotesDoc()));
    await(notes.loadFolder(bio));
    await(notes.loadFolder(chem));
    await(notes.loadCounts(false));

    await(notes.rename(cells.id, QStringLiteral("Cell walls")));
    await(notes.setIcon(cells.id, QStringLiteral("🧫")));
    ASSERT_TRUE(runUntil([&] {
        const auto docs = notes.documents(bio);
        return docs.size() == 2 && docs.last().name == QStringLiteral("Cell walls") &&
               docs.last().icon == QStringLiteral("🧫");
    }));
    const QList<DocumentMeta> onDisk = await(otherWindow.list(bio));
    EXPECT_TRUE(onDisk.last().nameManuallySet);

    // Moved: out of one list and count, into the other's, on disk too.
    EXPECT_TRUE(await(notes.move(genes.id, chem)));
    ASSERT_TRUE(runUntil([&] {
        return namesIn(notes, chem) == QStringList{"Genes"} &&
               namesIn(notes, bio) == QStringList{"Cell walls"} &&
               notes.counts() == QHash<QString, int>{{bio, 1}, {chem, 1}};
    }));
    EXPECT_EQ(await(otherWindow.list(chem)).size(), 1);
    EXPECT_EQ(notes.folderOf(genes.id), chem);
    // Moving into the folder it is in, or a note nobody listed, does nothing.
    EXPECT_FALSE(await(notes.move(genes.id, chem)));
    EXPECT_FALSE(await(notes.move(QStringLiteral("doc-unknown"), bio)));

    await(notes.remove(cells.id));
    ASSERT_TRUE(runUntil([&] { return notes.documents(bio).isEmpty(); }));
    ASSERT_TRUE(runUntil([&] { return !notes.counts().contains(bio) || notes.counts()[bio] == 0; }));
    EXPECT_TRUE(await(otherWindow.list(bio)).isEmpty());
}

} // namespace
} // namespace tavora::notes
