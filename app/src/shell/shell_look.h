#pragma once

#include <QColor>

class QLabel;
class QScrollArea;
class QWidget;

namespace tavora {

struct Theme;

// The shell's fixed colours and its few style sheets.
namespace shelllook {

// The App's theme: seed blue, dark navy text, a pale blue page.
Theme appTheme();

// The accent of the start set that a new account gets.
QColor startSetAccent();

// The navigation sheet: the selected row's accent and, in the dark design, its panel.
QColor navAccent(bool dark);
QColor navDarkText();
QColor navDarkFill();
QColor navDarkEdge();

// The command palette.
void styleShortcutBadge(QLabel* badge, const Theme& theme, bool muted);
void stylePaletteIcon(QLabel* icon, const QColor& color);
void stylePaletteDivider(QWidget* line, const Theme& theme);
void stylePaletteList(QScrollArea* scroll);

} // namespace shelllook

} // namespace tavora
