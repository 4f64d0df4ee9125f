#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "src/core/ids.h"
#include "src/core/json.h"
#include "src/core/timestamp.h"
#include "src/shared/models/flash_entities.h"

// Folders, the files kept in them and the mind-map index records. Readers follow the rules
// of flash_entities.h: JsonTypeError on anything they cannot take, defaults for missing keys.

namespace tavora {

namespace library {
struct FolderNode; // the folder tile's view model, src/shared/models/folder_node.h
} // namespace library

// A file kept in a folder. Only ever read from the library file and written back.
struct StoredFile {
    QString id = newUuidV4();
    QString name;
    QString path;
    AttachmentType type = AttachmentType::document;
    std::optional<std::int64_t> sizeBytes;
    std::optional<QString> storageKey;
    std::optional<QString> mimeType;
    std::optional<QString> checksum; // SHA-256, lower-case hex
    bool isUploaded = false;
    std::optional<Timestamp> lastFetchedAt;

    Json toJson() const;
    // Stricter than CardAttachment::fromMap: "isUploaded" must be a boolean and "sizeBytes" an
    // integer.
    static StoredFile fromJson(const Json& obj);

    bool operator==(const StoredFile&) const = default;
};

struct FlashFolder {
    QString id = newUuidV4();
    QString name;
    QString subtitle;
    std::uint32_t color = kDefaultLibraryColor; // ARGB
    // None shows a plain folder symbol, "lib/assets/..." names an image asset, anything else
    // is an emoji shown as text.
    std::optional<QString> icon;
    OrderedSet<QString> setIds; // in the order the sets were added; may name deleted sets
    QList<StoredFile> files;
    std::int64_t sortOrder = 0;
    std::optional<QString> parentId; // none at the top level
    std::optional<Timestamp> updatedAt;
    bool isCaptureInbox = false;

    library::FolderNode toNode() const; // defined with the view model

    Json toJson() const;
    static FlashFolder fromJson(const Json& obj);

    bool operator==(const FlashFolder&) const = default;
};

// The library's index record of one mind map, in the snake_case form of the backend's rows.
// Immutable: changes make a new record with copyWith.
struct FlashMindmap {
    QString id = newUuidV4();
    QString folderId; // empty at the library's root
    QString title;
    // The map document; null in index entries listed without it. Shared between copies and
    // never changed in place, so copying a record stays cheap.
    std::shared_ptr<const Json> content;
    std::optional<QString> icon;
    Timestamp updatedAt; // there is no clock here: makers stamp it with their now

    // Given fields replace the record's (a null content keeps it); none can be cleared.
    struct Changes {
        std::shared_ptr<const Json> content;
        std::optional<QString> folderId;
        std::optional<QString> title;
        std::optional<Timestamp> updatedAt;
    };
    FlashMindmap copyWith(Changes changes) const;

    Json toJson() const;
    // `now` stands in for a missing or unreadable "updated_at".
    static FlashMindmap fromJson(const Json& row, const Timestamp& now);

    // Compares the content by value.
    bool operator==(const FlashMindmap& other) const;
};

namespace entities {

// The folders view's tile of one folder; unrelated to the library's tile, library::FolderNode.
struct FolderNode {
    QString name;
    QString subtitle;
    int setCount = 0;
    int mindmapCount = 0;
    int noteCount = 0;
    std::uint32_t color = kDefaultLibraryColor;
    std::optional<QString> icon;

    bool operator==(const FolderNode&) const = default;
};

} // namespace entities

} // namespace tavora
