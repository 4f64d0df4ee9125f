#pragma once

#include <QList>
#include <functional>

#include "src/core/keyboard/palette_context.h"
#include "src/shell/command_environment.h"

class QWidget;

namespace tavora {

class CommandPaletteDialog;
class PageStack;

// The global palette's tree, built afresh from the library at every opening: the registered
// screen's commands, the create/open/study/import groups, the navigation commands (again,
// not primary, for the flat search) and the study, focus, profile, tab and sync entries.
QList<PaletteCommand> buildGlobalPaletteCommands(const CommandEnvironment& env);

// "create set …"/"new set …" and "create folder …"/"new folder …".
QList<FreeTextTemplate> buildGlobalFreeTextTemplates(const CommandEnvironment& env);

// Opens the global palette over `navigator`, the router's navigator of the window: starts the
// warm-up of the navigation indexes (not awaited: this opening lists what is known now) and
// builds the commands afresh. Nothing while the router shows a page without a navigator.
// Navigator calls the environment leaves unset go to `navigator`.
CommandPaletteDialog* openGlobalPalette(PageStack* navigator, CommandEnvironment env,
                                        std::function<void(const QString&)> onAsk);

// Binds Ctrl+K and Cmd+K, key repeats included, anywhere below `area` (also in screens and
// dialogs inside it) to `open`.
void bindPaletteShortcut(QWidget* area, std::function<void()> open);

} // namespace tavora
