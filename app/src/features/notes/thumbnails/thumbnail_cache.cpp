/*
 * Keeps block pictures in memory by id and fetches missing ones through an installed asynchronous
 * capture. `request` marks a block pending and starts `capture`, which hands a non-empty result to
 * `store`; `store` counts the bytes, evicts and emits `changed`. The hash, the use order and the
 * byte total describe the same set of pictures, so code that adds or drops one must update all
 * three.
 */
#include "thumbnail_cache.h"

#include "src/core/async.h"

namespace tavora::notes {

ThumbnailCache::ThumbnailCache(qsizetype byteLimit, QObject* parent)
    : QObject(parent), m_byteLimit(std::max<qsizetype>(0, byteLimit))
{
}

ThumbnailCache::~ThumbnailCache() = default;

void ThumbnailCache::setCapture(Capture capture)
{
    m_capture = std::move(capture);
}

std::optional<QByteArray> ThumbnailCache::thumbnailFor(const QString& blockId)
{
    const auto found = m_thumbnails.constFind(blockId);
    if (found == m_thumbnails.cend())
        return std::nullopt;
    touch(blockId);
    return *found;
}

void ThumbnailCache::request(const QString& blockId)
{
    if (m_thumbnails.contains(blockId) || m_pending.contains(blockId) || !m_capture)
        return;
    // Marked before the coroutine starts: it runs at once up to its first wait, and a capture
    // finishing right there would otherwise leave the mark behind for good.
    m_pending.insert(blockId);
    detach(capture(blockId, m_capture), QStringLiteral("thumbnail capture"));
}

QCoro::Task<> ThumbnailCache::capture(QString blockId, Capture run)
{
    // The cache may be destroyed during the wait, so no member is used after it until the guard is
    // checked.
    const ObjectGuard alive(this);
    std::optional<QByteArray> bytes;
    // A capture that fails is forgotten like one that found nothing; the next request tries
    // again.
    try {
        auto capturing = run(blockId);
        bytes = co_await std::move(capturing);
    } catch (...) {
        bytes.reset();
    }
    if (!alive)
        co_return;
    // Cleared before `store`, whose signal may lead a listener to request the block again.
    m_pending.remove(blockId);
    if (bytes && !bytes->isEmpty())
        store(blockId, std::move(*bytes));
}

void ThumbnailCache::store(const QString& blockId, QByteArray bytes)
{
    if (bytes.size() > kMaxThumbnailBytes || bytes.size() > m_byteLimit)
        return;
    // An invalidation while the capture ran may have left a newer picture in place.
    if (const auto old = m_thumbnails.constFind(blockId); old != m_thumbnails.cend())
        m_bytes -= old->size();
    m_bytes += bytes.size();
    m_thumbnails.insert(blockId, std::move(bytes));
    touch(blockId);
    evictOverLimit();
    emit changed(blockId);
}

void ThumbnailCache::invalidate(const QString& blockId)
{
    const auto found = m_thumbnails.find(blockId);
    if (found == m_thumbnails.end())
        return;
    m_bytes -= found->size();
    m_thumbnails.erase(found);
    m_useOrder.removeOne(blockId);
    emit changed(blockId);
}

void ThumbnailCache::touch(const QString& blockId)
{
    if (!m_useOrder.isEmpty() && m_useOrder.last() == blockId)
        return;
    m_useOrder.removeOne(blockId);
    m_useOrder.append(blockId);
}

void ThumbnailCache::evictOverLimit()
{
    // The newest picture stays: it alone fits, `store` saw to that.
    while (m_bytes > m_byteLimit && m_useOrder.size() > 1) {
        const QString oldest = m_useOrder.takeFirst();
        m_bytes -= m_thumbnails.take(oldest).size();
    }
}

} // namespace tavora::notes
