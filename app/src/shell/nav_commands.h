#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "src/shell/command_environment.h"

namespace tavora {

// One "open" command for a folder or set of the user.
struct AppNavCommand {
    QString label;
    QString icon;
    std::function<void()> action; // starts the opening; does not wait for the page
    QStringList keywords;
};

// Folders (only with a home state), then the search providers' items (the sets), in the order
// their lists hold them. Names are read now; each action opens its item by id. The features add
// their own kinds (notes, mind maps) to the palette's Open group.
QList<AppNavCommand> buildAppNavCommands(const CommandEnvironment& env);

// The set page and the folder page (light styling) on the environment's navigator.
void openSetPage(const CommandEnvironment& env, const QString& setId);
void openFolderPage(const CommandEnvironment& env, const QString& folderId);

} // namespace tavora
