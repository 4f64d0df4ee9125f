/*
 * Defines compile-time colours for table and math blocks as 0xAARRGGBB values. Each has alpha FF,
 * so QColor's QRgb constructor, which ignores alpha, and QColor::fromRgba give the same opaque
 * colour.
 */
#pragma once

#include <QColor>

namespace tavora::notes::canvas {

// Table blocks.
inline constexpr QRgb kTableBorderGrey = 0xFFE0E0E0;
inline constexpr QRgb kTableHeaderFill = 0xFFF5F5F5;
inline constexpr QRgb kTableHeaderMarked = 0xFFBBDEFB;
inline constexpr QRgb kTableSelectedCell = 0xFFE3F2FD;
inline constexpr QRgb kTableCellText = 0xFF1F1F1F;
inline constexpr QRgb kTableTitleText = 0xFF424242;
inline constexpr QRgb kTableHandleIcon = 0xFF757575;
inline constexpr QRgb kTableFill = 0xFFFFFFFF;
// Sources the typesetter refuses, in tables, math blocks and text blocks.
inline constexpr QRgb kMathErrorRed = 0xFFEF5350;

// Math blocks.
inline constexpr QRgb kMathFill = 0xFFFAFAFB;
// Equal to kTableBorderGrey but independent of it: a new grey for both borders must be set in both
// places.
inline constexpr QRgb kMathBorder = 0xFFE0E0E0;
inline constexpr QRgb kMathInk = 0xFF1F1F1F;
inline constexpr QRgb kMathHint = 0xFF9E9E9E;
inline constexpr QRgb kMathKeyboardFill = 0xFFF1F2F4;
inline constexpr QRgb kMathKeyDown = 0xFFE8EAED;

} // namespace tavora::notes::canvas
