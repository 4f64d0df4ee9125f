#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/keyboard/palette_context.h"
#include "src/core/timestamp.h"
#include "src/shared/models/entities.h"

class QWidget;

namespace tavora {

class FlashRepository;

struct LibraryItemRef {
    QString id;
    QString name;
};

struct NoteRef {
    QString id;
    QString name;
    std::optional<QString> folderId;
};

// What the mind-map editor is opened with. No content: a new map titled `title`.
struct MindmapEditorRequest {
    QString title;
    std::optional<Json> content;
    QString folderId;
    // The editor's save: its map's title, JSON object and modification time.
    std::function<QCoro::Task<>(QString title, Json content, Timestamp modifiedAt)> save;
};

// Everything the global and navigation commands read and call, taken from the opener's
// window when the palette opens. A missing action shows a titled placeholder page on the
// opener's navigator instead.
struct CommandEnvironment {
    // The library at this moment, in the repository's order.
    std::function<QList<LibraryItemRef>()> sets;
    std::function<QList<LibraryItemRef>()> folders;
    std::function<QList<NoteRef>()> notes;
    std::function<QList<FlashMindmap>()> mindmaps;
    // The commands of the screen registered with PaletteContextService.
    std::function<QList<PaletteCommand>()> screenCommands;

    // The opener's navigator.
    std::function<void(QWidget*)> push;
    std::function<void()> pop;
    std::function<void()> popToFirst;

    // The window's home state; none when the opener cannot reach it.
    bool hasHomeState = true;
    std::function<void(int)> selectTab;
    std::function<QString(QString name)> createSet;    // returns the new set's id
    std::function<QString(QString name)> createFolder; // returns the new folder's id

    // Pages.
    std::function<QWidget*(QString setId)> setPage;
    std::function<QWidget*(QString folderId, bool dark)> folderPage;
    std::function<QWidget*()> focusPage;
    std::function<QWidget*()> importCsvPage;
    std::function<QWidget*(QString folderId, QString documentId, std::function<void()> onClose)>
        notesEditor;
    std::function<QCoro::Task<>()> loadNotesEditor; // its separately loaded code, when any
    std::function<void(QString folderId)> setNoteFolderContext;

    // Mind maps.
    // Nothing when the map has no stored content; throws when the request fails.
    std::function<QCoro::Task<std::optional<Json>>(QString mindmapId)> loadMindmapContent;
    // Completes when the editor closes.
    std::function<QCoro::Task<>(MindmapEditorRequest request)> openMindmapEditor;
    std::function<QCoro::Task<>(FlashMindmap record)> saveMindmap;

    // The two navigation indexes that are not kept at start.
    std::function<QCoro::Task<>()> loadAllMindmaps;
    std::function<QCoro::Task<>()> refreshNoteIndex;

    // Flows of the library screens, the profile dialog and the sync.
    std::function<void()> showSetEditor;
    std::function<void()> showFolderEditor;
    std::function<void()> importAnkiAsNewSet;
    std::function<void()> showDueSummary;
    std::function<void()> showProfileSettings;
    std::function<void()> forceSync;
    std::function<void(QString setId)> createCardFlow;
    std::function<void(QString setId)> startSpacedRepetition;
    std::function<void(QString setId)> startTest;
    std::function<void(QString setId)> startMultiplayer;
    std::function<void(QString setId)> importAnkiIntoSet;
    std::function<void(QString setId)> duplicateSet;
    std::function<void(QString setId)> generateAudioForSet;
    std::function<void(QString setId)> generateImagesForSet;
    std::function<void(QString folderId)> createNotesDocFlow;
    std::function<void(QString folderId)> createMindmapDocFlow;

    // Fills the library readers, the mind-map calls and the sync from the repository.
    void useRepository(FlashRepository& repository);
};

// Pushes a placeholder page titled `title` on the environment's navigator.
void showPlaceholder(const CommandEnvironment& env, const QString& title);

} // namespace tavora
