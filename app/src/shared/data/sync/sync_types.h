#pragma once

// What the sync runner's operations hand over, shared by SupabaseSync and its parts.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

// Cards read back by a push because the backend's copy was at least as new, by set id. Only
// sets with at least one such card have an entry.
using PullResult = OrderedMap<QString, QList<FlashCard>>;

// What a push of the library did: the cards it read back, and the sets whose rows the
// backend refused for their content (a public set holding a blocked phrase), each with the
// first refusal's message. A refused set does not stop the push of the others.
struct LibraryPush {
    PullResult pulled;
    QHash<QString, QString> refused;
};

// The user's whole library as the backend holds it.
struct CloudLibrary {
    QList<FlashFolder> folders;
    QList<FlashSet> sets;
};

// What the own-data channel reports. A row is the changed row as the backend sends it.
struct OwnDataHandlers {
    std::function<void(const QString& deckId, const QString& cardId)> onCardDelete;
    std::function<void(const Json& row)> onCardUpsert;
    std::function<void(const QString& deckId)> onDeckDelete;
    std::function<void(const Json& row)> onDeckUpsert;
    std::function<void(const QString& folderId)> onFolderDelete;
    std::function<void(const Json& row)> onFolderUpsert;
};

// The backend's copy of one card of a deck others write to; rows marked deleted included.
struct OriginCardState {
    std::optional<Timestamp> updatedAt;
    bool deleted = false;
};

// A deck as a collaborator sees it before pushing: whose it is and its card rows.
struct CollaborateOrigin {
    QString ownerId;
    QHash<QString, OriginCardState> cards;
};

// What a collaboration pass sends, and the local cards the origin deck no longer has.
struct CollaboratePlan {
    QList<FlashCard> push;
    // Local cards removed in the origin deck, with the updatedAt they had when planned.
    QHash<QString, std::optional<Timestamp>> deletedInOrigin;
};

enum class EmailShareOutcome { shared, unknownUser, ownAccount, failed };

// The ids of folders, sets or cards, in their order.
template <typename Item>
QStringList idsOf(const QList<Item>& items)
{
    QStringList ids;
    ids.reserve(items.size());
    for (const Item& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace tavora
