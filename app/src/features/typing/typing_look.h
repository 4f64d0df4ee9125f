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

namespace tavora::typing {

// The trainer's own light and dark looks and the colours that carry meaning on its screens.
namespace trainerlook {

inline constexpr QRgb kBrand = 0xFF2D6CDF;
inline constexpr QRgb kCorrect = 0xFF22A06B;
inline constexpr QRgb kMistake = 0xFFE5484D;
inline constexpr QRgb kCurrentBack = 0xFFFFD43B;
inline constexpr QRgb kCurrentText = 0xFF1A2B4A;
inline constexpr QRgb kStarOn = 0xFFFFB300;
inline constexpr QRgb kStarOff = 0xFFCBD3E1;
inline constexpr QRgb kTrack = 0xFFE3E8F2;
inline constexpr QRgb kLegendMiddle = 0xFFE5C037;
inline constexpr QRgb kNoFinger = 0xFFB9C2D6;
inline constexpr QRgb kFingerPinky = 0xFFEF5350;
inline constexpr QRgb kFingerRing = 0xFFFFA726;
inline constexpr QRgb kFingerMiddle = 0xFF66BB6A;
inline constexpr QRgb kFingerIndex = 0xFF42A5F5;
inline constexpr QRgb kFingerThumb = 0xFFAB47BC;
inline constexpr QRgb kLockedFill = 0xFFE0E4ED;
inline constexpr QRgb kLockedIcon = 0xFF9BA4B7;
inline constexpr QRgb kLockedLabel = 0xFFBBBBBB;
inline constexpr QRgb kLabelStarOff = 0xFFCCCCCC;
inline constexpr QRgb kNodeShadow = 0xFF8090C0;
inline constexpr QRgb kTileSpeed = 0xFF2D6CDF;
inline constexpr QRgb kTileBest = 0xFF8E5BE8;
inline constexpr QRgb kTileAccuracy = 0xFF22A06B;
inline constexpr QRgb kTileTime = 0xFF2BB3C0;
inline constexpr QRgb kTileExercises = 0xFF38A169;

// The colours of one look, for what the screens paint themselves.
struct TrainerColors {
    bool dark = false;
    QColor ink;     // text
    QColor subtle;  // secondary text
    QColor surface; // keys, open nodes
    QColor background;
    QColor card;
    QColor cardBorder;
    QColor handFill;
    QColor handEdge;
    QColor heatEmpty;
    QColor unfinishedTrack;
    QColor banner;
    QColor openNode;
    QColor gridLine;
    QColor highestSurface;
};
TrainerColors trainerColors(bool dark);

// The trainer's style sheet over `root` (cards, app bars, buttons, labels by role).
void applyTrainerTheme(QWidget* root, bool dark);
// A weakest-key chip in its heat colour.
void styleHeatChip(QWidget* chip, const QColor& colour);

} // namespace trainerlook

} // namespace tavora::typing
