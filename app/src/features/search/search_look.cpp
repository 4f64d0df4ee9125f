/*
 * Gives the published item preview and the Search tab their look, through style sheets for widgets
 * and direct painting for result tiles. The preview functions take their colours from the widget's
 * theme, whereas the tab's functions use fixed colours, some of them chosen by a backdrop id.
 * Style sheets that select by "#name" read the object name when they are built, so it must be set
 * before the call and the styling repeated if it changes. The paint functions save and restore the
 * painter, leaving the caller's pen, brush and hints as they were.
 */
#include "search_look.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::search {

namespace {

// Writes a colour for a Qt style sheet with all four channels from 0 to 255, alpha included:
// opaque white becomes rgba(255,255,255,255).
QString cssColour(const QColor& colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

// The "#name" selector keeps the border and background off the card's children. The first arg call
// fills %1 and %2 together, and the next fills %3.
void stylePreviewCard(QWidget* card)
{
    const Theme& theme = Theme::of(card);
    card->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid %2;"
                                       "border-radius:%3px;}")
                            .arg(card->objectName(), cssColour(theme.palette.outline))
                            .arg(theme.radii.large));
}

void stylePreviewIconTile(QWidget* tile)
{
    const Theme& theme = Theme::of(tile);
    tile->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:%3px;}")
                            .arg(tile->objectName(), cssColour(theme.palette.primaryContainer))
                            .arg(theme.radii.large));
}

// The background is the primary colour at 8% opacity, so whatever lies behind the notice shows
// through it.
void stylePreviewNotice(QWidget* notice)
{
    const Theme& theme = Theme::of(notice);
    notice->setStyleSheet(
        QStringLiteral("#%1{background:%2;border-radius:%3px;}")
            .arg(notice->objectName(), cssColour(withAlpha(theme.palette.primary, 0.08)))
            .arg(theme.radii.medium));
}

void stylePreviewAppBar(QWidget* bar)
{
    const Theme& theme = Theme::of(bar);
    bar->setStyleSheet(QStringLiteral("#%1{background:%2;border-bottom:1px solid %3;}")
                           .arg(bar->objectName(), cssColour(theme.palette.surface),
                                cssColour(theme.palette.outline)));
}

// The corner radius is fixed at 12 pixels, unlike the other preview styles, whose radii come from
// the theme.
void stylePreviewCountChip(QWidget* chip)
{
    const Theme& theme = Theme::of(chip);
    chip->setStyleSheet(QStringLiteral("#%1{background:%2;border-radius:%3px;padding:4px 10px;}")
                            .arg(chip->objectName(), cssColour(theme.palette.surfaceVariant))
                            .arg(12));
}


namespace {

// Only these two ids select the flat look; any other id, an empty or unknown one included, falls
// through to the glass look.
bool isMinimalBackdrop(const QString& backdropId)
{
    return backdropId == QLatin1String("mirel_minimal") ||
           backdropId == QLatin1String("mirel_monochrome");
}

} // namespace

QColor searchAccentColour()
{
    // The value is read as 0xAARRGGBB, but this QColor constructor ignores the alpha byte and
    // gives an opaque colour. That is why translucent uses of it, such as the badge shadow, set
    // their alpha separately.
    return QColor(0xFF4B7BFFu);
}

QColor searchLabelColour()
{
    return QColor(0xFF1D4ED8u);
}

QColor searchTitleColour()
{
    return QColor(0xFF0F172Au);
}

QColor searchSubtitleColour()
{
    return QColor(0xFF475569u);
}

// A type other than these two, including an unknown one, gets the accent, so a new kind of content
// still has a visible glyph.
QColor searchGlyphColour(const QString& contentType)
{
    if (contentType == QLatin1String("note"))
        return QColor(0xFF38BDF8u);
    if (contentType == QLatin1String("mindmap"))
        return QColor(0xFF818CF8u);
    return searchAccentColour();
}

void paintSearchTileSurface(QPainter& painter, const QRectF& rect, const QString& backdropId,
                            bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isMinimalBackdrop(backdropId)) {
        painter.setPen(QPen(backdropId == QLatin1String("mirel_monochrome") ? QColor(0xFF111111u)
                                                                             : QColor(0xFFD4D4D8u),
                            1));
        painter.setBrush(hovered ? QColor(0xFFF7F7F8u) : QColor(Qt::white));
        // The half-pixel inset centres the 1-pixel outline on pixel middles: a rect from 0 to 100
        // is stroked along 0.5 and 99.5, which covers whole pixels and stays inside the rect.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.restore();
        return;
    }
    // The border is not a stroke but a filled gradient shape with the surface laid over it, 2
    // pixels smaller on each side. A 100 by 60 tile gets a 96 by 56 surface, and the radii 32 and
    // 30 differ by the same 2 pixels, so the ring stays even around the corners.
    const QRectF inner = rect.adjusted(2, 2, -2, -2);
    QLinearGradient border(rect.topLeft(), rect.bottomRight());
    border.setColorAt(0, QColor(0xFF7A5CFFu));
    border.setColorAt(1, QColor(0xFF3F8CFFu));
    painter.setPen(Qt::NoPen);
    painter.setBrush(border);
    painter.drawRoundedRect(rect, 32, 32);
    QLinearGradient surface(inner.topLeft(), inner.bottomRight());
    QColor top(Qt::white);
    // The surface is slightly translucent, so the border gradient beneath tints it. Hovering makes
    // the top left corner fully opaque, while the bottom right stays at 0.92.
    top.setAlphaF(hovered ? 1.0 : 0.95);
    QColor bottom(0xFFE7F1FFu);
    bottom.setAlphaF(0.92);
    surface.setColorAt(0, top);
    surface.setColorAt(1, bottom);
    painter.setBrush(surface);
    painter.drawRoundedRect(inner, 30, 30);
    painter.restore();
}

void paintSearchGlyphBadge(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor shadow = searchAccentColour();
    shadow.setAlphaF(0.18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    // The shadow goes first and the white badge covers all but its lower edge. It reaches 3 pixels
    // below the rect, so the caller has to leave that room.
    painter.drawRoundedRect(rect.translated(0, 3), 18, 18);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(rect, 18, 18);
    painter.restore();
}

void paintSearchMetaChip(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = searchAccentColour();
    tint.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // Half the height as radius makes the ends semicircles: a chip 24 high gets a radius of 12.
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.restore();
}

// The rules select QPushButton and its checked state, so the pill has to be a checkable button for
// the highlight to appear.
void styleSearchSegmentPill(QWidget* pill, const QString& backdropId)
{
    // Used only by the minimal looks, where it fills the checked pill and its border; both %1
    // places are replaced by the one arg call.
    const QString ink =
        backdropId == QLatin1String("mirel_monochrome") ? QStringLiteral("#000000")
                                                         : QStringLiteral("#18181B");
    if (isMinimalBackdrop(backdropId)) {
        pill->setStyleSheet(
            QStringLiteral("QPushButton{background:white;border:1px solid #D4D4D8;"
                           "border-radius:3px;padding:0 16px;color:#18181B;}"
                           "QPushButton:checked{background:%1;color:white;border-color:%1;}")
                .arg(ink));
        return;
    }
    pill->setStyleSheet(QStringLiteral(
        "QPushButton{background:rgba(255,255,255,150);border:1px solid rgba(255,255,255,200);"
        "border-radius:20px;padding:0 16px;color:#1E293B;}"
        "QPushButton:checked{background:rgba(255,255,255,235);border:2px solid #3F8CFF;"
        "color:#1D4ED8;}"));
}

// The QLineEdit rule strips the frame and background of the field inside, so that the bar alone
// draws the outline.
void styleSearchFieldBar(QWidget* bar, const QString& backdropId)
{
    if (isMinimalBackdrop(backdropId))
        bar->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #D4D4D8;"
                                          "border-radius:3px;} QLineEdit{border:none;"
                                          "background:transparent;}")
                               .arg(bar->objectName()));
    else
        bar->setStyleSheet(QStringLiteral("#%1{background:rgba(255,255,255,190);"
                                          "border:1px solid rgba(255,255,255,230);"
                                          "border-radius:22px;} QLineEdit{border:none;"
                                          "background:transparent;}")
                               .arg(bar->objectName()));
}

void styleSearchEmptyPanel(QWidget* panel)
{
    panel->setStyleSheet(QStringLiteral("#%1{background:rgba(255,255,255,215);"
                                        "border:1px solid rgba(148,163,184,90);"
                                        "border-radius:20px;}")
                             .arg(panel->objectName()));
}

} // namespace tavora::search
