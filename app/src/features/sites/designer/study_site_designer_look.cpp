/*
 * Gives the designer's surfaces their look through Qt style sheets and paints the shadow under the
 * preview card. The panel, scroll, card and tile functions read the widget's object name once and
 * write it into the selector, so the name must be set before the call and stay the same after it.
 * Those surfaces use fixed light colours, while the buttons take theirs from the theme.
 */
#include "src/features/sites/designer/study_site_designer_look.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include "src/shared/widgets/theme.h"

namespace tavora::sites {

namespace {

QString designerRgba(const QColor& color)
{
    // The alpha is written as a fraction from 0 to 1, so a half transparent colour ends in about
    // 0.5, not 128.
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

} // namespace

void lookDesignerPanel(QWidget* panel)
{
    // A plain QWidget subclass does not draw a style sheet background without this attribute.
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // A scroll area paints in layers: itself, its viewport and the page inside. The child
    // selectors reach these three and leave deeper widgets their own look.
    panel->setStyleSheet(QStringLiteral("#%1, #%1 > #qt_scrollarea_viewport,"
                                        " #%1 > #qt_scrollarea_viewport > QWidget"
                                        " { background: #f7f8fb; border: none; }")
                             .arg(panel->objectName()));
}

void lookDesignerClearScroll(QWidget* scroll)
{
    scroll->setStyleSheet(QStringLiteral("#%1, #%1 > #qt_scrollarea_viewport,"
                                         " #%1 > #qt_scrollarea_viewport > QWidget"
                                         " { background: transparent; border: none; }")
                              .arg(scroll->objectName()));
}

void lookDesignerPreviewArea(QWidget* area)
{
    area->setAttribute(Qt::WA_StyledBackground, true);
    area->setStyleSheet(QStringLiteral("#%1 { background: #eef1f6; }").arg(area->objectName()));
}

void lookDesignerPreviewCard(QWidget* card, int radius)
{
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#%1 { background: #ffffff; border: 1px solid #e3e7ee;"
                                       " border-radius: %2px; }")
                            .arg(card->objectName())
                            .arg(radius));
}

void paintDesignerCardShadow(QPainter& painter, const QRect& card, int radius)
{
    // A few widening, fading rings below the card: cheaper than a blur effect over the
    // whole preview, which would redraw the site offscreen at every paint.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    constexpr int kRings = 8;
    // The shapes are filled and overlap, so the tint adds up towards the card: alpha goes from
    // 0.0045 for the outermost (i = 8) to 0.036 for the innermost (i = 1). The card has to be
    // painted over the middle.
    for (int i = kRings; i >= 1; --i) {
        QColor color(0x0f, 0x17, 0x2a);
        color.setAlphaF(0.0045 * (kRings - i + 1));
        painter.setBrush(color);
        // The shift of 6 makes the shadow fall downwards: at i = 8 it reaches 2 above the card but
        // 14 below it.
        const QRectF ring = QRectF(card).adjusted(-i, -i + 6, i, i + 6);
        painter.drawRoundedRect(ring, radius + i, radius + i);
    }
    painter.restore();
}

QRegion designerRoundedRegion(const QSize& size, int radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

void lookDesignerButton(QAbstractButton* button, DesignerButtonKind kind)
{
    // The colours are written into the sheet as text, so another theme shows only after a further
    // call.
    const Theme& theme = Theme::of(button);
    const ThemePalette& p = theme.palette;
    QString css;
    switch (kind) {
    case DesignerButtonKind::tonal:
        css = QStringLiteral("QPushButton { background: %1; color: %2; border: none; }"
                             "QPushButton:hover { background: %3; }")
                  .arg(designerRgba(p.primaryContainer), designerRgba(p.primaryStrong),
                       designerRgba(withAlpha(p.primary, 0.22)));
        break;
    case DesignerButtonKind::outlined:
        css = QStringLiteral("QPushButton { background: transparent; color: %1;"
                             " border: 1px solid %2; }"
                             "QPushButton:hover { background: %3; }")
                  .arg(designerRgba(p.primaryStrong), designerRgba(p.outline),
                       designerRgba(p.primaryContainer));
        break;
    // Adds no colours of its own; the button gets just the shared shape and disabled rules below.
    case DesignerButtonKind::filled:
        break;
    }
    // Appended last on purpose: hover and disabled selectors weigh the same, so the later rule
    // wins.
    css += QStringLiteral("QPushButton { border-radius: 18px; padding: 7px 16px; }"
                          "QPushButton:disabled { background: %1; color: %2; }")
               .arg(designerRgba(p.surfaceVariant), designerRgba(p.textMuted));
    button->setStyleSheet(css);
}

void lookDesignerMenuEntry(QAbstractButton* entry)
{
    entry->setStyleSheet(QStringLiteral("text-align: left;"));
}

void lookDesignerTile(QWidget* tile)
{
    tile->setAttribute(Qt::WA_StyledBackground, true);
    tile->setStyleSheet(QStringLiteral("#%1 { background: #ffffff; border: 1px solid #e3e7ee;"
                                       " border-radius: 12px; }")
                            .arg(tile->objectName()));
}

} // namespace tavora::sites
