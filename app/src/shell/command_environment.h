#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/keyboard/palette_context.h"
#include "src/core/timestamp.h"
#include "src/shared/models/entities.h"
#include "src/shell/feature_registry.h"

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
// window when the palette opens. Screens open by id through openScreen; one that no feature
// registered shows a titled placeholder on the opener's navigator.
struct CommandEnvironment {
    // The library at this moment, in the repository's order.
    std::function<QList<LibraryItemRef>()> sets;
    std::function<QList<LibraryItemRef>()> folders;
    std::function<QList<NoteRef>()> notes;
    std::function<QList<FlashMindmap>()> mindmaps;
    // The commands of the screen registered with PaletteContextService.
    std::function<QList<PaletteCommand>()> screenCommands;
    // What the features contribute to the palette.
    std::function<QList<PaletteCommand>(const CommandEnvironment& env)> featureCommands;
    std::function<QList<SearchableScreen>()> searchableScreens;
    // The features' search providers (FeatureRegistry::search); the palette lists every item
    // they know among its "Open" commands.
    std::function<QList<SearchResult>(const QString& query)> search;
    // The features' importers (FeatureRegistry::importers); the palette's "Import" group.
    std::function<QList<FileConverter>()> importers;

    // The opener's navigator.
    std::function<void(QWidget*)> push;
    std::function<void()> pop;
    std::function<void()> popToFirst;
    // Opens a screen on the opener's navigator; answers the pushed page, if one was pushed.
    std::function<QWidget*(ScreenRequest)> openScreen;
    // A short message to the user (the window's snack bar).
    std::function<void(QString)> showMessage;

    // The window's home state; none when the opener cannot reach it.
    bool hasHomeState = true;
    std::function<void(int)> selectTab;
    std::function<QString(QString name)> createSet;    // returns the new set's id
    std::function<QString(QString name)> createFolder; // returns the new folder's id

    // Notes: their separately loaded code, when any, and the document library's folder.
    std::function<QCoro::Task<>()> loadNotesEditor;
    std::function<void(QString folderId)> setNoteFolderContext;

    // Mind maps.
    // Nothing when the map has no stored content; throws when it cannot be fetched.
    std::function<QCoro::Task<std::optional<Json>>(QString mindmapId)> loadMindmapContent;
    std::function<QCoro::Task<>(FlashMindmap record)> saveMindmap;

    // The two navigation indexes that are not kept at start.
    std::function<QCoro::Task<>()> loadAllMindmaps;
    std::function<QCoro::Task<>()> refreshNoteIndex;

    // Starts a sync run of the library at once.
    std::function<void()> forceSync;

    // Fills the library readers and the sync from the repository; the features fill in the
    // calls of their own data (FeatureRegistry::fillEnvironment).
    void useRepository(FlashRepository& repository);
};

// Opens `screen` with `args` through the environment; without an opener, a placeholder titled
// `title` is pushed on the environment's navigator. Answers the pushed page, if any.
QWidget* openScreen(const CommandEnvironment& env, const QString& screen, const QString& title,
                    QVariantMap args = {});

} // namespace tavora

Q_DECLARE_METATYPE(tavora::MindmapEditorRequest)
