#pragma once

#include "src/shared/models/notes/rich_text.h"

namespace tavora::notes {

// Colours that new graph and chart blocks start with.
inline constexpr Argb kNewPlotBlue = 0xFF2563EBu;
inline constexpr Argb kNewPlotRed = 0xFFDC2626u;

} // namespace tavora::notes
