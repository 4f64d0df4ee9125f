/*
 * Turns a swatch's colour and state into a style sheet, writing the colours as #RRGGBB so that any
 * alpha is dropped, and giving the current swatch the wider border.
 */
#include "node_properties_look.h"

#include <QAbstractButton>
#include <QColor>

namespace tavora::mindmaps {

void styleColourSwatch(QAbstractButton* swatch, QRgb colour, bool current)
{
    swatch->setStyleSheet(QStringLiteral("QAbstractButton { background: %1; border: %2px solid %3;"
                                         " border-radius: 4px; }")
                              .arg(QColor::fromRgba(colour).name(QColor::HexRgb))
                              .arg(current ? 3 : 1)
                              .arg(QColor::fromRgba(current ? kSwatchCurrentBorder : kSwatchBorder)
                                       .name(QColor::HexRgb)));
}

} // namespace tavora::mindmaps
