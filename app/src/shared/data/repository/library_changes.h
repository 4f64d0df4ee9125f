#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "src/core/timestamp.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

// What the repository's set, card and folder operations are handed.

namespace tavora {

// createSet's fields besides the name.
struct NewSetFields {
    std::optional<std::uint32_t> color; // default colour when none
    QString context;
    QString emoji = QStringLiteral("📚");
    std::optional<QString> folderId;
    std::optional<QString> iconAsset;
    std::optional<QString> subject;
    QStringList tags;
    // Where a copy came from; part of the set's first row, so no later push has to win over it.
    QString origin = QStringLiteral("user");
};

// updateSet's fields: a given value is set, none is cleared. An empty folderId moves the set
// to the library's root.
struct SetChanges {
    std::optional<std::uint32_t> color;
    std::optional<QString> context;
    std::optional<QString> emoji;
    std::optional<QString> folderId;
    std::optional<QString> iconAsset;
    std::optional<bool> isShared;
    std::optional<QString> name;
    std::optional<QString> originSharedId;
    std::optional<QString> sharedMode;
    std::optional<QString> subject;
    std::optional<QStringList> tags;
    // Removes the icon asset or the subject (a given value of the same field wins).
    bool clearIconAsset = false;
    bool clearSubject = false;

    // Sets the given fields except folderId: a move also changes the folders' set lists,
    // which is the caller's business.
    void applyTo(FlashSet& set) const;
};

// A card as the composer and the importers hand it over.
struct CardRecord {
    QString question;
    QString answer;
    QList<CardAttachment> attachments;
    QStringList options;
    std::optional<FlashTable> table;
};

// One card's rating: its status, and its schedule when the rating sets one.
struct CardRating {
    QString cardId;
    CardStatus status = CardStatus::neutral;
    std::optional<Timestamp> nextReviewDate;
    std::int64_t reviewInterval = 0; // kept with nextReviewDate only
};

// The library's own first folder: the one a new library starts with, and the one made when a
// document needs a folder and the library has none.
inline QString defaultFolderName()
{
    return QStringLiteral("My Library");
}
inline QString defaultFolderSubtitle()
{
    return QStringLiteral("Personal collections");
}

struct NewFolderFields {
    std::optional<QString> name; // "Folder <count + 1>" when none
    std::optional<std::uint32_t> color;
    std::optional<QString> icon;
};

struct FolderChanges {
    std::optional<QString> name;
    std::optional<QString> subtitle;
    std::optional<std::uint32_t> color;
    std::optional<QString> icon;
    bool clearIcon = false; // a given icon wins

    void applyTo(FlashFolder& folder) const;
};

} // namespace tavora
