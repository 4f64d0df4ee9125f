#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "src/shell/command_environment.h"

namespace tavora {

// One "open" command for an item a search provider knows (a folder, set, mind map, ...).
struct AppNavCommand {
    QString label;
    QString icon;
    std::function<void()> action; // starts the opening; does not wait for the page
    QStringList keywords;
    int priority = 0; // its place in the palette's Open group
};

// Every search provider's items, providers in their registration order and each one's items in
// its order; a provider whose screens need a home state is left out without one. Names are
// read now; each action opens its item's screen.
QList<AppNavCommand> buildAppNavCommands(const CommandEnvironment& env);

// The same, as entries of the palette's Open group.
QList<PaletteCommand> searchOpenCommands(const CommandEnvironment& env);

// The set page and the folder page (light styling) on the environment's navigator.
void openSetPage(const CommandEnvironment& env, const QString& setId);
void openFolderPage(const CommandEnvironment& env, const QString& folderId);

} // namespace tavora
