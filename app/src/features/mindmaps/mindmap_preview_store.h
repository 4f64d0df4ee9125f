#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "mindmap_preview.h"
#include "src/core/json.h"
#include "src/shared/models/entities.h"

namespace tavora {
class LibraryFileHub;
}

namespace tavora::mindmaps {

// The sketches of the maps' tile covers, kept on disk: the list loads bring rows without
// content, so a tile would otherwise lose its picture after a restart (or a list load) until the
// map is opened again. One small file per map, named by its id, in `folder`; what is read back
// is capped and checked like any file. One per engine, defined by the mind-map feature.
class MindmapPreviewStore : public QObject {
    Q_OBJECT
public:
    MindmapPreviewStore(LibraryFileHub& hub, QString folder, QObject* parent = nullptr);
    ~MindmapPreviewStore() override;

    // The last sketch known of the map; none when there is none.
    const MindmapSketch* sketch(const QString& mindmapId) const;

    // Reads the folder on the file queue; sketches noted meanwhile are kept.
    QCoro::Task<> load();
    // Sketches the maps whose content is new since last seen (off the window's thread) and
    // writes those that changed; a content that gives no cover forgets the map's sketch.
    void noteMaps(const QList<FlashMindmap>& maps);
    // Forgets every sketch and removes their files (sign-out).
    void clear();
    // Completes when every write and removal submitted so far has reached the disk.
    QCoro::Task<> flushed();

signals:
    void changed();

private:
    QCoro::Task<> sketchContent(QString mindmapId, std::shared_ptr<const Json> content);
    QString pathOf(const QString& mindmapId) const;

    LibraryFileHub& m_hub;
    QString m_folder;
    QHash<QString, MindmapSketch> m_sketches;
    // The content each map was last sketched from; a later content wins over an earlier one
    // still being sketched.
    QHash<QString, std::weak_ptr<const Json>> m_seen;
    quint64 m_clears = 0;
};

// What one stored sketch may hold.
inline constexpr qsizetype kMaxStoredSketchNodes = 2000;
inline constexpr qsizetype kMaxStoredSketchLinks = 2000;
inline constexpr qsizetype kMaxStoredSketches = 1000;
inline constexpr qint64 kMaxStoredSketchBytes = 256 * 1024;

// The stored form, cut to the limits above; and back, none for anything that is not a sketch
// within them.
Json sketchToJson(const MindmapSketch& sketch);
std::optional<MindmapSketch> sketchFromJson(const Json& json);

} // namespace tavora::mindmaps
