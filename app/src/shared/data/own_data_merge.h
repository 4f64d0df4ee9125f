#pragma once

#include <optional>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

// How backend copies fold into the local library: cards pulled by a push, and the rows the
// own-data channel reports. Pure functions; the repository looks the local objects up and
// stores what comes back.
//
// Rows from the channel may be older than the local object (a change made here while an
// earlier one of another device was on its way), so a row replaces a local object only when
// it is strictly newer, and fields the rows do not carry always stay as they are here.
class OwnDataMerge {
public:
    // A row without a time, or a local object without one, counts as newer.
    static bool isNewer(const std::optional<Timestamp>& rowTime,
                        const std::optional<Timestamp>& localTime);

    // The backend card over the local one: its attachments when it has any (plus the local
    // ones not yet uploaded), else the local list; the local flag; the local status when the
    // backend's is neutral; every other field the backend's.
    static FlashCard mergePulledCard(const FlashCard& local, const FlashCard& pulled);

    // Each answers what to store, or none when the row is to be ignored: no id, unreadable,
    // or not newer than `local` (nullptr when there is no local object).
    // Keeps the local set ids, files and capture-inbox mark.
    static std::optional<FlashFolder> folderFromRow(const Json& row, const FlashFolder* local);
    // Keeps the local cards, share fields and average good time.
    static std::optional<FlashSet> deckFromRow(const Json& row, const FlashSet* local,
                                               bool isActiveSharer);
    // A channel row has no attachment rows: the local file attachments stay, the row's
    // diagrams replace the local ones, and its legacy audio link is added only when the card
    // has no audio.
    static std::optional<FlashCard> cardFromRow(const Json& row, const FlashCard* local);
};

} // namespace tavora
