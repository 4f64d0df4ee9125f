/*
 * Lets a visitor read or replace the path of each card attachment in a flashcard block, by handing
 * visitAssetList a reference to the stored string.
 */
#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/blocks/block_assets.h"

namespace tavora::notes {

void FlashcardsKind::visitAssets(BlockContent& content, const AssetVisitor& visit) const
{
    for (NoteFlashcard& card : static_cast<FlashcardContent&>(content).cards)
        visitAssetList(card.attachments, AssetUse::cardAttachment, visit,
                       [](CardAttachment& attachment) -> QString& { return attachment.path; });
}

} // namespace tavora::notes
