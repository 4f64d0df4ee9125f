#pragma once

#include <QColor>
#include <QString>

class QImage;
class QPainter;
class QPainterPath;
class QRectF;
class QWidget;

namespace tavora::home {

// The home screen's fixed colours and style sheets. What depends on the dashboard style
// (flat, warm, glass) is in DashboardLook; this is the rest.
namespace homelook {

// The brand blue of links, today's date and the assistant's button.
QColor brand();
QColor brandHovered();
QColor onAccent(); // type and icons on blue, orange or dark grounds
QColor ink();      // dark navy, the text over light backdrops
QColor slate();    // headings of later days
QColor mutedIcon();

// The backdrops: the aurora's pale blue, the minimal design's paper, and the deep blue behind
// a picture that did not load.
inline constexpr QRgb kAuroraFrom = 0xFFE9EEFF;
inline constexpr QRgb kAuroraTo = 0xFFF9FBFF;
inline constexpr QRgb kMinimalPaper = 0xFFE9E7E2;
inline constexpr QRgb kFallbackFrom = 0xFF051937;
inline constexpr QRgb kFallbackMiddle = 0xFF0A2F6F;
inline constexpr QRgb kFallbackTo = 0xFF1A5DB1;
QColor backdropBase(); // under pictures, and the veil over them

// The crystalline wallpaper: ice blues over a near-black night.
inline constexpr QRgb kIceWhite = 0xFFFFFFFF;
inline constexpr QRgb kIceGlow = 0xFFE9F6FF;
inline constexpr QRgb kIceHalo = 0xFF9FDBFF;
inline constexpr QRgb kIceSweep = 0xFF7EC9FF;
inline constexpr QRgb kIceStreak = 0xFF80D1FF;
inline constexpr QRgb kIceFacet = 0xFFBDEBFF;
inline constexpr QRgb kNightTop = 0xFF010612;
inline constexpr QRgb kNightBottom = 0xFF020A19;

// The assistant's round button and the banner of a cloud that does not answer.
QColor chatButtonShadow();
QColor cloudTimeout();

// The top bar's controls: translucent white with white marks over a dark backdrop, white with
// dark marks otherwise.
QColor topBarForeground(bool lightForeground);
void paintTopBarSurface(QPainter& painter, const QPainterPath& shape, bool lightForeground,
                        bool hovered);
QColor navToggle(bool lightForeground);

// The hero's tiles.
QColor createInk();   // brown on the orange tile
QColor createTitle(); // navy title on the orange tile
enum class HeroTile { join, create };
void styleHeroTile(QWidget* tile, HeroTile which);
void styleTileText(QWidget* label, const QColor& color);
void styleJoinPicture(QWidget* picture, bool compact);
void styleCreateMini(QWidget* tile);
void styleCreatePlus(QWidget* plus);
void styleNewButton(QWidget* button, bool flat, bool compact);
// A box of the warm design, cream with a golden hairline.
void styleWarmBox(QWidget* box, int radius);

// The design choice's swatches.
struct DesignSwatch {
    QColor from;
    QColor to;
    QString icon;
    QColor iconColor;
};
DesignSwatch designSwatch(const QString& optionId);
void styleIconInk(QWidget* label, const QColor& color);

// The join dialog.
QColor joinBlue();
QColor joinCyan();
QColor joinCard(bool dark);
QColor joinBoxFill(bool dark);
QColor joinBoxEdge(bool dark);
QColor joinBoxText(bool dark);
QColor joinScrim();
QColor joinShadow();
QColor joinCancelInk(bool dark, const QColor& text);
void styleJoinBandText(QWidget* label, double opacity);
void styleJoinCircle(QWidget* circle);
void styleJoinCancel(QWidget* button, const QColor& ink);

// The plan card, its calendar and its sheets.
QColor caughtUp();
QColor calendarHeading();
QColor calendarWeekday();
QColor calendarPast();
QColor calendarDay();
QColor calendarMore();
QColor calendarCell(bool warm, bool past);
QColor calendarCellEdge(bool warm);
QColor calendarTodayBase();
QString planCardSheet(bool warm);
// The plan card outside the warm style: the blurred backdrop behind it, clipped to its
// rounded shape, under a white fill at 72 % and a white border at 60 %.
void paintFrostedPlanCard(QPainter& painter, const QRectF& area, const QImage& blurred);
QString planToggleSheet(const QColor& tint, bool flat);
QString planTabSheet(const QColor& accent);
// Sets `sheet` unless the widget has it already: setting one polishes the widget and all
// inside it again, even an equal one.
void applySheet(QWidget* widget, const QString& sheet);
void styleFocusButton(QWidget* button, const QColor& accent, const QColor& disabled, bool flat);

enum class Sheet {
    caughtUpTile, // object name "caughtUpTile"
    caughtUpTitle,
    viewAll,
    viewList,
    scheduleToday,
    scheduleLater,
    placeholderCard, // object name "homePlaceholderCard"
    homeBody,        // the scroll area "homeBody"
    onAccentText,
    transparent,
};
void style(QWidget* widget, Sheet sheet);

// A due set's emoji square and count pill, in the set's colour.
void styleDueEmoji(QWidget* emoji, const QColor& ground);
void styleDuePill(QWidget* pill, const QColor& color, const QColor& ground);

// The Today tab: the deck tiles, their carousel and the sections around them.
QColor deckTileFill();
QColor deckGlassEdge();
QColor deckWarmEdge();
QColor deckFlatEdge();
QColor deckFlatIconFill();
QColor deckFlatIcon();
QColor deckSubtitle();
QColor sharedAccent(bool warm);
enum class TodaySheet {
    deckCarousel,          // the list view "deckCarousel"
    warmSection,           // object name "warmSection"
    sharedPlaceholderWarm, // object name "sharedWithYouPlaceholder"
    sharedPlaceholder,
    sharedTextWarm,
    sharedText,
    howToNumber,
    howToTitle,
    howToBody,
};
void style(QWidget* widget, TodaySheet sheet);
void styleHowToShare(QWidget* button, const QColor& accent);

} // namespace homelook

} // namespace tavora::home
