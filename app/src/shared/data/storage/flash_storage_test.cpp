/*
 * Runs the file-backed storage against real files in temporary directories and checks what each
 * read, write and corrupt copy leaves on disk. The fixture gives every test its own directory,
 * engine context and stopped clock, and test::await turns the coroutine tasks into plain results.
 * Two tests need no storage: they hold the parallel JSON encoder to the exact text of dumpJson and
 * check how slices run and fail. The last test builds its engines by hand, because it is about two
 * of them sharing one set of process services and therefore one LibraryFileHub.
 */
#include "src/shared/data/storage/flash_storage.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

#include "src/core/engine_context.h"
#include "src/shared/data/storage/flash_storage_io.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::contentOf;
using test::errorOf;

// Members are destroyed in reverse order of declaration, so the storage goes first, then the
// context it was made from, and the directory last. Keep m_dir, m_context and m_storage in this
// order; the constructor's initialisers rely on it too, since the context's paths come from m_dir.
class FlashStorageTest : public ::testing::Test {
protected:
    FlashStorageTest() : m_context(QStringLiteral("main"), AppPaths::under(m_dir.path()))
    {
        // The clock stands still at 09:05:07 on 1 May 2024, which is where the "20240501-090507"
        // in the expected names of corrupt copies comes from.
        m_context.setClock(std::make_unique<FakeClock>(Timestamp::fromParts(2024, 5, 1, 9, 5, 7)));
        m_storage = createFlashStorage(libraryPlaceOf(m_context));
    }

    QString supportDir() const { return m_context.paths().appSupport; }
    QString filePath() const { return supportDir() + QStringLiteral("/flash_store.json"); }

    // Writes the file directly, past the storage and its hub, so that a test can plant any bytes.
    // The QFile closes when the helper returns, which flushes the bytes before the test reads
    // them. A failed ASSERT leaves only this helper, not the calling test.
    void putFile(const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(supportDir()));
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
    EngineContext m_context;
    std::unique_ptr<FlashStorage> m_storage;
};

TEST_F(FlashStorageTest, AMissingFileReadsAsMissing)
{
    const FlashReadResult result = test::await(m_storage->read());
    EXPECT_TRUE(result.isMissing());
    EXPECT_FALSE(result.text().has_value());
}

TEST_F(FlashStorageTest, WrittenTextReadsBackWholeAndNoTemporaryFileIsLeft)
{
    // The literal is split after each \xbc because a hex escape takes in every hex digit that
    // follows: the "c" of "ck" would otherwise become part of the escape.
    const QByteArray text("{\"folders\":[],\"sets\":[{\"title\":\"Fr\xc3\xbc"
                          "hst\xc3\xbc"
                          "ck \xf0\x9f\x8d\xb3\"}]}");
    const WriteResult written = test::await(m_storage->write(text));
    ASSERT_TRUE(written.ok) << written.error.toStdString();

    const FlashReadResult result = test::await(m_storage->read());
    ASSERT_TRUE(result.isRead());
    EXPECT_TRUE(result.isUtf8);
    EXPECT_EQ(result.bytes, text);
    EXPECT_EQ(result.text(), QString::fromUtf8(text));
    // Hidden files are listed too, so a leftover temporary file is found even if its name starts
    // with a dot.
    EXPECT_EQ(QDir(supportDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"flash_store.json"});

    // A produced write replaces the content, again without leftovers.
    ASSERT_TRUE(test::await(m_storage->write([] { return QByteArray("{}"); })).ok);
    EXPECT_EQ(contentOf(filePath()), QByteArray("{}"));
    EXPECT_EQ(QDir(supportDir()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"flash_store.json"});
}

TEST_F(FlashStorageTest, AFailedRenameKeepsThePreviousFileAndReportsIt)
{
    const QByteArray previous("{\"folders\":[{\"id\":\"f1\"}],\"sets\":[]}");
    ASSERT_TRUE(test::await(m_storage->write(previous)).ok);
    // The failing renamer is installed only after the first write has succeeded, so there is a
    // previous file to lose. It sits on the hub of this context's process services, through which
    // the storage's writes go.
    m_context.process().get<LibraryFileHub>().setRenamer(
        [](const QString&, const QString&) { return false; });

    const WriteResult result = test::await(m_storage->write(QByteArray("{\"sets\":[]}")));

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(contentOf(filePath()), previous);
    const FlashReadResult read = test::await(m_storage->read());
    EXPECT_EQ(read.bytes, previous);
}

TEST_F(FlashStorageTest, BytesThatAreNotUtf8AreReadButFlagged)
{
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8. The read still succeeds and keeps
    // them, so they can be inspected or copied; only text() has nothing to give.
    const QByteArray bytes("{\"sets\":[\"\xff\xfe\"]}");
    putFile(bytes);
    const FlashReadResult result = test::await(m_storage->read());
    ASSERT_TRUE(result.isRead());
    EXPECT_FALSE(result.isUtf8);
    EXPECT_EQ(result.bytes, bytes);
    EXPECT_FALSE(result.text().has_value());
}

// The memory of bytes handed back is the reader's own: the file itself is untouched.
TEST_F(FlashStorageTest, BytesHandedBackAreGoneFromMemoryOnly)
{
    // The page size is asked for at run time since it differs between machines. With 4096-byte
    // pages the loop builds at least 20580 bytes, which leaves more than a whole page behind the
    // released part.
    const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    QByteArray bytes;
    for (int i = 0; bytes.size() < 5 * page + 100; ++i)
        bytes += "{\"n\":" + QByteArray::number(i) + "},";
    putFile(bytes);
    const FlashReadResult result = test::await(m_storage->read());
    ASSERT_TRUE(result.isRead());
    EXPECT_EQ(result.bytes, bytes);
    EXPECT_FALSE(result.isReleased());

    // The range ends 17 bytes into the fourth page, so rounding up to a page would lose bytes
    // still in use. From here on the first three pages of result.bytes must not be compared; the
    // checks use the separate copy in `bytes`.
    result.release(3 * page + 17);
    EXPECT_TRUE(result.isReleased());
    // Whole pages only: from the fourth page on the bytes are still there.
    EXPECT_EQ(result.bytes.mid(3 * page), bytes.mid(3 * page));
    EXPECT_EQ(contentOf(filePath()), bytes);
    EXPECT_EQ(test::await(m_storage->read()).bytes, bytes);
}

TEST_F(FlashStorageTest, AFileThatCannotBeReadIsAnError)
{
    // A folder in the file's place cannot be read, even by root.
    ASSERT_TRUE(QDir().mkpath(filePath()));
    const FlashReadResult result = test::await(m_storage->read());
    EXPECT_TRUE(result.isFailed());
    EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(FlashStorageTest, ReadAndParseParsesOffTheMainThread)
{
    putFile("[1,2,3]");
    // The parser writes to this local by reference from another thread. That works because await
    // returns only once the task is done, so the variable outlives the parser and is read after
    // it.
    const QThread* parseThread = nullptr;
    const qsizetype size =
        test::await(m_storage->readAndParse<qsizetype>([&](const FlashReadResult& result) {
            parseThread = QThread::currentThread();
            return result.bytes.size();
        }));
    EXPECT_EQ(size, 7);
    EXPECT_NE(parseThread, QThread::currentThread());

    // An exception thrown by the parser must travel through the task to whoever awaits it, with
    // its message intact.
    auto failing = m_storage->readAndParse<int>(
        [](const FlashReadResult&) -> int { throw std::runtime_error("not JSON"); });
    EXPECT_EQ(test::await(errorOf(std::move(failing))), QStringLiteral("not JSON"));
}

TEST_F(FlashStorageTest, KeepCorruptCopyNamesCopiesByLocalTimeAndCounter)
{
    // With no file there is nothing to copy, and that is reported as no path.
    EXPECT_EQ(test::await(m_storage->keepCorruptCopy()), std::nullopt);

    const QByteArray broken("{\"sets\":[ broken");
    putFile(broken);
    const auto first = test::await(m_storage->keepCorruptCopy());
    const auto second = test::await(m_storage->keepCorruptCopy());
    const auto third = test::await(m_storage->keepCorruptCopy());

    // All three copies are taken at the same stopped second, so they compete for one name: the
    // first gets it bare, the next two get "-1" and "-2". None may overwrite an earlier copy.
    const QString base = filePath() + QStringLiteral(".corrupt-20240501-090507");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(*first, LibraryFileHub::normalizePath(base));
    EXPECT_EQ(*second, LibraryFileHub::normalizePath(base + QStringLiteral("-1")));
    EXPECT_EQ(*third, LibraryFileHub::normalizePath(base + QStringLiteral("-2")));
    for (const QString& copy : {*first, *second, *third})
        EXPECT_EQ(contentOf(copy), broken);
    EXPECT_EQ(contentOf(filePath()), broken);

    // Seeding after the copy replaces only the file itself.
    ASSERT_TRUE(test::await(m_storage->write(QByteArray("{}"))).ok);
    EXPECT_EQ(contentOf(*first), broken);
}

TEST(ParallelEncoding, GivesExactlyTheTextOfDumpJson)
{
    // Slice edges fall at multiples of 64 records.
    for (const int count : {0, 1, 63, 64, 65, 1000}) {
        // Counts of 63, 64 and 65 fall just short of, on and just past a slice edge; 1000 gives
        // fifteen full slices and one of 40 records, and 0 must still give an empty array.
        SCOPED_TRACE(count);
        QList<int> items;
        for (int i = 0; i < count; ++i)
            items.append(i);
        const auto toJson = [](int i) {
            Json record = Json::object();
            record["id"] = i;
            // Every third record carries a non-ASCII letter, quotes and a newline, so escaping is
            // covered and records differ in length.
            record["text"] = i % 3 == 0 ? "caf\u00e9 \"quoted\"\n" : "plain";
            record["tags"] = Json::array({i, Json::object()});
            return record;
        };
        Json array = Json::array();
        for (const int i : items)
            array.push_back(toJson(i));

        const JsonPieces parallel =
            encodeArrayInParallel(items, [&toJson](JsonOutput& out, int i, LocalZoneCache&) {
                out.raw(dumpJson(toJson(i)));
            });
        // The pieces joined in order must already hold the brackets and the commas between slices;
        // nothing is added here.
        std::string whole;
        for (const std::string& piece : parallel)
            whole += piece;
        EXPECT_EQ(whole, dumpJson(array));

        Json document = Json::object();
        document["userId"] = "u\"1";
        document["sets"] = array;
        // A member's value is a list of pieces, so the short userId goes in as a list of one,
        // already encoded. The comparison is byte for byte, so the order of members counts as
        // well.
        const QByteArray joined =
            jsonObjectContent({{"userId", {dumpJson(Json("u\"1"))}}, {"sets", parallel}}).joined();
        EXPECT_EQ(joined.toStdString(), dumpJson(document));
    }
}

TEST(ParallelEncoding, RunsEverySliceOnceAndRethrowsAFailure)
{
    // Slices may run at the same time, hence the atomics. One counter per slice shows both a
    // skipped slice and one run twice, which a single total could hide.
    std::vector<std::atomic<int>> runs(300);
    runSlicesInParallel(300, [&](int slice) { ++runs[std::size_t(slice)]; });
    for (const auto& count : runs)
        EXPECT_EQ(count.load(), 1);

    std::atomic<int> finished = 0;
    EXPECT_THROW(runSlicesInParallel(50,
                                     [&](int slice) {
                                         // Slice 17 throws before it counts itself, so 50 slices
                                         // leave 49 finished.
                                         if (slice == 17)
                                             throw std::runtime_error("record broke");
                                         ++finished;
                                     }),
                 std::runtime_error);
    // The other slices still ran to their end before the failure was reported.
    EXPECT_EQ(finished.load(), 49);
}

TEST(FlashStorageWindows, TwoEnginesOfOneProcessShareOneWriterAndHearOfEachOthersWrites)
{
    QTemporaryDir dir;
    // Both contexts get the same services and the same directory, and so one hub and one library
    // path. The third context below is given no services to share.
    auto process = std::make_shared<ProcessServices>();
    EngineContext first(QStringLiteral("first"), AppPaths::under(dir.path()), process);
    EngineContext second(QStringLiteral("second"), AppPaths::under(dir.path()), process);
    FileFlashStorage a(libraryPlaceOf(first));
    FileFlashStorage b(libraryPlaceOf(second));
    // An engine of another process (own services) writing elsewhere is not heard.
    QTemporaryDir otherDir;
    EngineContext other(QStringLiteral("other"), AppPaths::under(otherDir.path()));
    FileFlashStorage c(libraryPlaceOf(other));

    // The spies must be connected before the first write, or its signal would be missed.
    QSignalSpy aHeard(&a, &FlashStorage::changedByOtherWriter);
    QSignalSpy bHeard(&b, &FlashStorage::changedByOtherWriter);
    QSignalSpy cHeard(&c, &FlashStorage::changedByOtherWriter);

    // Submitted back to back: the hub runs them in this order.
    auto w1 = a.write(QByteArray("{\"from\":\"a\"}"));
    auto w2 = b.write(QByteArray("{\"from\":\"b\"}"));
    auto w3 = a.write(QByteArray("{\"from\":\"a again\"}"));
    // The generation counts the writes to one file whoever made them, so a's second write is
    // number 3, not 2.
    EXPECT_EQ(test::await(std::move(w1)).generation, 1u);
    EXPECT_EQ(test::await(std::move(w2)).generation, 2u);
    EXPECT_EQ(test::await(std::move(w3)).generation, 3u);
    ASSERT_TRUE(test::await(c.write(QByteArray("{}"))).ok);

    EXPECT_EQ(contentOf(a.filePath()), QByteArray("{\"from\":\"a again\"}"));
    EXPECT_EQ(a.filePath(), b.filePath());
    EXPECT_EQ(process->get<LibraryFileHub>().generation(a.filePath()), 3u);

    // A storage hears only of the other's writes: a of number 2, b of numbers 1 and 3. The third
    // hears nothing, not even of its own write.
    ASSERT_EQ(aHeard.size(), 1);
    EXPECT_EQ(aHeard.at(0).at(0).value<quint64>(), 2u);
    ASSERT_EQ(bHeard.size(), 2);
    EXPECT_EQ(bHeard.at(0).at(0).value<quint64>(), 1u);
    EXPECT_EQ(bHeard.at(1).at(0).value<quint64>(), 3u);
    EXPECT_TRUE(cHeard.isEmpty());
}

} // namespace
} // namespace tavora
