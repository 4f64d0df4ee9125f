/*
 * Gives a line edit a flat stylesheet whose text colour depends on the field's role.
 */
#include "smartart_look.h"

#include <QColor>
#include <QLineEdit>

namespace tavora::notes::canvas {

void styleSmartArtField(QLineEdit* field, bool subtitle)
{
    const QColor ink = QColor::fromRgba(subtitle ? kSmartArtMuted : kSmartArtInk);
    // name() writes #rrggbb without the alpha; both inks are opaque.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; "
                                        "padding: 1px 0; color: %1; }")
                             .arg(ink.name()));
}

} // namespace tavora::notes::canvas
