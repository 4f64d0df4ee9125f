#pragma once

#include "src/shared/models/rich_text.h"

namespace tavora::notes {

// Colours that new graph and chart blocks start with.
inline constexpr Argb kNewPlotBlue = 0xFF2563EBu;
inline constexpr Argb kNewPlotRed = 0xFFDC2626u;

// Text-box colours: fill and accent of each swatch.
inline constexpr Argb kTextBoxYellowFill = 0xFFFFF8E1u;
inline constexpr Argb kTextBoxYellowAccent = 0xFFE0A800u;
inline constexpr Argb kTextBoxBlueFill = 0xFFE8EEF9u;
inline constexpr Argb kTextBoxBlueAccent = 0xFF3B5BA5u;
inline constexpr Argb kTextBoxGreenFill = 0xFFE8F5E9u;
inline constexpr Argb kTextBoxGreenAccent = 0xFF2E7D32u;
inline constexpr Argb kTextBoxRedFill = 0xFFFDECEAu;
inline constexpr Argb kTextBoxRedAccent = 0xFFC62828u;
inline constexpr Argb kTextBoxPurpleFill = 0xFFF3E8FDu;
inline constexpr Argb kTextBoxPurpleAccent = 0xFF7B1FA2u;
inline constexpr Argb kTextBoxGreyFill = 0xFFF1F3F4u;
inline constexpr Argb kTextBoxGreyAccent = 0xFF80868Bu;
// The light grey edges of a swatch and the sheet's drag handle.
inline constexpr Argb kTextBoxSwatchBorder = 0xFFDADCE0u;
inline constexpr Argb kSheetHandle = 0xFFBDBDBDu;
inline constexpr Argb kTextBoxSwatchText = 0xFF202124u;

// Pen colours offered for ink, in their order on the pen toolbar.
inline constexpr Argb kPenColors[] = {0xFF1A1A1Au, 0xFF2563EBu, 0xFFDC2626u,
                                      0xFF16A34Au, 0xFFF59E0Bu, 0xFF9333EAu};
// Pen toolbar and the round action buttons.
inline constexpr Argb kPenSwatchMarked = 0xFF212121u;
inline constexpr Argb kPenSwatchBorder = 0xFFD0D0D0u;
inline constexpr Argb kPenWidthShade = 0xFFEEEEEEu;
inline constexpr Argb kPenWidthErasing = 0xFF9E9E9Eu;
inline constexpr Argb kInkControlGround = 0xFFFFFFFFu;
inline constexpr Argb kInkControlIcon = 0xFF424242u;
inline constexpr Argb kInkControlShadow = 0x33000000u;
inline constexpr Argb kInkControlDivider = 0xFFE0E0E0u;

// The colour keys' colours: Material red, green, blue and amber (shade 500).
inline constexpr Argb kKeyRed = 0xFFF44336u;
inline constexpr Argb kKeyGreen = 0xFF4CAF50u;
inline constexpr Argb kKeyBlue = 0xFF2196F3u;
inline constexpr Argb kKeyAmber = 0xFFFFC107u;

// The command palette: icon accents, and the colours its colour entries apply.
inline constexpr Argb kPaletteDefaultAccent = 0xFF6D5BD0u;
inline constexpr Argb kPaletteInsertAccent = 0xFF6D5BD0u;
inline constexpr Argb kPaletteFormatAccent = 0xFF2563EBu;
inline constexpr Argb kPaletteViewAccent = 0xFF0F766Eu;
inline constexpr Argb kPaletteDocumentAccent = 0xFFEA580Cu;
inline constexpr Argb kPaletteClearAccent = 0xFF9E9E9Eu;
inline constexpr Argb kPaletteTextRed = 0xFFF44336u;
inline constexpr Argb kPaletteTextBlue = 0xFF2196F3u;
inline constexpr Argb kPaletteTextGreen = 0xFF4CAF50u;
inline constexpr Argb kPaletteTextOrange = 0xFFFF9800u;
inline constexpr Argb kPaletteTextBlack = 0xFF000000u;
inline constexpr Argb kPaletteHighlightYellow = 0xFFFFF59Du;
inline constexpr Argb kPaletteHighlightGreen = 0xFFC8E6C9u;
inline constexpr Argb kPaletteHighlightBlue = 0xFFBBDEFBu;
inline constexpr Argb kPaletteHighlightPink = 0xFFF8BBD0u;
inline constexpr Argb kPaletteBackgroundCream = 0xFFFFF8E1u;
inline constexpr Argb kPaletteBackgroundLightBlue = 0xFFE3F2FDu;
inline constexpr Argb kPaletteBackgroundLightGrey = 0xFFF5F5F5u;

} // namespace tavora::notes
