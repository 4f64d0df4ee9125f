#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

#include "src/core/keyboard/palette_context.h"

namespace tavora {

struct CommandEnvironment;

// Where a command's keys work: anywhere in the window, or on the home page once the library
// is loaded.
enum class KeyScope { window, home };

// A command the window makes one QAction of: the action's keys, its palette entry and any
// menu item showing it all come from this one registration.
struct CommandAction {
    QString id;
    // Title, icon, keywords, the keys' label, group, priority and primary of the palette
    // entry; its `action` is not used.
    PaletteCommand entry;
    bool inPalette = true;
    QList<QKeySequence> keys;
    KeyScope scope = KeyScope::window;
    std::function<void(const CommandEnvironment& env)> run;
};

// A command-key combination: Qt names the macOS Command key Ctrl and the Control key Meta, so
// both; with `shiftToo` also each with Shift.
QList<QKeySequence> commandKeys(Qt::Key key, bool shiftToo = false);

// The palette entry of `command` that runs it with `env` (where no window makes the action).
PaletteCommand paletteEntry(const CommandAction& command, const CommandEnvironment& env);

} // namespace tavora
