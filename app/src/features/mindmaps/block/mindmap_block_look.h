#pragma once

#include <QRgb>

class QLineEdit;
class QWidget;

namespace tavora::mindmaps {

// The static picture of a map: chips in the nodes' own colours, a grey "+k more".
inline constexpr QRgb kPreviewChipFallback = 0xFFFFFFFF;
inline constexpr QRgb kPreviewMoreText = 0xFF9E9E9E;
inline constexpr QRgb kPreviewCompleted = 0xFF4CAF50;

// The card of an embedded block.
inline constexpr QRgb kCardBackground = 0xFFFFFFFF;
inline constexpr QRgb kCardOutline = 0xFFE0E0E0;
inline constexpr QRgb kCardHeaderBackground = 0xFFF5F5F5;
inline constexpr QRgb kCardFooterBackground = 0xFFFAFAFA;
inline constexpr QRgb kCardStatColor = 0xFF757575;

// A borderless title field on a transparent ground.
void styleMapTitleField(QLineEdit* field);

} // namespace tavora::mindmaps
