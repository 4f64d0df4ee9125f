/*
 * Tests what ZipArchive charges and when it refuses: one budget shared by nested archives, the
 * document cap on declared and real sizes, a stop between chunks, and duplicate names. The
 * archives are built and opened in memory, and the budget's counters are read back to show how far
 * each read got.
 */
#include <gtest/gtest.h>

#include "read_budget.h"
#include "tests/support/document_fixtures.h"
#include "tests/support/hostile_files.h"
#include "zip_archive.h"

namespace tavora {
namespace {

using test::zipOf;

TEST(ZipArchiveBudget, ArchivesNestedInOneFileDrawOnItsOneBudget)
{
    const QByteArray page(40 * 1024, 'a');
    const QByteArray inner = zipOf({{QStringLiteral("page.txt"), page}});
    const QByteArray outer =
        zipOf({{QStringLiteral("inner.zip"), inner}, {QStringLiteral("cover.txt"), page}});
    // Four entries are just enough for the two in the outer archive and one in each of two nested
    // copies. After inner.zip and two pages of 40 KiB, 20 KiB of the byte limit is left.
    ReadBudget budget({.maxInflatedBytes = 100 * 1024 + inner.size(), .maxEntries = 4});
    ZipArchive archive(ZipBytes{outer}, budget);
    EXPECT_EQ(budget.entries(), 2);
    const QByteArray nested = archive.read(QStringLiteral("inner.zip"));
    {
        const ReadBudget::Nested level(budget);
        ZipArchive first(ZipBytes{nested}, budget);
        EXPECT_EQ(first.read(QStringLiteral("page.txt")), page);
        // A second copy of the same archive is charged again: entries and bytes add up.
        ZipArchive second(ZipBytes{nested}, budget);
        EXPECT_EQ(budget.entries(), 4);
        EXPECT_EQ(second.read(QStringLiteral("page.txt")), page);
        // A third copy would be the fifth entry, so the constructor itself throws.
        EXPECT_THROW(ZipArchive(ZipBytes{nested}, budget), ReadLimitError);
    }
    EXPECT_EQ(budget.inflatedBytes(), inner.size() + 2 * page.size());
    // The 40 KiB of cover.txt do not fit in the 20 KiB left.
    EXPECT_THROW(archive.read(QStringLiteral("cover.txt")), ReadLimitError);
    // Cut while inflating, within one chunk of the limit.
    EXPECT_LE(budget.inflatedBytes(), budget.limits().maxInflatedBytes + 64 * 1024);
}

TEST(ZipArchiveBudget, ADocumentIsCappedOnTheSizeItDeclaresAndOnWhatItInflatesTo)
{
    const ReadLimits limits{.maxJsonBytes = 100 * 1024};
    const QString name = QStringLiteral("document.json");
    // inflatedAtMost tells the two refusals apart. With 0 the declared size alone was enough to
    // refuse; the lying entry gets past that check and is cut by the running count, at most one 64
    // KiB chunk over the cap.
    const struct {
        const char* what;
        QByteArray bytes;
        bool read;
        qint64 inflatedAtMost;
    } cases[] = {
        {"small", test::floodNoteBundle(64 * 1024, " "), true, 100 * 1024},
        {"declared too large", test::floodNoteBundle(2 * 1024 * 1024, " "), false, 0},
        {"lying about its size", test::floodNoteBundle(2 * 1024 * 1024, " ", 1000), false,
         100 * 1024 + 64 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReadBudget budget(limits);
        ZipArchive archive(ZipBytes{c.bytes}, budget);
        if (c.read) {
            EXPECT_TRUE(archive.readDocument(name).startsWith("{\"version\""));
        } else {
            EXPECT_THROW(archive.readDocument(name), ReadLimitError);
        }
        EXPECT_LE(budget.inflatedBytes(), c.inflatedAtMost);
    }
}

TEST(ZipArchiveBudget, AStopIsNoticedAtTheNextChunk)
{
    const QByteArray bytes = zipOf({{QStringLiteral("a.txt"), QByteArray(256 * 1024, 'a')}});
    ReadBudget budget;
    ZipArchive archive(ZipBytes{bytes}, budget);
    // Cancelled only after the archive is open, so the stop has to show up when read() charges its
    // first chunk, and that chunk is not counted.
    budget.cancel();
    EXPECT_THROW(archive.read(QStringLiteral("a.txt")), ReadCancelled);
    EXPECT_EQ(budget.inflatedBytes(), 0);
}

TEST(ZipArchive, AnArchiveThatNamesOneEntryTwiceIsRefused)
{
    // Both names are five bytes long, so renaming one in place keeps the lengths and offsets
    // stored in the archive correct.
    QByteArray twice =
        zipOf({{QStringLiteral("a.txt"), "first"}, {QStringLiteral("b.txt"), "second"}});
    // The writer refuses a name twice, so the test renames an entry in place.
    twice.replace("b.txt", "a.txt");
    const std::string message = "The archive holds two entries named a.txt and was not opened.";
    try {
        ZipArchive archive(ZipBytes{twice});
        ADD_FAILURE() << "opened";
    } catch (const ZipLimitError& error) {
        EXPECT_EQ(error.what(), message);
    }
    ReadBudget budget;
    // With a budget the message stays the same and only the exception type changes.
    try {
        ZipArchive archive(ZipBytes{twice}, budget);
        ADD_FAILURE() << "opened";
    } catch (const ReadLimitError& error) {
        EXPECT_EQ(error.what(), message);
    }
}

} // namespace
} // namespace tavora
