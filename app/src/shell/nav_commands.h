#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

#include "src/shell/command_environment.h"

namespace tavora {

// One "open" command for a folder, set, note or mind map of the user.
struct AppNavCommand {
    QString label;
    QString icon;
    std::function<void()> action; // starts the opening; does not wait for the page
    QStringList keywords;
};

// Folders (only with a home state), the search providers' items (the sets), notes and mind
// maps, in that order and in the order their lists hold them. Names are read now; each action
// opens its item by id.
QList<AppNavCommand> buildAppNavCommands(const CommandEnvironment& env);

// Reloads the mind-map list and the note index together; completes when both have.
// Each load reports its own failures.
QCoro::Task<> warmUpNavIndexes(CommandEnvironment env);

// Loads the map's stored content and opens the editor; a save writes the map back under
// the record's id. Completes when the editor is closed. When the content cannot be fetched
// (or nothing can fetch it) the user is told and the editor is not opened, so an empty map
// can never be saved over the stored one.
QCoro::Task<> openMindmap(CommandEnvironment env, FlashMindmap mindmap);

// The set page and the folder page (light styling) on the environment's navigator.
void openSetPage(const CommandEnvironment& env, const QString& setId);
void openFolderPage(const CommandEnvironment& env, const QString& folderId);

} // namespace tavora
