/*
 * Builds the block so that base and diagram start with the same id, read before the move.
 */
#include "src/features/notes/blocks/smartart/smartart_content.h"

namespace tavora::notes {

SmartArtContent::SmartArtContent(QString id, smartart::SmartArtLayout layout)
    : BlockContent(id), data(std::move(id), layout)
{
}

SmartArtContent::SmartArtContent(smartart::SmartArtContent value)
    : BlockContent(value.id), data(std::move(value))
{
}

} // namespace tavora::notes
