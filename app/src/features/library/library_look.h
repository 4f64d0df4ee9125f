#pragma once

#include <QColor>

class QLabel;
class QLineEdit;
class QPushButton;

// The library's fixed colours and the style of its widgets; what follows the window's design
// comes in as `light` (a light foreground over a dark backdrop).
namespace tavora::library {

inline constexpr QRgb kTileFocusRing = 0xFF4B7BFF;
inline constexpr QRgb kLibrarySearchIconInk = 0xFF6B7280;

void styleLibraryHeading(QLabel* label, bool light, int pixelSize);
void styleLibraryCount(QLabel* label, bool light);
void styleLibraryEmptyBox(QLabel* box, int radius);
void styleLibraryOrganizeButton(QPushButton* button);
void styleLibrarySearchField(QLineEdit* field);

} // namespace tavora::library
