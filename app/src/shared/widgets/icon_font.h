#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QStringView>
#include <optional>

namespace tavora {

// Icons are glyphs of the Material Icons font (Debian's fonts-material-design-icons-iconfont),
// named as in its code-point list.

// The code point of `name`, or nothing for a name outside our table.
std::optional<char32_t> iconCodepoint(QStringView name);
// The glyph of `name` as text for a label in iconFont(); empty for an unknown name.
QString iconText(QStringView name);
// Every name of the table, in order.
QStringList iconNames();

// Makes sure the font is known to Qt (the installed system font, else the file).
// Returns false when neither is there.
bool ensureIconFont();
QFont iconFont(int pixelSize);

// The icon `name` drawn in `color` at `size` device-independent pixels; a null icon for an
// unknown name.
QIcon makeIcon(QStringView name, const QColor& color, int size = 24);

} // namespace tavora
