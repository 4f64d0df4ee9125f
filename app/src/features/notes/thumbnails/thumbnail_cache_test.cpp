/*
 * Drives the thumbnail cache with a fake canvas whose captures stay open until a test completes or
 * fails them, so a test decides what happens between request and result. A `QSignalSpy` counts the
 * announcements, and the canvas's list of asked blocks shows which requests reached it.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "src/core/async.h"
#include "thumbnail_cache.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using Result = std::optional<QByteArray>;

// A canvas whose captures finish when the test says so, in any order.
struct FakeCanvas {
    QStringList asked;
    // Unfinished captures per block, oldest first; the completer kept here is a copy that shares
    // its state with the one being awaited.
    QHash<QString, QList<Completer<Result>>> open;

    ThumbnailCache::Capture capture()
    {
        // The lambda keeps a pointer to this canvas, so the canvas must be alive at every request.
        // The block is recorded before the first wait, which lets a test check `asked` right after
        // `request` returns.
        return [this](QString blockId) -> QCoro::Task<Result> {
            asked << blockId;
            Completer<Result> done;
            open[blockId] << done;
            co_return co_await done.wait();
        };
    }
    void finish(const QString& blockId, Result bytes)
    {
        // Stops here when no capture is open, since `takeFirst` needs a non-empty list; `value`
        // looks without adding an entry.
        ASSERT_FALSE(open.value(blockId).isEmpty()) << blockId.toStdString();
        open[blockId].takeFirst().complete(std::move(bytes));
    }
    void fail(const QString& blockId)
    {
        ASSERT_FALSE(open.value(blockId).isEmpty());
        // The error is thrown out of the `co_await` in the lambda and from there into the cache's
        // own wait.
        open[blockId].takeFirst().completeError(
            std::make_exception_ptr(std::runtime_error("not painted")));
    }
};

const QString kA = QStringLiteral("a");
const QString kB = QStringLiteral("b");
const QString kC = QStringLiteral("c");

TEST(ThumbnailCacheTest, OneCaptureAtATimePerBlockAndNothingWithoutACanvas)
{
    ThumbnailCache cache;
    QSignalSpy changed(&cache, &ThumbnailCache::changed);
    // A request without a capture must leave no pending mark, or the block could not be asked for
    // once a canvas arrives.
    cache.request(kA);
    EXPECT_FALSE(cache.isPending(kA));

    FakeCanvas canvas;
    cache.setCapture(canvas.capture());
    cache.request(kA);
    cache.request(kA);
    cache.request(kB);
    EXPECT_EQ(canvas.asked, (QStringList{kA, kB}));
    EXPECT_TRUE(cache.isPending(kA));

    canvas.finish(kA, QByteArray("png-a"));
    EXPECT_FALSE(cache.isPending(kA));
    EXPECT_EQ(cache.thumbnailFor(kA), QByteArray("png-a"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().toString(), kA);
    // Cached: nothing more is asked.
    cache.request(kA);
    EXPECT_EQ(canvas.asked.size(), 2);
}

// Empty, missing and failed captures leave the block uncached, unannounced and free to be
// asked again.
TEST(ThumbnailCacheTest, CapturesThatGiveNothingAreForgotten)
{
    ThumbnailCache cache;
    FakeCanvas canvas;
    cache.setCapture(canvas.capture());
    QSignalSpy changed(&cache, &ThumbnailCache::changed);
    const std::function<void(const QString&)> endings[] = {
        [&](const QString& id) { canvas.finish(id, QByteArray()); },
        [&](const QString& id) { canvas.finish(id, std::nullopt); },
        [&](const QString& id) { canvas.fail(id); },
    };
    // The same block goes through all three endings, so a pending mark left by one would make the
    // next count fall short.
    int asked = 0;
    for (const auto& end : endings) {
        cache.request(kA);
        ASSERT_EQ(canvas.asked.size(), ++asked);
        end(kA);
        EXPECT_FALSE(cache.isPending(kA));
        EXPECT_EQ(cache.thumbnailFor(kA), std::nullopt);
    }
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(cache.cachedBytes(), 0);
}

TEST(ThumbnailCacheTest, InvalidateAnnouncesOnlyWhatItDrops)
{
    ThumbnailCache cache;
    FakeCanvas canvas;
    cache.setCapture(canvas.capture());
    cache.request(kA);
    canvas.finish(kA, QByteArray("old"));
    // Attached after the first picture arrived, so the count starts with the invalidations.
    QSignalSpy changed(&cache, &ThumbnailCache::changed);

    cache.invalidate(kB);
    EXPECT_EQ(changed.size(), 0);
    cache.invalidate(kA);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(cache.thumbnailFor(kA), std::nullopt);
    EXPECT_EQ(cache.cachedBytes(), 0);
    cache.invalidate(kA);
    EXPECT_EQ(changed.size(), 1);

    // Taken again on the next request.
    cache.request(kA);
    canvas.finish(kA, QByteArray("new"));
    EXPECT_EQ(cache.thumbnailFor(kA), QByteArray("new"));
}

// Past the limit the least recently used pictures go; one too large is never kept.
TEST(ThumbnailCacheTest, MemoryStaysUnderTheLimit)
{
    ThumbnailCache cache(10);
    FakeCanvas canvas;
    cache.setCapture(canvas.capture());
    const auto take = [&](const QString& id, qsizetype size) {
        cache.request(id);
        canvas.finish(id, QByteArray(size, 'x'));
    };
    take(kA, 4);
    take(kB, 4);
    ASSERT_TRUE(cache.thumbnailFor(kA)); // a is now the more recently used
    // 4 + 4 + 4 is 12, over the limit of 10; dropping b, the least recently used, brings it to 8.
    take(kC, 4);
    EXPECT_TRUE(cache.thumbnailFor(kA));
    EXPECT_FALSE(cache.thumbnailFor(kB));
    EXPECT_TRUE(cache.thumbnailFor(kC));
    EXPECT_EQ(cache.cachedBytes(), 8);

    QSignalSpy changed(&cache, &ThumbnailCache::changed);
    // 11 bytes are far below the per-picture cap, so it is the cache's own limit of 10 that
    // refuses them.
    take(QStringLiteral("huge"), 11);
    EXPECT_FALSE(cache.thumbnailFor(QStringLiteral("huge")));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(cache.cachedBytes(), 8);
    EXPECT_LE(cache.cachedBytes(), cache.byteLimit());
}

TEST(ThumbnailCacheTest, ACaptureEndingAfterTheCacheIsGoneTouchesNothing)
{
    FakeCanvas canvas;
    auto cache = std::make_unique<ThumbnailCache>();
    cache->setCapture(canvas.capture());
    cache->request(kA);
    cache.reset();
    // Resumes the coroutine whose cache is gone; its guard has to end it before it reaches a
    // member.
    canvas.finish(kA, QByteArray("late"));
    SUCCEED();
}

// The last canvas to install its capture is the one asked.
TEST(ThumbnailCacheTest, TheLastCanvasWins)
{
    ThumbnailCache cache;
    FakeCanvas first;
    FakeCanvas second;
    cache.setCapture(first.capture());
    cache.setCapture(second.capture());
    cache.request(kA);
    EXPECT_TRUE(first.asked.isEmpty());
    EXPECT_EQ(second.asked, QStringList{kA});
}

} // namespace
} // namespace tavora::notes
