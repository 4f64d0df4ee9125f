#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "library/document_meta.h"
#include "src/core/keyboard/palette_context.h"
#include "src/shell/command_environment.h"

namespace tavora::notes {

// How the palette reaches the notes: their list, the editor's separately loaded code, the
// document library's folder and the reload of the list. The notes editor fills them in; until
// it exists they are empty and the palette lists no note.
struct NoteNavigation {
    std::function<QList<NoteRef>()> notes;
    std::function<QCoro::Task<>()> loadEditor;
    std::function<void(QString folderId)> setFolderContext;
    std::function<QCoro::Task<>()> refreshIndex;
};

// Loads the editor's code, sets the folder context (empty for a note in no folder) and opens
// the note.
QCoro::Task<> openNote(CommandEnvironment env, NoteNavigation navigation, NoteRef note);

// "Create note in folder" (the Create group) and one "Open note: …" per note (the Open group).
QList<PaletteCommand> notePaletteCommands(const CommandEnvironment& env,
                                          const NoteNavigation& navigation);

} // namespace tavora::notes
