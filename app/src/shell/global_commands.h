#pragma once

#include <QList>
#include <functional>

#include "src/core/keyboard/palette_context.h"
#include "src/shell/command_action.h"
#include "src/shell/command_environment.h"

class QWidget;

namespace tavora {

class CommandPaletteDialog;
class PageStack;

// The groups the shell owns: Create and Open (whose entries come again at the top level, not
// primary, for the flat search).
QList<PaletteGroup> shellPaletteGroups();

// The global palette's tree, built afresh from the library at every opening: the registered
// screen's commands, then the groups and commands of the shell and the features in the order
// of their priorities (palette_order.h).
QList<PaletteCommand> buildGlobalPaletteCommands(const CommandEnvironment& env);

// The typed phrases the features offer ("new set …").
QList<FreeTextTemplate> buildGlobalFreeTextTemplates(const CommandEnvironment& env);

// Opens the global palette over `navigator`, the router's navigator of the window: starts the
// reload of the features' indexes (not awaited: this opening lists what is known now) and
// builds the commands afresh. Nothing while the router shows a page without a navigator.
// Navigator calls the environment leaves unset go to `navigator`.
CommandPaletteDialog* openGlobalPalette(PageStack* navigator, CommandEnvironment env,
                                        std::function<void(const QString&)> onAsk);

// The shell's commands with keys, which work on the home page: the tabs (Ctrl+1 to 3, and
// Ctrl+F or Ctrl+Shift+F for the search) and the sync (Ctrl+S, with or without Shift).
QList<CommandAction> shellActions();

// Ctrl+K and Cmd+K, key repeats included, anywhere in the window (also in screens and dialogs
// inside it): `open`. Not a palette entry itself.
CommandAction paletteAction(std::function<void()> open);

} // namespace tavora
