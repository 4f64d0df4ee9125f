/*
 * Turns command descriptions into QActions with shortcuts and into palette entries. The
 * constructor makes one action per command and keeps the two together for the lookups and the
 * palette list, whose entries trigger the action, so shortcut and palette run the same code. An
 * action asks for the environment each time it fires, while paletteEntry() binds the one it is
 * given.
 */
#include "src/shell/window_actions.h"

#include <QAction>
#include <QPointer>
#include <QWidget>

#include "src/shell/command_environment.h"

namespace tavora {

QList<QKeySequence> commandKeys(Qt::Key key, bool shiftToo)
{
    QList<QKeySequence> keys;
    // Qt maps Control to the Command key on macOS and Meta to the Control key there. Each modifier
    // gives one sequence, or two with Shift, so the list has two or four.
    for (const auto modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
        keys.append(QKeySequence(modifier | key));
        if (shiftToo)
            keys.append(QKeySequence(modifier | Qt::ShiftModifier | key));
    }
    return keys;
}

PaletteCommand paletteEntry(const CommandAction& command, const CommandEnvironment& env)
{
    PaletteCommand entry = command.entry;
    entry.action = [run = command.run, env] {
        if (run)
            run(env);
    };
    return entry;
}

WindowActions::WindowActions(QList<CommandAction> commands,
                             std::function<CommandEnvironment()> environment, QWidget* window)
    : QObject(window)
{
    for (CommandAction& command : commands) {
        auto* action = new QAction(command.entry.title, this);
        action->setObjectName(command.id);
        action->setShortcuts(command.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setAutoRepeat(true);
        connect(action, &QAction::triggered, this, [run = command.run, environment] {
            if (run)
                run(environment());
        });
        // The shortcut context needs the focus in a widget that holds the action or in its
        // children, so actions of another scope have no working shortcut until they are added to a
        // widget.
        if (command.scope == KeyScope::window)
            window->addAction(action);
        // The command is moved last, after its id, keys, run function and scope have been read.
        m_entries.append({action, std::move(command)});
    }
}

QAction* WindowActions::action(const QString& id) const
{
    for (const Entry& entry : m_entries)
        if (entry.command.id == id)
            return entry.action;
    return nullptr;
}

QList<QAction*> WindowActions::actions(KeyScope scope) const
{
    QList<QAction*> out;
    for (const Entry& entry : m_entries)
        if (entry.command.scope == scope)
            out.append(entry.action);
    return out;
}

QList<PaletteCommand> WindowActions::paletteCommands() const
{
    QList<PaletteCommand> out;
    for (const Entry& entry : m_entries) {
        if (!entry.command.inPalette)
            continue;
        PaletteCommand command = entry.command.entry;
        // The QPointer becomes null when the action is destroyed, so an entry kept longer than
        // this object does nothing.
        command.action = [action = QPointer<QAction>(entry.action)] {
            if (action)
                action->trigger();
        };
        out.append(command);
    }
    return out;
}

} // namespace tavora
