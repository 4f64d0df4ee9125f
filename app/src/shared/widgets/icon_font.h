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
// Registers the font's TrueType file with Qt, so that icons are drawn from it: the desktop may
// list the same family from a WOFF2 file, which costs a decompression of the whole font at the
// first icon. Populates Qt's font database first (a file added before would lose to the
// desktop's). Once per process; false when the file cannot be read.
bool preferIconFontFile();
QFont iconFont(int pixelSize);

// The icon `name` drawn in `color` at `size` device-independent pixels; a null icon for an
// unknown name.
QIcon makeIcon(QStringView name, const QColor& color, int size = 24);

} // namespace tavora
