#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "mindmaps_screens.h"
#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/shared/models/entities.h"

namespace tavora {
class Clock;
}

namespace tavora::mindmaps {

class MindmapBackend;

// The user's mind maps as the library shows them: an index in memory, filled by the list
// loads, whose changes go straight to the backend's rows (never to the library file). One per
// engine, defined by the mind-map feature; other features reach it through this header.
//
// A list read before a local edit can arrive after it: maps edited (or deleted) here since
// the read began keep what was done here.
class MindmapIndex : public QObject {
    Q_OBJECT
public:
    MindmapIndex(MindmapBackend& backend, Clock& clock, QObject* parent = nullptr);
    ~MindmapIndex() override;

    QList<FlashMindmap> allMindmaps() const { return m_maps.values(); }
    int mindmapCount() const { return int(m_maps.size()); }
    // Newest first; the empty text gives the maps at the library's root.
    QList<FlashMindmap> mindmapsForFolder(const QString& folderId) const;

    // Changed here (stamped now, except the icon), notified, then sent to the backend.
    QCoro::Task<FlashMindmap> createMindmap(QString folderId, QString title);
    QCoro::Task<> saveMindmap(FlashMindmap record);
    // An editor's save: written (and stamped now) unless the stored row's change time is no
    // longer `knownAt`, the time the editor last read or wrote, or when `overwrite`. A map
    // without a stored row is written. `storedAt`: the time written when saved.
    struct EditorSave {
        MindmapSaveOutcome outcome = MindmapSaveOutcome::failed;
        std::optional<Timestamp> storedAt;
    };
    QCoro::Task<EditorSave> saveEditedMindmap(FlashMindmap record, std::optional<Timestamp> knownAt,
                                              bool overwrite);
    QCoro::Task<> renameMindmap(QString mindmapId, QString title);
    QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon);
    // Into another folder (the empty text: the root); the content stays where it is.
    QCoro::Task<> moveMindmap(QString mindmapId, QString folderId);
    // Sent to the backend even when the index does not hold the map.
    QCoro::Task<> deleteMindmap(QString mindmapId);

    // The list loads add and replace entries and never remove any; the full load keeps the
    // content of a map that was opened.
    QCoro::Task<> loadMindmapsForFolder(QString folderId);
    QCoro::Task<> loadAllMindmaps();
    // The map's stored content; none when it has none (or nobody is signed in). Throws when
    // the request fails.
    QCoro::Task<std::optional<Json>> loadMindmapContent(QString mindmapId);
    // The stored row with its content; none when there is none. Throws when the request fails.
    QCoro::Task<std::optional<FlashMindmap>> loadStoredMindmap(QString mindmapId);

    // The folder was deleted: its maps go to the root, stamped now (the backend moves their
    // rows with the folder's deletion).
    void moveFolderToRoot(const QString& folderId);
    // Empties the index (sign-out).
    void clear();

signals:
    void changed();

private:
    void markEdited(const QString& mindmapId) { m_editedAt.insert(mindmapId, ++m_edits); }
    bool editedSince(const QString& mindmapId, quint64 since) const
    {
        return m_editedAt.value(mindmapId, 0) > since;
    }

    MindmapBackend& m_backend;
    Clock& m_clock;
    OrderedMap<QString, FlashMindmap> m_maps;
    quint64 m_edits = 0;
    QHash<QString, quint64> m_editedAt;
};

} // namespace tavora::mindmaps
