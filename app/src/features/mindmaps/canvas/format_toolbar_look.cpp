/*
 * Gives the panel, its buttons and its colour swatches their looks through style sheets and tinted
 * icons. Each function sets the whole look for the state it is given and keeps nothing between
 * calls, so it can be called again whenever the state changes.
 */
#include "format_toolbar_look.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include "mindmap_canvas_look.h"
#include "node_box_geometry.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::mindmaps {

namespace {

QString hex(QRgb colour)
{
    // HexRgb drops the alpha: 0x80112233 and 0xFF112233 both give "#112233".
    return QColor::fromRgba(colour).name(QColor::HexRgb);
}

} // namespace

void styleFormatPanel(QWidget* panel)
{
    // The style sheet selects by this name, so the border and background apply to the panel and
    // are not taken over by its child widgets.
    panel->setObjectName(QStringLiteral("formatPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral("#formatPanel { background: %1; border: 1px solid %2;"
                                        " border-radius: 8px; }")
                             .arg(hex(look::kWhite), hex(look::kFormatPanelBorder)));
}

void styleFormatButton(QAbstractButton* button, bool active)
{
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; border: 1px solid %2;"
                       " border-radius: 6px; }")
            .arg(hex(active ? look::kFormatActiveBlue : look::kWhite),
                 hex(active ? look::kFormatActiveBlue : look::kFormatInactiveBorder)));
    button->setIcon(makeIcon(button->property("iconName").toString(),
                             QColor::fromRgba(active ? look::kWhite : look::kFormatIcon), 18));
}

void stylePinButton(QAbstractButton* button, bool pinned)
{
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; border: none;"
                       " border-radius: 6px; }")
            .arg(hex(pinned ? look::kFormatPinnedBack : look::kFormatUnpinnedBack)));
    button->setIcon(makeIcon(
        u"push_pin",
        QColor::fromRgba(pinned ? look::kFormatActiveBlue : look::kFormatInactiveBorder), 18));
    // The tip names what the next click will do, not the present state.
    button->setToolTip(pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
}

void styleFormatSwatch(QAbstractButton* swatch, const QString& colourText)
{
    // The radius is half of the toolbar's 20 pixel swatch, which makes it a circle; the two sizes
    // must change together.
    swatch->setStyleSheet(QStringLiteral("QAbstractButton { background: %1; border: 1px solid %2;"
                                         " border-radius: 10px; }")
                              .arg(hex(parseColor(colourText)), hex(look::kFormatSwatchBorder)));
}

} // namespace tavora::mindmaps
