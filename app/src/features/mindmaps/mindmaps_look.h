#pragma once

#include <QRgb>

class QAbstractButton;
class QWidget;

namespace tavora::mindmaps {

// The folder page's "New mindmap" tile.
inline constexpr QRgb kNewMindmapTileColor = 0xFF4F46E5;

// The small preview on a map's tile.
inline constexpr QRgb kPreviewBackground = 0xFFEEF2FF;
inline constexpr QRgb kPreviewLine = 0xFFBFCAFF;
inline constexpr QRgb kPreviewNodeFallback = 0xFF6366F1;

// ---- The editor page.
inline constexpr QRgb kStatusBarBackground = 0xFFF5F5F5;
inline constexpr QRgb kStatusBarLine = 0xFFE0E0E0;
inline constexpr QRgb kStatusBarText = 0xFF424242;
inline constexpr QRgb kPropertiesBorder = 0xFFE0E0E0;
inline constexpr QRgb kAskMirelBackground = 0xFF3F51B5; // indigo
inline constexpr QRgb kAskMirelIcon = 0xFFFFFFFF;

// The status bar under the canvas: light grey with a grey line on top, small text.
void styleEditorStatusBar(QWidget* bar);
// The properties column beside the canvas: a thin grey line on its left.
void styleEditorPropertiesColumn(QWidget* column);
// The page's toolbar row and its buttons (toggles show their state).
void styleEditorToolbar(QWidget* toolbar);
// A row of the export menu: icon and title from the left, a light background on hover.
void styleExportMenuRow(QAbstractButton* row);
// The round "Ask Mirel" button.
void styleAskMirelButton(QAbstractButton* button);

} // namespace tavora::mindmaps
