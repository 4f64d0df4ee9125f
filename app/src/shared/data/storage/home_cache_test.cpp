/*
 * Checks the cache file on its own and then as the repository keeps it. The first tests write a
 * sample cache beside a dummy library file, damage one thing at a time and expect the read to give
 * nothing. The last one drives a real repository and waits for the hub's queue before it looks at
 * the cache. The fixture base supplies the library path, the hub, the repository and its backend.
 */
#include "src/shared/data/storage/home_cache.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

#include "src/shared/data/flash_repository_fixture.h"

namespace tavora {
namespace {

using homecache::pathFor;

// A set that passes every check of the decoder: 3 cards are 1 unscheduled plus 2 days. The days
// run backwards on purpose of card order, which must survive the round trip unsorted.
HomeCache sampleCache(std::optional<QString> userId = std::nullopt)
{
    HomeCacheSet set;
    set.id = QStringLiteral("s1");
    set.name = QStringLiteral("Biology <b>1</b> 🧬");
    set.emoji = QStringLiteral("🧬");
    set.color = 0xFF336699;
    set.cardCount = 3;
    set.unscheduled = 1;
    set.dueDays = {2461000, 2460990};
    set.receivedCopy = true;
    set.sharedMode = QStringLiteral("view");
    HomeCache cache;
    cache.userId = std::move(userId);
    cache.sets = {set};
    return cache;
}

class HomeCacheFileTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        // The content need not be JSON, since the cache code only takes the file's fingerprint. At
        // 10000 bytes the file is longer than the two 4 KiB edges together.
        writeFile(QByteArray(10'000, 'x'));
    }
    QString cachePath() const { return pathFor(filePath()); }
    // Gives empty bytes when the cache cannot be opened.
    QByteArray cacheBytes() const
    {
        QFile file(cachePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeCache(const QByteArray& bytes) const
    {
        QFile file(cachePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Waits for the cache job queued after the library's last write.
    void drainHub()
    {
        // The hub runs its jobs in order, so once this empty one is done, those queued before it
        // are done too.
        test::await(hub().runInOrder<int>([] { return 0; }));
    }
};

TEST_F(HomeCacheFileTest, ReadsBackWhatWasWrittenForTheLibraryAsItIs)
{
    ASSERT_TRUE(homecache::write(filePath(), sampleCache(QStringLiteral("u1"))));
    EXPECT_EQ(homecache::read(filePath(), QStringLiteral("u1")), sampleCache(QStringLiteral("u1")));
}

TEST_F(HomeCacheFileTest, IgnoresACacheThatIsStaleMissingTruncatedOversizedOrMalformed)
{
    // Returns the damage as a function to be run later, once the case has written its cache. `at`
    // is captured by value because the outer call has ended by then. Flipping one bit always
    // changes the byte, which the checksum must notice.
    const auto flipAt = [this](qsizetype at) {
        return [this, at] {
            QByteArray bytes = cacheBytes();
            bytes[at] = char(bytes[at] ^ 0x20);
            writeCache(bytes);
        };
    };
    // Encodes a faulty cache properly, with the current fingerprint and a matching checksum, so
    // that only the checks on the set's own fields can turn it down.
    const auto encoded = [this](HomeCache cache) {
        return [this, cache] {
            const auto library = homecache::fingerprint(filePath());
            ASSERT_TRUE(library);
            writeCache(homecache::encode(cache, *library));
        };
    };
    HomeCache miscounted = sampleCache();
    // Claims 5 cards while 1 unscheduled and 2 days make 3.
    miscounted.sets[0].cardCount = 5;
    HomeCache badDay = sampleCache();
    badDay.sets[0].dueDays[0] = 0;
    HomeCache noId = sampleCache();
    noId.sets[0].id.clear();

    const struct {
        const char* what;
        std::function<void()> spoil;
        std::optional<QString> reader = std::nullopt;
    } cases[] = {
        {"no cache file", [this] { QFile::remove(cachePath()); }},
        {"no library file", [this] { QFile::remove(filePath()); }},
        {"library grew",
         [this] {
             QFile file(filePath());
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("y");
         }},
        {"library touched",
         [this] {
             QFile file(filePath());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                          QFileDevice::FileModificationTime));
         }},
        {"library replaced, same size and time",
         [this] {
             // The new file is created while the old one still exists, so their inodes differ, and
             // its edges hash differently. Size and time alone would not tell the two apart.
             const QDateTime modified = QFileInfo(filePath()).lastModified();
             const QString other = filePath() + QStringLiteral(".new");
             QFile file(other);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(10'000, 'z'));
             ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
             file.close();
             ASSERT_TRUE(QFile::remove(filePath()));
             ASSERT_TRUE(QFile::rename(other, filePath()));
         }},
        {"another account", [] {}, QStringLiteral("u2")},
        {"empty", [this] { writeCache({}); }},
        {"truncated", [this] { writeCache(cacheBytes().chopped(5)); }},
        {"a byte flipped in a name", flipAt(120)},
        {"a byte flipped in the header", flipAt(5)},
        {"trailing bytes", [this] { writeCache(cacheBytes() + "x"); }},
        {"oversized",
         [this] {
             // One byte above the cap is enough: the read gives up on the size before it loads
             // anything.
             QFile file(cachePath());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(homecache::kMaxFileBytes + 1));
         }},
        {"counts that do not add up", encoded(miscounted)},
        {"a day no calendar has", encoded(badDay)},
        {"a set without an id", encoded(noId)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new library and a new cache, since the one before may have
        // removed or altered either.
        writeFile(QByteArray(10'000, 'x'));
        ASSERT_TRUE(homecache::write(filePath(), sampleCache()));
        // Without this check a cache that was never readable would pass every case below.
        ASSERT_TRUE(homecache::read(filePath(), std::nullopt)) << "fresh before it is spoilt";
        c.spoil();
        // The reader is no account, like the sample's, except in the case that is about the
        // account.
        EXPECT_EQ(homecache::read(filePath(), c.reader), std::nullopt);
    }
}

TEST_F(HomeCacheFileTest, TheRepositoryWritesTheCacheAfterEachLibraryWrite)
{
    // The dummy library from SetUp is no JSON, so it has to go before the repository starts.
    QFile::remove(filePath());
    backend().user = QStringLiteral("u1");
    start();
    auto set = repo().createSet(QStringLiteral("Chemistry"));
    repo().addCardToSet(set->id, QStringLiteral("Q1"), QStringLiteral("A1"));
    const FlashCard second =
        repo().addCardToSet(set->id, QStringLiteral("Q2"), QStringLiteral("A2"));
    const Timestamp due = Timestamp::fromParts(2027, 3, 4, 10, 0);
    // Only the second card gets a review date, which is why one card is expected as unscheduled
    // and one as a day. The hour, 10:00, does not reach the cache.
    repo().updateCardReview(set->id, second.id, due, 3);
    settle();
    // Comes after settle(), so that the library write and its cache job are in the queue before
    // the empty job joins it.
    drainHub();

    EXPECT_EQ(homecache::read(filePath(), std::nullopt), std::nullopt) << "the account's own";
    std::optional<HomeCache> cache = homecache::read(filePath(), QStringLiteral("u1"));
    ASSERT_TRUE(cache);
    // Looks the set up by id, so the test does not depend on its position or on other sets in the
    // library.
    const auto found = std::find_if(cache->sets.cbegin(), cache->sets.cend(),
                                    [&](const HomeCacheSet& s) { return s.id == set->id; });
    ASSERT_NE(found, cache->sets.cend());
    EXPECT_EQ(found->name, QStringLiteral("Chemistry"));
    EXPECT_EQ(found->cardCount, 2);
    EXPECT_EQ(found->unscheduled, 1);
    EXPECT_EQ(found->dueDays, std::vector<std::int32_t>{std::int32_t(due.date().toJulianDay())});

    // A later change reaches the cache too, and a deleted cache comes back with it.
    QFile::remove(cachePath());
    SetChanges rename;
    rename.name = QStringLiteral("Organic chemistry");
    repo().updateSet(set->id, rename);
    settle();
    drainHub();
    cache = homecache::read(filePath(), backend().user);
    ASSERT_TRUE(cache);
    EXPECT_TRUE(std::any_of(cache->sets.cbegin(), cache->sets.cend(), [](const HomeCacheSet& s) {
        return s.name == QStringLiteral("Organic chemistry");
    }));
}

} // namespace
} // namespace tavora
