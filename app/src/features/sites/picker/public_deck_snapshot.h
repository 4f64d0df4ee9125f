#pragma once

#include "linked_flashcard_selection.h"
#include "src/core/json.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::sites {

// What a published site may carry of a linked set: its name and emoji and, of each chosen
// card (all cards for a whole-set selection), only the question, the answer and the options,
// in the order of the selection. Review data, flags, hints, attachments and storage keys stay
// private. Ids the set does not hold and repeated ids are skipped.
//   {"name": ..., "emoji": ..., "cards": [{"question": ..., "answer": ..., "options": [...]}]}
Json publicDeckSnapshot(const FlashSet& set, const LinkedFlashcardSelection& selection);

} // namespace tavora::sites
