#pragma once

#include <QList>

#include "src/core/keyboard/command_environment.h"
#include "src/core/keyboard/palette_context.h"

namespace tavora {

// The global palette's tree, built afresh from the library at every opening: the registered
// screen's commands, the create/open/study/import groups, the navigation commands (again,
// not primary, for the flat search) and the study, focus, profile, tab and sync entries.
QList<PaletteCommand> buildGlobalPaletteCommands(const CommandEnvironment& env);

// "create set …"/"new set …" and "create folder …"/"new folder …".
QList<FreeTextTemplate> buildGlobalFreeTextTemplates(const CommandEnvironment& env);

} // namespace tavora
