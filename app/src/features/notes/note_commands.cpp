#include "src/features/notes/note_commands.h"

#include "src/core/async.h"
#include "src/features/notes/notes_screens.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::notes {

QCoro::Task<> openNote(CommandEnvironment env, NoteNavigation navigation, NoteRef note)
{
    if (navigation.loadEditor) {
        auto loading = navigation.loadEditor();
        co_await std::move(loading);
    }
    const QString folderId = note.folderId.value_or(QString());
    if (navigation.setFolderContext)
        navigation.setFolderContext(folderId);
    const ScreenRequest request = notesEditorRequest(folderId, note.id);
    openScreen(env, request.screen, request.title, request.args);
}

QList<PaletteCommand> notePaletteCommands(const CommandEnvironment& env,
                                          const NoteNavigation& navigation)
{
    using namespace palette;
    QList<PaletteCommand> out{
        placed(parent(QStringLiteral("Create note in folder"), QStringLiteral("article"),
                      words({"new", "note", "document", "doc", "create"}),
                      perItem(env, foldersOf(env), QStringLiteral("Create note in: "),
                              QStringLiteral("article"), words({"note", "document", "folder"}),
                              [](const QString& folderId) {
                                  return newNoteRequest(folderId, QStringLiteral("Notes editor"));
                              })),
               kCreateDocuments, QString::fromLatin1(kCreateGroup))};
    if (!navigation.notes)
        return out;
    for (const NoteRef& note : navigation.notes()) {
        out.append(placed(leaf(QStringLiteral("Open note: ") + note.name, QStringLiteral("article"),
                               words({"open", "note", "document", "doc", "file", "go to", "jump"}),
                               [env, navigation, note] {
                                   detach(openNote(env, navigation, note),
                                          QStringLiteral("Opening a note"));
                               }),
                          kOpenDocuments, QString::fromLatin1(kOpenGroup)));
    }
    return out;
}

} // namespace tavora::notes
