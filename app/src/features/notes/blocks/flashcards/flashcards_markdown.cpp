#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

namespace tavora::notes {

// A reader of the text gets nothing from this block.
QString FlashcardsKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return {};
}

} // namespace tavora::notes
