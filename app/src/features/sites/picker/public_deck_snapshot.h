#pragma once

#include <optional>

#include "linked_flashcard_selection.h"
#include "src/core/json.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::sites {

// What a published site may carry of a linked set: its name and emoji and, of each chosen
// card (all cards for a whole-set selection), only the question, the answer and the options,
// in the set's order. Review data, flags, hints, attachments and storage keys stay
// private. Ids the set does not hold and repeated ids are skipped.
//   {"name": ..., "emoji": ..., "cards": [{"question": ..., "answer": ..., "options": [...]}]}
// Publish the deck with empty card ids: the snapshot holds exactly the cards to show.
Json publicDeckSnapshot(const FlashSet& set, const LinkedFlashcardSelection& selection);

// Limits on a snapshot read from a published site: it is another user's content.
inline constexpr int kSnapshotMaxCards = 2000;
inline constexpr int kSnapshotMaxTextChars = 4000;
inline constexpr int kSnapshotMaxOptions = 12;
inline constexpr int kSnapshotMaxEmojiChars = 16;

// Reads a published snapshot back into a set for showing: capped, texts that are no strings
// read as empty, cards that are no objects skipped, card ids numbered by position
// ("card-1", ...). None when it is no object or has no list of cards.
std::optional<FlashSet> readPublicDeckSnapshot(const Json& snapshot);

} // namespace tavora::sites
