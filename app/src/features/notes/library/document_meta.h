#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "src/core/json.h"
#include "src/core/timestamp.h"

namespace tavora::notes {

// One entry of a library folder's index file.
struct DocumentMeta {
    QString id;
    QString name = QStringLiteral("Untitled");
    Timestamp updatedAt;
    std::optional<QString> folderId;
    bool nameManuallySet = false;
    QString preview;
    std::optional<QString> icon;

    // All seven keys in their stored order; null values as JSON null.
    Json toJson() const;
    // Missing keys take their defaults (`now` for a missing or unreadable time); a value of
    // the wrong type, or a missing id, throws JsonTypeError.
    static DocumentMeta fromJson(const Json& json, const Timestamp& now);
    // An entry from a `notes_documents` row; none when the row has no usable id.
    static std::optional<DocumentMeta> fromRow(const Json& row, const Timestamp& now);

    bool operator==(const DocumentMeta& other) const = default;
};

// One of the user's notes in the backend, as the global index lists it.
struct NoteRef {
    QString id;
    QString name;
    std::optional<QString> folderId;
    std::optional<QString> icon;

    bool operator==(const NoteRef& other) const = default;
};

// Document and folder ids become file and directory names. Accepted: the shapes the App
// makes ("doc-..." ids, folder ids, UUIDs): 1 to 128 ASCII letters, digits, "-" and "_".
// Anything that could name another place ("..", "/etc", "a/b", "") is refused.
bool isStorableId(const QString& id);

// The index file's content.
struct LibraryIndex {
    QList<DocumentMeta> documents;
    std::optional<QString> current;

    QByteArray toText() const; // compact JSON
};

// Newest first; equal times keep their order.
void sortNewestFirst(QList<DocumentMeta>& entries);

} // namespace tavora::notes
