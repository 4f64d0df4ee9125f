#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/blocks/flashcards/flashcards_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const FlashcardsKind& FlashcardsKind::get()
{
    static const FlashcardsKind kind;
    return kind;
}

const BlockKind* FlashcardContent::kind() const
{
    return &FlashcardsKind::get();
}

BlockType FlashcardsKind::blockType(const BlockContent&) const
{
    return BlockType::flashcards;
}

} // namespace tavora::notes
