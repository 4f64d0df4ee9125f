#pragma once

// Colours and fixed looks of the mind-map canvas.

#include <QRgb>
#include <QString>
#include <QStringList>

namespace tavora::mindmaps::look {

inline constexpr QRgb kCanvasBackground = 0xFFFAFAFA;
inline constexpr QRgb kOutsidePlane = 0xFFF0F0F0;
inline constexpr QRgb kUnreadableColour = 0xFFE0E0E0;
inline constexpr QRgb kSelectionBlue = 0xFF2196F3;
inline constexpr QRgb kMultiSelectGrey = 0xFF9E9E9E;
inline constexpr QRgb kTestHiddenGrey = 0xFFBDBDBD;
inline constexpr QRgb kFoldOrange = 0xFFFF9800;
inline constexpr QRgb kTextBlockMarker = 0xFF1E88E5;
inline constexpr QRgb kPlusBorder = 0xFFBDBDBD;
inline constexpr QRgb kPlusIcon = 0xFF616161;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kDragHandle = 0xDE000000; // black at 87 %
inline constexpr QRgb kMarqueeGrey = 0xFF9E9E9E;
inline constexpr QRgb kDefaultLinkColour = 0xFF999999;
inline constexpr QRgb kDefaultLinkLabelText = 0xFF000000;
inline constexpr QRgb kDefaultLinkLabelBackground = 0xFFFFFFFF;
inline constexpr QRgb kFloatingTextColour = 0xFF444444;
inline constexpr QRgb kShadowBlack = 0xFF000000;
inline constexpr QRgb kPlusShadow = 0x26000000; // black at 38 of 255
inline constexpr QRgb kTextBlockCloseDot = 0xFFFF5F57;
inline constexpr QRgb kTextBlockIdleDot = 0xFFBDBDBD;
inline constexpr QRgb kTextBlockTitleBar = 0xFFEEEEEE;

// The floating text node's colours as the map stores them.
inline constexpr auto kTransparentText = "transparent";
inline constexpr auto kFloatingTextColourText = "#444444";
// A tree line's colours as its stored style holds them when it names none.
inline constexpr auto kDefaultLinkColourText = "#999999";
inline constexpr auto kDefaultLinkLabelTextText = "#000000";
inline constexpr auto kDefaultLinkLabelBackgroundText = "#FFFFFF";
// The colour field's label, with its example colour.
inline constexpr auto kLinkColourFieldLabel = "Hex colour (e.g. #2196F3)";

// The format panel's two palettes, as colour texts the map stores.
inline const QStringList kFillPalette = {QStringLiteral("#FFFFFF"), QStringLiteral("#FFF9C4"),
                                         QStringLiteral("#E3F2FD"), QStringLiteral("#FCE4EC"),
                                         QStringLiteral("#F1F8E9")};
inline const QStringList kOutlinePalette = {QStringLiteral("#CCCCCC"), QStringLiteral("#1E88E5"),
                                            QStringLiteral("#E53935"), QStringLiteral("#43A047"),
                                            QStringLiteral("#FFA726")};

// The format panel.
inline constexpr QRgb kFormatActiveBlue = 0xFF2196F3;
inline constexpr QRgb kFormatInactiveBorder = 0xFFBDBDBD;
inline constexpr QRgb kFormatIcon = 0xFF212121;
inline constexpr QRgb kFormatPinnedBack = 0xFFE3F2FD;
inline constexpr QRgb kFormatUnpinnedBack = 0xFFEEEEEE;
inline constexpr QRgb kFormatPanelBorder = 0xFFE0E0E0;
inline constexpr QRgb kFormatSwatchBorder = 0xFF616161;

} // namespace tavora::mindmaps::look
