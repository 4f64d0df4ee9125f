#pragma once

#include <QColor>
#include <QString>
#include <array>

class QPainter;
class QRectF;
class QPushButton;
class QScrollArea;
class QWidget;

namespace tavora::focus {

// A colour at a share of its opacity.
QColor withOpacity(QColor colour, double opacity);
QColor withOpacity(QRgb rgb, double opacity);

// The phase's gradient: work blue to violet, short break teal to green, long break orange to
// rose. Anything that is neither "work" nor "shortBreak" counts as a long break.
struct PhaseColours {
    QColor first;
    QColor second;
};
PhaseColours phaseColours(const QString& phase);

inline constexpr QRgb kWorkFirst = 0xFF356CFF;
inline constexpr QRgb kWorkSecond = 0xFF9B59FF;
inline constexpr QRgb kShortFirst = 0xFF11C9A3;
inline constexpr QRgb kShortSecond = 0xFF27D085;
inline constexpr QRgb kLongFirst = 0xFFFF9A40;
inline constexpr QRgb kLongSecond = 0xFFFF6B8A;

inline constexpr QRgb kNavy = 0xFF1E2742;
inline constexpr QRgb kRose = 0xFFFF6B8A;
inline constexpr QRgb kBrandBlue = 0xFF356CFF;
inline constexpr QRgb kViolet = 0xFF9B59FF;
inline constexpr QRgb kPaleGrey = 0xFFE0E4EF;
inline constexpr QRgb kLightGrey = 0xFFF0F2F8;
inline constexpr QRgb kTileGrey = 0xFFF4F5F8;
inline constexpr QRgb kRingTileNavy = 0xFF1A1F40;
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kStripBlack = 0xFF000000;

// The page's three looks, chosen by the window's backdrop.
enum class PageLook { parchment, plain, standard };
PageLook pageLookFor(const QString& backdropId);

struct PageColours {
    QColor text;
    QColor secondary;
    QColor panelFill;
    QColor panelBorder;
    QColor buttonFill; // the round top-bar buttons
    QColor buttonBorder;
    bool shadows = true; // coloured shadows of the play button and the chips
};
PageColours pageColours(PageLook look);
void paintPageBackground(QPainter& painter, const QRectF& rect, PageLook look);

// The due panel's header texts and its see-through scroll strip.
void styleDueHeader(QWidget* panel, const PageColours& colours);
void styleDueScroll(QScrollArea* scroll, QWidget* strip);

// The settings sheet's blue Apply button and its white scroll area.
void styleApplyButton(QPushButton* button);
void styleSettingsScroll(QScrollArea* scroll);

// The sound picker: white, its "Stop" in rose.
void stylePicker(QWidget* picker);
void stylePickerScroll(QScrollArea* scroll);

// ---- The break scenes' dark grounds and the ring's head
inline constexpr QRgb kFlowerInner = 0xFF16161C;
inline constexpr QRgb kRingsInner = 0xFF141419;
inline constexpr QRgb kSceneOuter = 0xFF0A0A0C;
inline constexpr QRgb kGlowOuter = 0xFF0B0B0C;

// ---- The painted growth animations: sky, ground and the plant's or thing's own colours
struct GrowthPalette {
    QColor skyTop, skyBottom, ground, groundEdge;
    QColor trunk, trunkDark;
    std::array<QColor, 3> leaves; // dark, mid, light
    QColor accent;                // blossoms, eyes, coins
};
GrowthPalette saplingPalette();
GrowthPalette funTreePalette();
GrowthPalette southernPalette();
GrowthPalette norsePalette();
GrowthPalette owlPalette();
GrowthPalette vaultPalette();

// ---- The ambient picker's icons: a gradient per sound family
PhaseColours ambientIconColours(int family);

// ---- The tray's icon
inline constexpr QRgb kTrayInk = 0xFFFFFFFF;
inline constexpr QRgb kTrayOutline = 0xFF1E2742;

} // namespace tavora::focus
