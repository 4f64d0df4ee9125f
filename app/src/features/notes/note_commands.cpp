/*
 * Builds the palette's entries for creating and opening notes, and carries out the opening. An
 * entry's action runs long after the list was built, so each open action owns copies of what it
 * needs and starts openNote as a detached coroutine. That coroutine waits for the editor's code,
 * then sets the folder context, and only then requests the screen.
 */
#include "note_commands.h"

#include "notes_screens.h"
#include "src/core/async.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::notes {

QCoro::Task<> openNote(CommandEnvironment env, NoteNavigation navigation, NoteRef note)
{
    if (navigation.loadEditor) {
        auto loading = navigation.loadEditor();
        co_await std::move(loading);
    }
    // Both the folder context and the screen request get the empty string for a note in no folder,
    // so the context of a note opened earlier does not linger.
    const QString folderId = note.folderId.value_or(QString());
    if (navigation.setFolderContext)
        navigation.setFolderContext(folderId);
    const ScreenRequest request = notesEditorRequest(folderId, note.id);
    openScreen(env, request.screen, request.title, request.args);
}

QList<PaletteCommand> notePaletteCommands(const CommandEnvironment& env,
                                          const NoteNavigation& navigation)
{
    QList<PaletteCommand> out{palette::placed(
        palette::parent(
            QStringLiteral("Create note in folder"), QStringLiteral("article"),
            palette::words({"new", "note", "document", "doc", "create"}),
            palette::perFolder(env, QStringLiteral("Create note in: "), QStringLiteral("article"),
                               palette::words({"note", "document", "folder"}),
                               [](const QString& folderId) {
                                   return newNoteRequest(folderId, QStringLiteral("Notes editor"));
                               })),
        palette::kCreateDocuments, QString::fromLatin1(palette::kCreateGroup))};
    // Calling an empty std::function throws, so the list ends here with the create entry alone.
    if (!navigation.notes)
        return out;
    for (const NoteRef& note : navigation.notes()) {
        out.append(palette::placed(
            palette::leaf(
                QStringLiteral("Open note: ") + note.name, QStringLiteral("article"),
                palette::words({"open", "note", "document", "doc", "file", "go to", "jump"}),
                [env, navigation, note] {
                    detach(openNote(env, navigation, note), QStringLiteral("Opening a note"));
                }),
            palette::kOpenDocuments, QString::fromLatin1(palette::kOpenGroup)));
    }
    return out;
}

} // namespace tavora::notes
