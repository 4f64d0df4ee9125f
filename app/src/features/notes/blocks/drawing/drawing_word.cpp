#include "src/features/notes/blocks/drawing/drawing_kind.h"

#include "src/features/notes/export/word_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// Forwards to the central Word writer until the fragment's body moves here.
QString DrawingKind::wordXml(const BlockNode& block, int listNumber,
                             exporting::WordBlockWriter& word) const
{
    return word.centralBlock(*block.content, listNumber);
}

} // namespace tavora::notes
