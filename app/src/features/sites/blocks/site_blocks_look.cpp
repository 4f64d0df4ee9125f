/*
 * Turns a theme and a card style into the numbers of a card surface, paints that surface, and
 * dresses the widgets around it with style sheets. The two look functions share one shadow table
 * and fill a plain value struct, which the painter then draws without knowing the theme. Colours
 * travel as 0xAARRGGBB integers and become QColor or style-sheet text only at the point of use.
 * Each styling helper sets the widget's whole sheet, so a second helper called on the same widget
 * replaces the first.
 */
#include "site_blocks_look.h"

#include <QCheckBox>
#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tavora::sites {
namespace {

// Style sheets take the alpha here as 0 to 255, so 0x4D000000 becomes rgba(0,0,0,77). fromRgba is
// needed because the plain QColor constructor from a QRgb drops the alpha.
QString siteLookColor(std::uint32_t argb)
{
    const QColor color = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

struct SiteStyleShadow {
    double opacity;
    double offsetY;
    double blur;
};

// Outlined cards get a fainter, tighter shadow than soft ones, and flat cards none. Soft leaves
// the switch and so shares the return below it with a value outside the enumeration.
SiteStyleShadow siteCardShadow(studysite::StudySiteCardStyle style)
{
    switch (style) {
    case studysite::StudySiteCardStyle::outlined:
        return {0.015, 2, 5};
    case studysite::StudySiteCardStyle::flat:
        return {0, 0, 0};
    case studysite::StudySiteCardStyle::soft:
        break;
    }
    return {0.035, 7, 18};
}

} // namespace

SiteCardLook siteBlockCardLook(const StudySiteThemeSpec& theme, studysite::StudySiteCardStyle style,
                               std::optional<std::uint32_t> fill)
{
    using studysite::StudySiteCardStyle;
    SiteCardLook look;
    const bool flat = style == StudySiteCardStyle::flat;
    // A fill passed in beats the style; without one, a flat card takes the tint, since it has
    // neither border nor shadow to set it off from the page.
    look.fill = fill.value_or(flat ? theme.surfaceTint : theme.surface);
    look.radius = 18 * cardStyleRadiusFactor(style);
    look.borderWidth = flat ? 0 : style == StudySiteCardStyle::outlined ? 1.3 : 1;
    look.border = theme.outline;
    const SiteStyleShadow shadow = siteCardShadow(style);
    look.shadowOpacity = shadow.opacity;
    look.shadowOffsetY = shadow.offsetY;
    look.shadowBlur = shadow.blur;
    return look;
}

SiteCardLook siteInteractionCardLook(const StudySiteThemeSpec& theme,
                                     studysite::StudySiteCardStyle style,
                                     std::optional<std::uint32_t> color,
                                     std::optional<SiteGradient> gradient)
{
    SiteCardLook look;
    look.fill = color.value_or(theme.surface);
    look.gradient = gradient;
    look.radius = 18 * cardStyleRadiusFactor(style);
    look.borderWidth = style == studysite::StudySiteCardStyle::flat ? 0 : 1;
    look.border = theme.outline;
    const SiteStyleShadow shadow = siteCardShadow(style);
    look.shadowOpacity = shadow.opacity;
    look.shadowOffsetY = shadow.offsetY;
    look.shadowBlur = shadow.blur;
    return look;
}

void paintSiteCard(QPainter& painter, const QRectF& card, const SiteCardLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (look.shadowOpacity > 0 && look.shadowBlur > 0) {
        // Stacked, growing rounded rects fade out like a blur at a fraction of its cost; together
        // they reach the shadow's opacity under the card.
        constexpr int steps = 8;
        const QRectF base = card.translated(0, look.shadowOffsetY);
        QColor shade(0, 0, 0);
        // With a soft card each pass has 0.035 / 8 = 0.004375 of black; where all eight overlap
        // they add up to about 0.035, and further out fewer of them do.
        shade.setAlphaF(float(look.shadowOpacity / steps));
        painter.setBrush(shade);
        for (int i = 1; i <= steps; ++i) {
            // Spread runs from below zero to above it: with a blur of 18, from 9 * (0.125 - 0.5) =
            // -3.375 in the first pass to 9 * 0.5 = 4.5 in the last, so the fade straddles the
            // shadow's edge.
            const double spread = look.shadowBlur * 0.5 * (double(i) / steps - 0.5);
            painter.drawRoundedRect(base.adjusted(-spread, -spread, spread, spread),
                                    std::max(0.0, look.radius + spread),
                                    std::max(0.0, look.radius + spread));
        }
    }
    // Qt centres a pen on the outline, so the body shrinks by half the border and the line's outer
    // edge falls on `card`: a 1.3 border moves each side in by 0.65.
    const double inset = look.borderWidth / 2;
    const QRectF body = card.adjusted(inset, inset, -inset, -inset);
    if (look.gradient) {
        QLinearGradient gradient(body.topLeft(), body.topRight());
        gradient.setColorAt(0, QColor::fromRgba(look.gradient->start));
        gradient.setColorAt(1, QColor::fromRgba(look.gradient->end));
        painter.setBrush(gradient);
    } else {
        painter.setBrush(QColor::fromRgba(look.fill));
    }
    // The pen is still NoPen here. A QPen of width 0 would draw a hairline instead of nothing,
    // hence the test.
    if (look.borderWidth > 0)
        painter.setPen(QPen(QColor::fromRgba(look.border), look.borderWidth));
    painter.drawRoundedRect(body, look.radius, look.radius);
    painter.restore();
}

void setSiteTextColor(QWidget* widget, std::uint32_t color)
{
    // A sheet without a selector also applies to the widget's children.
    widget->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(siteLookColor(color)));
}

namespace {

// Relative luminance, 0 for black to 1 for white: each sRGB channel is made linear first, then
// weighted by how bright the eye sees it.
double siteLuminance(const QColor& colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double siteContrast(const QColor& a, const QColor& b)
{
    const double la = siteLuminance(a);
    const double lb = siteLuminance(b);
    // The ratio runs from 1 for equal colours to 21 for black on white, in either order of
    // arguments; the 0.05 also keeps black from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

std::uint32_t siteTextOnFill(std::uint32_t text, std::uint32_t fill, std::uint32_t under)
{
    const QColor top = QColor::fromRgba(fill);
    const QColor bottom = QColor::fromRgba(under);
    const double a = top.alphaF();
    // Blends the fill over `under` by the fill's alpha, taking `under` itself as opaque.
    // 0x20FFFFFF over 0xFF0E152B has an alpha of 32/255, so red becomes about 32 + 14 * 0.875 =
    // 44, still a dark tone.
    const QColor shown = QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                                          top.greenF() * a + bottom.greenF() * (1 - a),
                                          top.blueF() * a + bottom.blueF() * (1 - a));
    constexpr double kReadable = 4.5; // the usual least contrast for body text
    if (siteContrast(QColor::fromRgba(text), shown) >= kReadable)
        return text;
    // Neither ink has to reach 4.5 here: the better of the two is taken, dark on a tie.
    return siteContrast(QColor::fromRgba(kSiteDarkInk), shown) >=
                   siteContrast(QColor::fromRgba(kSiteLightInk), shown)
               ? kSiteDarkInk
               : kSiteLightInk;
}

void styleSiteHighlightedText(QWidget* label, std::uint32_t text, std::uint32_t background,
                              std::uint32_t accent)
{
    label->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 16px; "
                       "border-left: 5px solid %3; padding: 8px;")
            .arg(siteLookColor(text), siteLookColor(background), siteLookColor(accent)));
}

void styleSiteRule(QWidget* line, std::uint32_t color)
{
    line->setStyleSheet(QStringLiteral("background: %1;").arg(siteLookColor(color)));
}

void styleSiteChoice(QPushButton* button, std::uint32_t fill, std::uint32_t text, int radius)
{
    // The disabled state is named too, so that a row keeps its feedback colours once a quiz has
    // been answered and its buttons are switched off.
    button->setStyleSheet(
        QStringLiteral("QPushButton, QPushButton:disabled { background: %1; color: %2; "
                       "border: none; border-radius: %3px; padding: 0px; "
                       "text-align: left; font-weight: 600; }")
            .arg(siteLookColor(fill), siteLookColor(text))
            .arg(radius));
}

// The rule is tied to the box by object name so that widgets inside it are not filled too; the
// name must be set before this call. Padding comes only with `text`.
void styleSiteBox(QWidget* box, std::uint32_t fill, int radius, std::optional<std::uint32_t> text)
{
    // A plain QWidget subclass does not paint a style-sheet background without this attribute.
    box->setAttribute(Qt::WA_StyledBackground, true);
    const QString color =
        text ? QStringLiteral("color: %1; padding: 10px 12px;").arg(siteLookColor(*text))
             : QString();
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; %4 }")
                           .arg(box->objectName(), siteLookColor(fill))
                           .arg(radius)
                           .arg(color));
}

void styleSiteFilledButton(QPushButton* button, std::uint32_t fill, int radius, int across,
                           int high)
{
    // Style sheets give padding as vertical then horizontal, so `high` fills %4 ahead of `across`
    // at %5.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                         "border-radius: %3px; padding: %4px %5px; "
                                         "font-weight: 700; }")
                              .arg(siteLookColor(fill), siteLookColor(kSiteOnAccent))
                              .arg(radius)
                              .arg(high)
                              .arg(across));
}

void styleSiteOutlinedButton(QPushButton* button, std::uint32_t color, std::uint32_t border,
                             int radius, bool alignLeft)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: 1px solid %2; border-radius: %3px; "
                                         "padding: 8px 14px; font-weight: 600; %4}")
                              .arg(siteLookColor(color), siteLookColor(border))
                              .arg(radius)
                              .arg(alignLeft ? QStringLiteral("text-align: left; ") : QString()));
}

void styleSiteTextButton(QPushButton* button, std::uint32_t color)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: none; padding: 8px 10px; font-weight: 600; }")
                              .arg(siteLookColor(color)));
}

void styleSiteCheckBox(QCheckBox* box, std::uint32_t text, std::uint32_t accent,
                       std::uint32_t outline)
{
    box->setStyleSheet(
        QStringLiteral("QCheckBox { color: %1; background: transparent; spacing: 8px; }"
                       "QCheckBox::indicator { width: 16px; height: 16px; border-radius: 4px; "
                       "border: 2px solid %3; background: transparent; }"
                       "QCheckBox::indicator:checked { background: %2; border-color: %2; }")
            .arg(siteLookColor(text), siteLookColor(accent), siteLookColor(outline)));
}

void styleSiteEditButton(QWidget* button, std::uint32_t fill)
{
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; "
                                         "border-radius: 14px; padding: 4px; }")
                              .arg(siteLookColor(fill)));
}

void styleSiteTable(QWidget* table, std::uint32_t grid, std::uint32_t surface)
{
    table->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: %1; background: %2; "
                                        "border: 1px solid %1; }")
                             .arg(siteLookColor(grid), siteLookColor(surface)));
}

void styleSiteClear(QWidget* widget)
{
    widget->setStyleSheet(QStringLiteral("background: transparent;"));
}

} // namespace tavora::sites
