#pragma once

#include <QMetaType>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shell/screen_request.h"

namespace tavora::mindmaps {

inline constexpr char kNewMindmapScreen[] = "newMindmap";         // args: folderId
inline constexpr char kMindmapEditorScreen[] = "mindmapEditor";   // args: request
inline constexpr char kExportMindmapScreen[] = "exportMindmap";   // args: mindmapId
inline constexpr char kPublishMindmapScreen[] = "publishMindmap"; // args: mindmapId
inline constexpr char kImportMindmapScreen[] = "importMindmap";   // args: folderId

// How an editor's save ended. `newerElsewhere`: the stored map was written by another window
// or device since this editor last read or wrote it, and nothing was written. `pending`: the
// backend could not be reached; the map is kept here and sent when it can be.
enum class MindmapSaveOutcome { saved, newerElsewhere, pending, failed };

// What the mind-map editor is opened with. No content: a new map titled `title`.
struct MindmapEditorRequest {
    QString title;
    std::optional<Json> content;
    QString folderId;
    // The editor's save: its map's title, JSON object and modification time. Without
    // `overwrite` a map stored by someone else since is left alone.
    std::function<QCoro::Task<MindmapSaveOutcome>(QString title, Json content, Timestamp modifiedAt,
                                                  bool overwrite)>
        save;
    // Reads the stored map again, which the following saves then count as read; none when
    // it has no content. Throws when it cannot be read. None: the editor cannot reload.
    std::function<QCoro::Task<std::optional<Json>>()> reload;
    // Whether a save kept for later still waits for the backend; none: only the saves'
    // outcomes tell.
    std::function<bool()> waitingForBackend;
};

inline ScreenRequest newMindmapRequest(const QString& folderId,
                                       const QString& title = QStringLiteral("New mindmap"))
{
    return screenRequest(QString::fromLatin1(kNewMindmapScreen), title,
                         {{QStringLiteral("folderId"), folderId}});
}

// Asks for a Markdown outline and opens it as a new map of the folder.
inline ScreenRequest importMindmapRequest(const QString& folderId)
{
    return screenRequest(QString::fromLatin1(kImportMindmapScreen),
                         QStringLiteral("Import mindmap"),
                         {{QStringLiteral("folderId"), folderId}});
}

inline ScreenRequest exportMindmapRequest(const QString& mindmapId)
{
    return screenRequest(QString::fromLatin1(kExportMindmapScreen),
                         QStringLiteral("Export mindmap"),
                         {{QStringLiteral("mindmapId"), mindmapId}});
}

inline ScreenRequest publishMindmapRequest(const QString& mindmapId)
{
    return screenRequest(QString::fromLatin1(kPublishMindmapScreen),
                         QStringLiteral("Publish mindmap"),
                         {{QStringLiteral("mindmapId"), mindmapId}});
}

} // namespace tavora::mindmaps

Q_DECLARE_METATYPE(tavora::mindmaps::MindmapEditorRequest)

namespace tavora::mindmaps {

inline ScreenRequest mindmapEditorRequest(MindmapEditorRequest request)
{
    return screenRequest(QString::fromLatin1(kMindmapEditorScreen),
                         QStringLiteral("Mind-map editor"),
                         {{QStringLiteral("request"), QVariant::fromValue(std::move(request))}});
}

} // namespace tavora::mindmaps
