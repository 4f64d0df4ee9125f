#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "src/shell/command_action.h"

class QAction;
class QWidget;

namespace tavora {

// A window's commands as QActions, one per registered command. The window-wide ones are added
// to the window; a page adds those of its scope to itself, so their keys work only there.
// Each runs with the window's command environment at the moment it is triggered.
class WindowActions final : public QObject {
public:
    WindowActions(QList<CommandAction> commands, std::function<CommandEnvironment()> environment,
                  QWidget* window);

    QAction* action(const QString& id) const;
    QList<QAction*> actions(KeyScope scope) const;
    // The palette entries of the actions that have one; choosing one triggers its action.
    QList<PaletteCommand> paletteCommands() const;

private:
    struct Entry {
        QAction* action;
        CommandAction command;
    };
    QList<Entry> m_entries;
};

} // namespace tavora
