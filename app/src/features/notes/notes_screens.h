#pragma once

#include "src/shell/screen_request.h"

// The notes' screens: the editor of a note, and the editor over a new note.
namespace tavora::notes {

inline constexpr char kNotesEditorScreen[] = "notesEditor"; // args: folderId, documentId
inline constexpr char kNewNoteScreen[] = "newNote";         // args: folderId

inline ScreenRequest newNoteRequest(const QString& folderId,
                                    const QString& title = QStringLiteral("New note"))
{
    return screenRequest(QString::fromLatin1(kNewNoteScreen), title,
                         {{QStringLiteral("folderId"), folderId}});
}

inline ScreenRequest notesEditorRequest(const QString& folderId, const QString& documentId)
{
    return screenRequest(
        QString::fromLatin1(kNotesEditorScreen), QStringLiteral("Notes editor"),
        {{QStringLiteral("folderId"), folderId}, {QStringLiteral("documentId"), documentId}});
}

} // namespace tavora::notes
