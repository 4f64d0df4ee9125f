#pragma once

#include "src/shared/models/rich_text.h"

namespace tavora::notes::exporting {

// Drawing blocks keep no colour of their own; their pictures draw every stroke in this.
inline constexpr Argb kExportDrawingInk = 0xFF1A1A1Au;

// Formula pictures: typeset in black; a source the typesetter refuses stands as text, black in
// a formula block, red inside a line of text.
inline constexpr Argb kExportFormulaInk = 0xFF000000u;
inline constexpr Argb kExportFormulaError = 0xFFEF5350u;

} // namespace tavora::notes::exporting
