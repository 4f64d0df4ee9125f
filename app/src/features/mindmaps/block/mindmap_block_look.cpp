/*
 * Strips a line edit of frame, border and background, leaving only its text.
 */
#include "mindmap_block_look.h"

#include <QLineEdit>

namespace tavora::mindmaps {

void styleMapTitleField(QLineEdit* field)
{
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
}

} // namespace tavora::mindmaps
