#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

// Read-only view models of the library for tiles, previews and the learning modes. Screens
// also build them with their own texts; FlashSet::toSummary is the model's builder. A folder's
// tile has its own header, folder_node.h.

namespace tavora {

// The colour with its alpha multiplied by `factor` (0..1), rounded.
std::uint32_t scaleAlpha(std::uint32_t argb, double factor);

// One card inside a summary.
struct CardPreviewData {
    QString question;
    QString answer;
    std::uint32_t tint = 0; // ARGB
    QStringList choices;    // FlashCard::buildChoiceList
    std::optional<FlashTable> table;
    QList<CardAttachment> attachments;

    bool operator==(const CardPreviewData&) const = default;
};

// A set as tiles show it and the learning modes receive it.
struct SetSummary {
    std::optional<QString> id; // none for items that are not library sets
    std::optional<QString> folderId;
    QString name;
    QString context;
    QString statusText;
    std::uint32_t color = kDefaultLibraryColor;
    QList<CardPreviewData> cards; // none when made with SummaryPreviews::none
    QString emoji;
    int goodCount = 0;
    int cardCount = 0;
    bool isShared = false;
    std::optional<QString> sharedMode;
    bool isActiveSharer = false;
    // Not marked shared, yet made from another user's set (a collaborative copy).
    bool isReceivedCopy = false;
    bool isPublic = false;

    // "<context> • <n> cards", counting the previews rather than cardCount.
    QString subtitle() const;

    bool operator==(const SetSummary&) const = default;
};

// A set in the home screen's carousel.
struct DeckInfo {
    QString title;
    QString subtitle;
    std::uint32_t color = kDefaultLibraryColor;
    QString icon; // a Material icon name
    double progress = 0.0;
    std::optional<QString> setId; // none for the "Start a set" placeholder
    bool isActiveSharer = false;
    std::optional<QString> sharedMode; // the share mode of a set shared with the user

    bool operator==(const DeckInfo&) const = default;
};

// One due set of today's study plan, as the plan card hands it to a session.
struct SrsPlanEntry {
    QString setId;
    QString name;
    std::uint32_t color = 0; // ARGB
    QString emoji;
    int dueCount = 0;

    bool operator==(const SrsPlanEntry&) const = default;
};

// The home's order of plan entries, whether counted from the library or its home cache: by
// name, code unit by code unit; equal names keep their order.
void sortByName(QList<SrsPlanEntry>& entries);

// The repository's sync state.
enum class SyncStatus { idle, syncing, synced, offline };

// The home screen's state keeps an empty list of each; nothing fills them yet.
struct TaskItem {};
struct CalendarDay {};

} // namespace tavora
