#pragma once

#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "mindmap_index.h"
#include "mindmaps_screens.h"
#include "src/core/json.h"
#include "src/core/keyboard/palette_context.h"
#include "src/features/mindmaps/model/mindmap_model.h"
#include "src/shared/models/entities.h"
#include "src/shell/command_environment.h"

namespace tavora::mindmaps {

// What opening a stored map reads and writes.
struct MindmapStore {
    // The stored row with its content; nothing when there is no such row. Throws when it
    // cannot be fetched.
    std::function<QCoro::Task<std::optional<FlashMindmap>>(QString mindmapId)> loadStored;
    // Writes the record unless the stored row is newer than `knownAt` (see
    // MindmapIndex::saveEditedMindmap).
    std::function<QCoro::Task<MindmapIndex::EditorSave>(
        FlashMindmap record, std::optional<Timestamp> knownAt, bool overwrite)>
        save;
    // Whether the map's save kept for later still waits for the backend.
    std::function<bool(const QString& mindmapId)> isPending;
};

MindmapStore storeOf(MindmapIndex& index);

// Opens the stored map's editor (the feature's opener loads its content first).
ScreenRequest openMindmapRequest(const QString& mindmapId);

// Loads the map's stored content and opens the editor; a save writes the map back under
// the record's id, unless the stored map changed since the editor last read or wrote it.
// Completes when the editor is closed. When the content cannot be fetched
// (or nothing can fetch it) the user is told and the editor is not opened, so an empty map
// can never be saved over the stored one.
QCoro::Task<> openMindmap(CommandEnvironment env, MindmapStore store, FlashMindmap mindmap);

// The editor request of a map whose stored row was last read or written at `knownAt`: its
// saves and reloads go through `store` and keep that time up to date.
MindmapEditorRequest editorRequestFor(MindmapStore store, FlashMindmap mindmap,
                                      std::optional<Json> content,
                                      std::optional<Timestamp> knownAt);

// Larger outline files are refused unread.
inline constexpr qint64 kMaxOutlineFileBytes = 8 * 1024 * 1024;

// The map of a Markdown outline file, titled by its title line or else by the file's name;
// none, with the reason in `error`, when the file cannot be read or is too large, or its map
// would be more than a map can hold and sync (see outlineMapRefusal).
std::optional<mindmap::MindMapData> mindmapFromOutlineFile(const QString& path, QString* error);

// "Create mindmap in folder", in the Create group. The maps' "Open mindmap: …" entries come
// from the feature's search provider.
QList<PaletteCommand> mindmapPaletteCommands(const CommandEnvironment& env);

// The mind-map search provider's answer: the maps of `maps` whose title holds `query` (all for
// an empty one), in their order, each opening its map.
QList<SearchResult> mindmapSearchResults(const QList<FlashMindmap>& maps, const QString& query);
SearchProvider mindmapSearchProvider(std::function<QList<FlashMindmap>()> maps);

} // namespace tavora::mindmaps
