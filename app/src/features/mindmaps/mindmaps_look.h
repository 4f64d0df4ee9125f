#pragma once

#include <QRgb>

namespace tavora::mindmaps {

// The folder page's "New mindmap" tile.
inline constexpr QRgb kNewMindmapTileColor = 0xFF4F46E5;

} // namespace tavora::mindmaps
