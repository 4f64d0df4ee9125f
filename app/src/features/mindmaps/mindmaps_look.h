#pragma once

#include <QRgb>

namespace tavora::mindmaps {

// The folder page's "New mindmap" tile.
inline constexpr QRgb kNewMindmapTileColor = 0xFF4F46E5;

// The small preview on a map's tile.
inline constexpr QRgb kPreviewBackground = 0xFFEEF2FF;
inline constexpr QRgb kPreviewLine = 0xFFBFCAFF;
inline constexpr QRgb kPreviewNodeFallback = 0xFF6366F1;

} // namespace tavora::mindmaps
