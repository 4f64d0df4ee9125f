#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/core/keyboard/palette_context.h"
#include "src/shell/feature_registry.h"

class QWidget;

namespace tavora {

class FlashRepository;

struct LibraryItemRef {
    QString id;
    QString name;
};

// Everything the global and navigation commands read and call, taken from the opener's
// window when the palette opens. Screens open by id through openScreen; one that no feature
// registered shows a titled placeholder on the opener's navigator.
struct CommandEnvironment {
    // The library at this moment, in the repository's order.
    std::function<QList<LibraryItemRef>()> sets;
    std::function<QList<LibraryItemRef>()> folders;
    // The commands of the screen registered with PaletteContextService.
    std::function<QList<PaletteCommand>()> screenCommands;
    // What the features contribute to the palette.
    std::function<QList<PaletteCommand>(const CommandEnvironment& env)> featureCommands;
    std::function<QList<SearchableScreen>()> searchableScreens;
    // The features' search providers; the palette lists every item they know among its
    // "Open" commands.
    std::function<QList<SearchProvider>()> searchProviders;
    // The features' importers (FeatureRegistry::importers); the palette's "Import" group.
    std::function<QList<FileConverter>()> importers;
    std::function<QList<PaletteGroup>()> paletteGroups;
    std::function<QList<FreeTextTemplate>(const CommandEnvironment& env)> freeTextTemplates;
    // The commands with keys: the window's QActions as palette entries, or, where no window
    // makes them, the registrations themselves (run with this environment).
    std::function<QList<PaletteCommand>()> windowCommands;
    std::function<QList<CommandAction>()> commandActions;
    // Reloads the indexes the features' commands list (the mind maps, for example).
    std::function<QCoro::Task<>()> loadIndexes;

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
    // The library's own first folder (defaultFolderName()); its id, empty when none was made.
    std::function<QString()> createFirstFolder;

    // Starts a sync run of the library at once.
    std::function<void()> forceSync;

    // Fills the library readers and the sync from the repository.
    void useRepository(FlashRepository& repository);
    // What the features add to the palette: commands, groups, phrases, searchable screens and
    // the indexes to reload.
    void useFeatures(const FeatureRegistry& features);
};

// Opens `screen` with `args` through the environment; without an opener, a placeholder titled
// `title` is pushed on the environment's navigator. Answers the pushed page, if any.
QWidget* openScreen(const CommandEnvironment& env, const QString& screen, const QString& title,
                    QVariantMap args = {});

} // namespace tavora
