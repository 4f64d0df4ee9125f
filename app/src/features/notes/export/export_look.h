#pragma once

#include "src/shared/models/notes/rich_text.h"

namespace tavora::notes::exporting {

// Drawing blocks keep no colour of their own; their pictures draw every stroke in this.
inline constexpr Argb kExportDrawingInk = 0xFF1A1A1Au;

} // namespace tavora::notes::exporting
