#pragma once

#include <QRgb>

#include <QIcon>

class QAbstractButton;
class QLabel;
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
inline constexpr QRgb kNotSavedText = 0xFFB45309; // amber, readable on the grey bar
inline constexpr QRgb kPropertiesBorder = 0xFFE0E0E0;
inline constexpr QRgb kAskMirelBackground = 0xFF3F51B5; // indigo
inline constexpr QRgb kAskMirelIcon = 0xFFFFFFFF;

// The status bar under the canvas: light grey with a grey line on top, small text.
void styleEditorStatusBar(QWidget* bar);
// "Not saved yet — will retry" in the status bar: amber, semi-bold.
void styleNotSavedLabel(QLabel* label);
// The properties column beside the canvas: a thin grey line on its left.
void styleEditorPropertiesColumn(QWidget* column);
// The page's toolbar row and its buttons (toggles show their state).
void styleEditorToolbar(QWidget* toolbar);
// The mind-map toolbar: a light grey row with a grey line along its bottom.
inline constexpr QRgb kToolbarBackground = 0xFFF5F5F5;
inline constexpr QRgb kToolbarLine = 0xFFE0E0E0;
inline constexpr QRgb kToolbarContent = 0xDE000000; // black at 87 %
inline constexpr QRgb kToolbarDisabled = 0xFF9E9E9E;
inline constexpr QRgb kToolbarOn = 0xFF2196F3;
void styleMindMapToolbar(QWidget* toolbar);
// A switch's label in blue while on, else near-black; reads the button's "on" property.
void styleMindMapToolbarSwitch(QAbstractButton* button);
// A toolbar icon: blue when on, grey when disabled, else near-black.
QIcon makeToolbarIcon(const QString& name, bool on, int size, bool disabled = false);
// A row of the export menu: icon and title from the left, a light background on hover.
void styleExportMenuRow(QAbstractButton* row);
// The round "Ask Mirel" button.
void styleAskMirelButton(QAbstractButton* button);

} // namespace tavora::mindmaps
