/*
 * Fills in the outline line of an image block, titled by its trimmed caption or else by a running
 * number.
 */
#include "src/features/notes/blocks/image/image_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool ImageKind::outlineLine(const BlockNode& block, OutlineSweep& sweep, OutlineItem& line) const
{
    // Taken before the caption is looked at, so images with a caption advance the count too.
    const int n = sweep.next(QStringLiteral("image"));
    const QString caption = static_cast<const ImageContent&>(*block.content).caption.trimmed();
    setOutlineLine(line,
                   caption.isEmpty() ? numberedOutlineTitle(QStringLiteral("Image"), n) : caption,
                   QStringLiteral("image"), OutlineTint::pink);
    line.showThumbnail = true;
    return true;
}

} // namespace tavora::notes
