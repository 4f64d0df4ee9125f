#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/models/entities.h"

namespace tavora::mindmaps {

// What the mind-map index needs of the backend's `mindmaps` rows: MindmapRows in the App, a
// fake in tests. None fails except fetchMindmapContent: errors become empty results, and
// signed out nothing is sent.
//
// Coroutine arguments are taken by value: callers may pass temporaries that die while the
// call is suspended.
class MindmapBackend {
public:
    virtual ~MindmapBackend() = default;

    // Whose rows these are; none signed out.
    virtual std::optional<QString> userId() const = 0;

    // True when the row was written; signed out or after a failure (logged) false.
    virtual QCoro::Task<bool> saveMindmap(FlashMindmap record) = 0;
    // Without content, newest first.
    virtual QCoro::Task<QList<FlashMindmap>> loadMindmapsForFolder(QString folderId) = 0;
    virtual QCoro::Task<QList<FlashMindmap>> loadAllMindmaps() = 0;
    // One map with its content; none when there is no such map of the user. A failed
    // request throws, so that an opener can tell it from a map without content (and never
    // start an empty map over the stored one).
    virtual QCoro::Task<std::optional<FlashMindmap>> fetchMindmapContent(QString mindmapId) = 0;
    // Only the row's change time, so that an editor can tell whether someone else wrote the
    // map since it last read or wrote it; none when there is no such map of the user. Throws
    // when the request fails.
    virtual QCoro::Task<std::optional<Timestamp>> fetchMindmapUpdatedAt(QString mindmapId) = 0;
    virtual QCoro::Task<> renameMindmap(QString mindmapId, QString title) = 0;
    virtual QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon) = 0;
    // The row's folder only (the empty text: the library's root); the content stays.
    virtual QCoro::Task<> moveMindmap(QString mindmapId, QString folderId) = 0;
    // Withdraws the map's publication, then deletes its row.
    virtual QCoro::Task<> deleteMindmap(QString mindmapId) = 0;
};

} // namespace tavora::mindmaps
