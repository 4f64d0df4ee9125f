#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/export/word_block_writer.h"

namespace tavora::notes {

// Cards have no place in the Word file: the block writes nothing.
QString FlashcardsKind::wordXml(const BlockNode&, int, exporting::WordBlockWriter&) const
{
    return {};
}

} // namespace tavora::notes
