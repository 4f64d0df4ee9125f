#pragma once

#include <QRgb>

namespace tavora::notes {

// The folder page's "New note" tile.
inline constexpr QRgb kNewNoteTileColor = 0xFF0EA5E9;

} // namespace tavora::notes
