#pragma once

// Colours of the canvas's command palette.

#include <QRgb>
#include <QString>

class QLineEdit;
class QPushButton;

namespace tavora::mindmaps::look {

inline constexpr QRgb kPalettePanel = 0xFFFFFFFF;
inline constexpr QRgb kPaletteText = 0xFF212121;
inline constexpr QRgb kPaletteFaint = 0xFFBDBDBD;
inline constexpr QRgb kPaletteHint = 0xFF757575;
inline constexpr QRgb kPaletteChip = 0xFFEEEEEE;
inline constexpr QRgb kPaletteDivider = 0xFFE0E0E0;
inline constexpr QRgb kPaletteHighlight = 0x142196F3; // blue at 8 %
inline constexpr QRgb kPaletteIcon = 0xFF424242;
inline constexpr QRgb kPaletteDisabledTint = 0xFFF5F5F5;

// The tint of a category's mark; grey for a disabled row or an unknown category.
QRgb paletteCategoryTint(const QString& category, bool enabled);
// The icon name of a category's mark; a lightning bolt for an unknown one.
QString paletteCategoryIcon(const QString& category);
// The borderless search field and the "Esc" chip.
void stylePaletteField(QLineEdit* field);
void stylePaletteChip(QPushButton* chip);

} // namespace tavora::mindmaps::look
