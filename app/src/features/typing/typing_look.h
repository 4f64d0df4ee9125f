#pragma once

#include <QColor>

class QWidget;

namespace tavora::typing {

// The typing trainer tile's fixed colours, by the library design it sits in.
namespace typinglook {

inline constexpr QRgb kAccent = 0xFF4B6FE4;
// The glass tile's back layer, a blue gradient.
inline constexpr QRgb kGlassBackFrom = 0xFF4B6FE4;
inline constexpr QRgb kGlassBackTo = 0xFF7B93F0;
inline constexpr QRgb kGlassFront = 0xFFFFFFFF;
// The plain tiles: white with a hairline, black in the dark minimal design.
inline constexpr QRgb kPlainFill = 0xFFFFFFFF;
inline constexpr QRgb kPlainEdgeLight = 0xFFD4D1CB;
inline constexpr QRgb kPlainEdgeDark = 0xFF111111;
// The papyrus tile: parchment, a golden edge, wooden rollers and a brown shadow.
inline constexpr QRgb kPapyrus = 0xFFF5EDD6;
inline constexpr QRgb kPapyrusEdge = 0xFFC8922A;
inline constexpr QRgb kPapyrusShadow = 0xFF8B6914;
inline constexpr QRgb kRollerBar = 0xFFD4B870;
inline constexpr QRgb kRollerKnob = 0xFFB8903A;

// The keyboard badge, the speed pill and the start button, all in `accent`.
void styleBadge(QWidget* badge, const QColor& accent);
void styleSpeedPill(QWidget* pill, const QColor& accent);
void styleStartButton(QWidget* button, const QColor& accent);

} // namespace typinglook

} // namespace tavora::typing
