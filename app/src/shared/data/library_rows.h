#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

// What a deck row does not carry: the share fields come from the caller (a deck_shares row, or
// the local set), and a local id may stand in for the row's id.
struct DeckShareFields {
    bool isShared = false;
    std::optional<QString> localId;
    std::optional<Timestamp> sharedAt;
    std::optional<QString> sharedBy;
    std::optional<QString> sharedMode;
};

// The backend rows of the library (folders, decks, cards, card_attachments) in both
// directions. Pure functions: the caller hands in the signed-in user and the time that stands
// in for a missing updatedAt, so the shapes can be tested without a backend.
//
// Readers throw JsonTypeError on a missing id or a value of the wrong type; the parts that are
// read leniently (review date, table, diagrams, attachment side, legacy audio link) never do.
class LibraryRows {
public:
    static constexpr qsizetype kMaxNameLength = 500;
    static constexpr qsizetype kMaxCardTextLength = 10000;

    // UTC with a closing "Z", microseconds only when there are any. A row time without a zone
    // would be taken as UTC by the backend, so local times are converted, never printed as is.
    static QString timeText(const Timestamp& time);
    // "#" and the low 24 bits in lower-case hex; the alpha is not kept.
    static QString colorHex(std::uint32_t argb);
    // Opaque colour of a "#rrggbb" text; the default colour when absent or unreadable.
    static std::uint32_t colorFromHex(const std::optional<QString>& text);

    static Json folderRow(const FlashFolder& folder, const QString& userId, const Timestamp& now);
    static Json deckRow(const FlashSet& set, const QString& userId, const Timestamp& now);
    // The library push's card row; `now` also stamps srs_last_review of a scheduled card.
    static Json cardRow(const QString& deckId, const FlashCard& card, const QString& userId,
                        const Timestamp& now);
    // The row of one uploaded file attachment (caller checks it has a storage key).
    static Json attachmentRow(const QString& deckId, const QString& cardId,
                              const CardAttachment& attachment, const QString& userId);
    // The card's diagrams as diagram_data entries; a diagram whose path is not JSON is left out.
    static Json serializeDiagrams(const QList<CardAttachment>& attachments);
    // The backend's cards table lacks the status column (an older schema).
    static bool isMissingStatusColumn(const QString& errorText);

    static FlashFolder folderFromSupabase(const Json& row);
    static FlashSet deckFromSupabase(const Json& row, QList<FlashCard> cards,
                                     const DeckShareFields& share = {});
    // `attachments` are the card's attachment rows, already read; legacy audio and diagrams
    // from the card row follow them.
    static FlashCard cardFromSupabase(const Json& row, QList<CardAttachment> attachments);
    // The same in two steps: the card row alone, then its attachment rows joined to it.
    struct CardRow {
        FlashCard card;   // no attachments yet
        QString audioUrl; // the legacy audio link, trimmed
        QList<CardAttachment> diagrams;
    };
    static CardRow cardRowFromSupabase(const Json& row);
    static FlashCard joinAttachments(CardRow row, QList<CardAttachment> attachments);
    static FlashCard cardFromRow(const Json& row) { return cardFromSupabase(row, {}); }
    // None when the row has no storage_key.
    static std::optional<CardAttachment> attachmentFromSupabase(const Json& row);
    static AttachmentType inferAttachmentType(const std::optional<QString>& mimeType);
};

} // namespace tavora
