#pragma once

#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/keyboard/palette_context.h"
#include "src/shared/models/entities.h"
#include "src/shell/command_environment.h"

namespace tavora::mindmaps {

class MindmapIndex;

// What opening a stored map reads and writes.
struct MindmapStore {
    // Nothing when the map has no stored content; throws when it cannot be fetched.
    std::function<QCoro::Task<std::optional<Json>>(QString mindmapId)> loadContent;
    std::function<QCoro::Task<>(FlashMindmap record)> save;
};

MindmapStore storeOf(MindmapIndex& index);

// Loads the map's stored content and opens the editor; a save writes the map back under
// the record's id. Completes when the editor is closed. When the content cannot be fetched
// (or nothing can fetch it) the user is told and the editor is not opened, so an empty map
// can never be saved over the stored one.
QCoro::Task<> openMindmap(CommandEnvironment env, MindmapStore store, FlashMindmap mindmap);

// "Create mindmap in folder" (the Create group) and one "Open mindmap: …" per map (the Open
// group), in the order of `maps`.
QList<PaletteCommand> mindmapPaletteCommands(const CommandEnvironment& env,
                                             const QList<FlashMindmap>& maps,
                                             const MindmapStore& store);

} // namespace tavora::mindmaps
