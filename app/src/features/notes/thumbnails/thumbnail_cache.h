#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora::notes {

// Small PNG pictures of a notes document's visual blocks, by block id, for the navigator's
// outlines. The cache draws nothing: the page canvas installs its block capture, and the
// cache asks it for a block at most once at a time. Widget-free; owned by the editor screen
// of one window, which hands the same object to its canvases and sidebars.
//
// The pictures are capped in memory: past the byte limit the least recently used ones are
// forgotten (without a notification, so that views keep what they show and ask again at
// their next rebuild), and a single picture larger than the per-picture cap is not kept.
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    // Completes with the block's PNG bytes as the page shows it, or none when the block is
    // not on screen or not painted yet. Taken by value: the block id outlives the wait.
    using Capture = std::function<QCoro::Task<std::optional<QByteArray>>(QString blockId)>;

    static constexpr qsizetype kDefaultByteLimit = 24 * 1024 * 1024;
    static constexpr qsizetype kMaxThumbnailBytes = 2 * 1024 * 1024;

    explicit ThumbnailCache(qsizetype byteLimit = kDefaultByteLimit, QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The last canvas to install its capture wins; an empty one stops new captures.
    void setCapture(Capture capture);
    bool hasCapture() const { return bool(m_capture); }

    std::optional<QByteArray> thumbnailFor(const QString& blockId);
    // Starts one capture of the block unless it is cached, being captured, or nothing can
    // capture it. The bytes arrive through `changed`.
    void request(const QString& blockId);
    // Forgets the block's picture; a capture under way is not cancelled.
    void invalidate(const QString& blockId);

    bool isPending(const QString& blockId) const { return m_pending.contains(blockId); }
    qsizetype cachedBytes() const { return m_bytes; }
    int cachedCount() const { return int(m_thumbnails.size()); }
    qsizetype byteLimit() const { return m_byteLimit; }

signals:
    // A picture of the block arrived or was dropped.
    void changed(const QString& blockId);

private:
    QCoro::Task<> capture(QString blockId, Capture run);
    void store(const QString& blockId, QByteArray bytes);
    void touch(const QString& blockId);
    void evictOverLimit();

    qsizetype m_byteLimit;
    Capture m_capture;
    QHash<QString, QByteArray> m_thumbnails;
    QStringList m_useOrder; // least recently used first
    QSet<QString> m_pending;
    qsizetype m_bytes = 0;
};

} // namespace tavora::notes
