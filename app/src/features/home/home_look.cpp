/*
 * Holds the home screens' colours, style sheets and two painting helpers, so that widgets ask for
 * a look by role and carry no colour values of their own. Colour functions return a value, style
 * functions replace a widget's whole sheet, and the paint functions draw with the caller's
 * painter. Flags such as warm, flat, dark or compact choose between variants. Sheets that begin
 * with an object name only match a widget that bears that name.
 */
#include "home_look.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>

#include "dashboard_look.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home::homelook {

QColor brand()
{
    // QColor built from one number ignores the top byte and is opaque; a translucent colour needs
    // the four-channel form or withAlpha.
    return QColor(0xFF356CFF);
}

QColor brandHovered()
{
    return QColor(0x2A, 0x5C, 0xF0);
}

QColor onAccent()
{
    return Qt::white;
}

QColor ink()
{
    return QColor(0x1E, 0x27, 0x42);
}

QColor slate()
{
    return QColor(0xFF334155);
}

QColor mutedIcon()
{
    return QColor(0xFF5A6885);
}

QColor backdropBase()
{
    return Qt::black;
}

QColor chatButtonShadow()
{
    return withAlpha(Qt::black, 0.16);
}

QColor cloudTimeout()
{
    return withAlpha(QColor(0xFF, 0x57, 0x22), 0.88);
}

// Light text is full white, while dark text is softened to 65 % ink.
QColor topBarForeground(bool lightForeground)
{
    return lightForeground ? QColor(Qt::white) : withAlpha(ink(), 0.65);
}

// Fill and outline are given to fillPath and strokePath directly, so the painter's own pen and
// brush stay as they were.
void paintTopBarSurface(QPainter& painter, const QPainterPath& shape, bool lightForeground,
                        bool hovered)
{
    // Hovering only raises the white: from 18 to 28 % under a light foreground, from 92 to 100 %
    // under a dark one.
    const QColor fill = lightForeground ? withAlpha(Qt::white, hovered ? 0.28 : 0.18)
                                        : withAlpha(Qt::white, hovered ? 1.0 : 0.92);
    painter.fillPath(shape, fill);
    painter.strokePath(
        shape, QPen(lightForeground ? withAlpha(Qt::white, 0.35) : withAlpha(ink(), 0.08), 1));
}

QColor navToggle(bool lightForeground)
{
    return lightForeground ? QColor(Qt::white) : ink();
}

QColor createInk()
{
    return QColor(0xFF3C2E1E);
}

QColor createTitle()
{
    return QColor(0xFF1B2240);
}

// The selector is made from the tile's object name, so the name must be set before this call and
// not changed after it. Naming the tile also keeps the gradient and border off its children.
void styleHeroTile(QWidget* tile, HeroTile which)
{
    // The stops run from the top left corner to the bottom right.
    const QString gradient = which == HeroTile::join
                                 ? QStringLiteral("stop:0 #5E8BFF, stop:1 #70E1F5")
                                 : QStringLiteral("stop:0 #FFB07A, stop:1 #FFE29D");
    tile->setStyleSheet(QStringLiteral("#%1 { background: qlineargradient(x1:0, y1:0, x2:1, "
                                       "y2:1, %2); border: 1px solid rgba(255, 255, 255, "
                                       "140); border-radius: 24px; }")
                            .arg(tile->objectName(), gradient));
}

// The cleared background lets whatever lies behind the label show through.
void styleTileText(QWidget* label, const QColor& color)
{
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(color)));
}

// White at about 18 % with an edge at about 28 %; compact only tightens the corners.
void styleJoinPicture(QWidget* picture, bool compact)
{
    picture->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 46); border: 1px "
                                          "solid rgba(255, 255, 255, 71); border-radius: %1px;")
                               .arg(compact ? 14 : 18));
}

void styleCreateMini(QWidget* tile)
{
    tile->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 217); border: 1px "
                                       "solid white; border-radius: 10px;"));
}

void styleCreatePlus(QWidget* plus)
{
    plus->setStyleSheet(QStringLiteral("background: white; border-radius: 11px;"));
}

// The flat variant has an outline and no hover rule; the other has no outline and darkens its fill
// under the pointer, from 36 to 56 of 255. Compact changes the padding alone.
void styleNewButton(QWidget* button, bool flat, bool compact)
{
    const QString padding = compact ? QStringLiteral("8px 10px") : QStringLiteral("10px 14px");
    button->setStyleSheet(
        flat ? QStringLiteral("QPushButton { color: #1A1917; background: white; border: 1px solid "
                              "#1A1917; border-radius: 3px; padding: %1; font-weight: 700; }")
                   .arg(padding)
             : QStringLiteral("QPushButton { color: #3C2E1E; background: rgba(0, 0, 0, 36); "
                              "border: none; border-radius: 14px; padding: %1; font-weight: 700; "
                              "} QPushButton:hover { background: rgba(0, 0, 0, 56); }")
                   .arg(padding));
}

// Matched by object name like the hero tile, so the box must be named first.
void styleWarmBox(QWidget* box, int radius)
{
    box->setStyleSheet(QStringLiteral("#%1 { background: #FFF8EC; border: 1px solid "
                                      "rgba(200, 170, 106, 100); border-radius: %2px; }")
                           .arg(box->objectName())
                           .arg(radius));
}

// Two ground colours, an icon name and the icon's colour for a design option. An id that matches
// neither test gets the last swatch, so the result is always complete.
DesignSwatch designSwatch(const QString& optionId)
{
    // fromRgba takes the alpha from the top byte, so the FF is needed here: without it the colour
    // would be fully transparent.
    if (optionId == u"mirel_pure")
        return {QColor::fromRgba(0xFF25160E), QColor::fromRgba(0xFFC78B3A),
                QStringLiteral("auto_awesome"), Qt::white};
    if (optionId == u"mirel_minimal")
        return {QColor::fromRgba(0xFFF7F7F4), QColor::fromRgba(0xFFD8D8D2),
                QStringLiteral("crop_square"), QColor::fromRgba(0xFF252525)};
    return {QColor::fromRgba(0xFFB7C9FF), QColor::fromRgba(0xFF8E7CFF),
            QStringLiteral("auto_awesome"), Qt::white};
}

// HexArgb writes the alpha first, as #AARRGGBB, which Qt's style sheets read; the default name
// would drop it.
void styleIconInk(QWidget* label, const QColor& color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

QColor joinBlue()
{
    return QColor(0xFF5E8BFF);
}

QColor joinCyan()
{
    return QColor(0xFF70E1F5);
}

QColor joinCard(bool dark)
{
    return dark ? QColor(0xFF1A1E2E) : QColor(Qt::white);
}

// On dark the box is a faint white veil, about 6 %, that takes its tone from what lies beneath; on
// light it is an opaque tint.
QColor joinBoxFill(bool dark)
{
    return dark ? QColor(255, 255, 255, 15) : QColor(0xFFF5F7FF);
}

// The dark edge is the same white at twice the strength of the fill, 31 against 15, so the outline
// stays visible.
QColor joinBoxEdge(bool dark)
{
    return dark ? QColor(255, 255, 255, 31) : QColor(0xFFDDE3FF);
}

QColor joinBoxText(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(0xFF1A2040);
}

QColor joinScrim()
{
    // Black at about 35 %.
    return QColor(0, 0, 0, 89);
}

QColor joinShadow()
{
    return QColor(0, 0, 0, 6);
}

// `text` only matters on light, where it is halved; on dark the result is half-strength white
// whatever is passed.
QColor joinCancelInk(bool dark, const QColor& text)
{
    return dark ? QColor(255, 255, 255, 128) : withAlpha(text, 0.5);
}

// `opacity` runs from 0 to 1 and is turned into the sheet's 0 to 255: 0.85 gives 216.75, rounded
// to 217.
void styleJoinBandText(QWidget* label, double opacity)
{
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, %1); background: transparent;")
                             .arg(int(std::lround(opacity * 255))));
}

// The 30 px radius makes a full circle of a widget 60 px square; another size needs another
// radius.
void styleJoinCircle(QWidget* circle)
{
    circle->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 56); border-radius: 30px;"));
}

// The channels are written out one by one so that the alpha survives: half-strength white becomes
// rgba(255, 255, 255, 128).
void styleJoinCancel(QWidget* button, const QColor& ink)
{
    button->setStyleSheet(QStringLiteral("QPushButton { color: rgba(%1, %2, %3, %4); background: "
                                         "transparent; border: none; padding: 10px 12px; "
                                         "font-weight: 600; }")
                              .arg(ink.red())
                              .arg(ink.green())
                              .arg(ink.blue())
                              .arg(ink.alpha()));
}

QColor caughtUp()
{
    return QColor(0xFF1EB980);
}

QColor calendarHeading()
{
    return mutedIcon();
}

QColor calendarWeekday()
{
    return QColor(0xFF7A8BB0);
}

QColor calendarPast()
{
    return QColor(0xFFA8B0C0);
}

QColor calendarDay()
{
    return slate();
}

QColor calendarMore()
{
    return QColor(0xFF8A94A6);
}

// Warm cells are opaque, with a darker tone for past days. The others are white veils, about 35 %
// for past days and 55 % otherwise, so the ground behind tints them.
QColor calendarCell(bool warm, bool past)
{
    if (warm)
        return past ? QColor(0xFFF1E6CF) : QColor(0xFFFFF8EC);
    return QColor(255, 255, 255, past ? 89 : 140);
}

QColor calendarCellEdge(bool warm)
{
    return warm ? QColor(200, 170, 106, 102) : QColor(255, 255, 255, 153);
}

QColor calendarTodayBase()
{
    // The same white as an ordinary cell that is neither warm nor past; keep the two in step.
    return QColor(255, 255, 255, 140);
}

// Without warm the sheet draws nothing, leaving room for a painted surface; paintFrostedPlanCard
// uses the same 24 px corners as the warm card.
QString planCardSheet(bool warm)
{
    return warm ? QStringLiteral("#todayPlanCard { background: white; border: 1px "
                                 "solid rgba(200, 170, 106, 100); border-radius: "
                                 "24px; }")
                : QStringLiteral("#todayPlanCard { background: transparent; border: none; }");
}

// Draws the frosted card in layers: the blurred picture cut to the rounded shape, then a white
// veil and a thin edge over it. A null picture leaves just the veil and the edge. The painter's
// state is saved and restored around it all.
void paintFrostedPlanCard(QPainter& painter, const QRectF& area, const QImage& blurred)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inwards, so that the 1 px line lies inside the area: a left edge at 0 puts the
    // line's centre at 0.5, covering 0 to 1.
    const QRectF edge = area.adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(edge, 24, 24);
    painter.setClipPath(shape);
    // Drawn unscaled from the corner, so the picture should have the area's size.
    if (!blurred.isNull())
        painter.drawImage(area.topLeft(), blurred);
    // The clip must go before the edge is drawn, or the outer half of the line would be cut off.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 153), 1));
    painter.setBrush(QColor(255, 255, 255, 184)); // white at 72 %
    painter.drawPath(shape);
    painter.restore();
}

QString planToggleSheet(const QColor& tint, bool flat)
{
    return QStringLiteral("#planToggle { background: %1; border-radius: %2px; }")
        .arg(cssColor(tint))
        .arg(flat ? 4 : 14);
}

// The accent shows through the :checked rule, so the buttons have to be checkable for a tab to
// look selected.
QString planTabSheet(const QColor& accent)
{
    return QStringLiteral(
               "QPushButton { border: none; border-radius: 10px; padding: 7px 12px; font-size: "
               "13px; font-weight: 600; color: #5A6885; background: transparent; } "
               "QPushButton:checked { color: white; background: %1; }")
        .arg(cssColor(accent));
}

// Setting a sheet makes Qt work out the style of the widget and its children anew and sends a
// style change event, even for equal text. The comparison makes repeated calls cheap and keeps a
// call made from a style change handler from setting itself off again.
void applySheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// The disabled ground has a rule of its own, so enabling or disabling the button needs no new
// sheet.
void styleFocusButton(QWidget* button, const QColor& accent, const QColor& disabled, bool flat)
{
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                       "border-radius: %2px; padding: 14px 18px; font-weight: "
                       "600; } QPushButton:disabled { background: %3; }")
            .arg(cssColor(accent))
            .arg(flat ? 3 : 18)
            .arg(cssColor(disabled)));
}

namespace {

QString homeSheet(Sheet sheet)
{
    // No default case, so a compiler that checks enum switches can report a new value without a
    // sheet.
    switch (sheet) {
    // 30, 185, 128 is the caughtUp colour in decimal, at about 8 % for the fill and 20 % for the
    // edge.
    case Sheet::caughtUpTile:
        return QStringLiteral("#caughtUpTile { background: rgba(30, 185, 128, 20); "
                              "border: 1px solid rgba(30, 185, 128, 51); "
                              "border-radius: 18px; }");
    case Sheet::caughtUpTitle:
        return QStringLiteral("color: #1EB980;");
    case Sheet::viewAll:
        return QStringLiteral("color: #356CFF; font-size: 13px; font-weight: 600; border: none;");
    case Sheet::viewList:
        return QStringLiteral("color: #356CFF; font-size: 13px; border: none;");
    case Sheet::scheduleToday:
        return QStringLiteral("color: #356CFF;");
    case Sheet::scheduleLater:
        return QStringLiteral("color: #334155;");
    case Sheet::placeholderCard:
        return QStringLiteral("QFrame#homePlaceholderCard { background: rgba(255, 255, "
                              "255, 215); border-radius: 24px; }");
    // The scroll area, its viewport and the host would each paint a ground of their own. The child
    // selectors reach down to the named host only, so the cards within keep their backgrounds.
    case Sheet::homeBody:
        return QStringLiteral(
            "QScrollArea#homeBody, QScrollArea#homeBody > QWidget > QWidget#homeBodyHost "
            "{ background: transparent; }");
    case Sheet::onAccentText:
        return QStringLiteral("color: white;");
    case Sheet::transparent:
        return QStringLiteral("background: transparent; border: none;");
    }
    return {};
}

} // namespace

// Replaces any sheet the widget had, so two of these looks can't be combined on one widget.
void style(QWidget* widget, Sheet sheet)
{
    widget->setStyleSheet(homeSheet(sheet));
}

void styleDueEmoji(QWidget* emoji, const QColor& ground)
{
    emoji->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(cssColor(ground)));
}

// Both colours go into one arg call, which fills %1 and %2 in a single pass.
void styleDuePill(QWidget* pill, const QColor& color, const QColor& ground)
{
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; "
                                       "padding: 5px 10px;")
                            .arg(cssColor(color), cssColor(ground)));
}

QColor deckTileFill()
{
    return Qt::white;
}

// White at about 59 %, so the edge picks up some of the backdrop.
QColor deckGlassEdge()
{
    return QColor(255, 255, 255, 150);
}

QColor deckWarmEdge()
{
    // The same edge that styleWarmBox writes into its sheet; a change here does not reach that
    // text.
    return QColor(200, 170, 106, 100);
}

QColor deckFlatEdge()
{
    return QColor(0xFFD4D1CB);
}

QColor deckFlatIconFill()
{
    return QColor(0xFFEEEDEA);
}

QColor deckFlatIcon()
{
    return QColor(0xFF77746E);
}

QColor deckSubtitle()
{
    return QColor(0xFF6B7A99);
}

// The plain accent has the value of brand(), but is written out and does not follow it.
QColor sharedAccent(bool warm)
{
    return warm ? QColor(0xFFC8922A) : QColor(0xFF356CFF);
}

namespace {

// Sheets for the Today tab's parts. Those with a # selector apply only under that exact object
// name, while the bare ones need no name.
QString todaySheet(TodaySheet sheet)
{
    switch (sheet) {
    case TodaySheet::deckCarousel:
        return QStringLiteral("QListView#deckCarousel { background: transparent; }");
    case TodaySheet::warmSection:
        return QStringLiteral("#warmSection { background: white; border: 1px "
                              "solid rgba(200, 170, 106, 100); border-radius: "
                              "24px; }");
    // Both placeholder variants match the same object name, so a change of look means setting the
    // other sheet, not renaming the widget.
    case TodaySheet::sharedPlaceholderWarm:
        return QStringLiteral("#sharedWithYouPlaceholder { background: #FFF8EC; border: "
                              "1px solid rgba(200, 170, 106, 110); border-radius: 24px; }");
    case TodaySheet::sharedPlaceholder:
        return QStringLiteral("#sharedWithYouPlaceholder { background: #F2F6FF; border: "
                              "1px solid #D6E2FF; border-radius: 24px; }");
    case TodaySheet::sharedTextWarm:
        return QStringLiteral("color: #6B4E1F;");
    case TodaySheet::sharedText:
        return QStringLiteral("color: #5A6885;");
    case TodaySheet::howToNumber:
        return QStringLiteral("background: #356CFF; color: white; border-radius: "
                              "8px; font-weight: 700; font-size: 13px;");
    case TodaySheet::howToTitle:
        return QStringLiteral("font-size: 14px; font-weight: 700;");
    case TodaySheet::howToBody:
        return QStringLiteral("font-size: 13px; color: #5A6885;");
    }
    return {};
}

} // namespace

// The enum's type picks this overload over the one for Sheet.
void style(QWidget* widget, TodaySheet sheet)
{
    widget->setStyleSheet(todaySheet(sheet));
}

// The accent is fixed in the text at the call, so a change of theme needs another call.
void styleHowToShare(QWidget* button, const QColor& accent)
{
    button->setStyleSheet(
        QStringLiteral("color: %1; border: none; font-weight: 600;").arg(cssColor(accent)));
}

} // namespace tavora::home::homelook
