/*
 * Converts note entries between DocumentMeta values, the JSON of an index file and backend rows.
 * Reading an index entry is strict and throws without an id, while reading a row is lenient and
 * yields no entry instead. Both take the fallback for an unusable time from the caller. The rest
 * checks ids, sorts entries and writes the whole index as text.
 */
#include "document_meta.h"

#include <algorithm>

namespace tavora::notes {

namespace {

Json textOrNull(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

Timestamp timeOr(const std::optional<QString>& text, const Timestamp& fallback)
{
    // Absent and unparsable text end the same way, so a damaged time text does not cost the entry.
    if (!text)
        return fallback;
    const auto parsed = Timestamp::parse(*text);
    return parsed ? *parsed : fallback;
}

} // namespace

Json DocumentMeta::toJson() const
{
    Json json = Json::object();
    // The member toJson hides the free function of that name here, so these calls need the
    // namespace in front.
    json["id"] = tavora::toJson(id);
    json["name"] = tavora::toJson(name);
    json["updatedAt"] = tavora::toJson(updatedAt.toIsoText());
    json["folderId"] = textOrNull(folderId);
    json["nameManuallySet"] = nameManuallySet;
    json["preview"] = tavora::toJson(preview);
    json["icon"] = textOrNull(icon);
    return json;
}

DocumentMeta DocumentMeta::fromJson(const Json& json, const Timestamp& now)
{
    DocumentMeta meta;
    const auto id = optString(json, "id");
    if (!id)
        throw JsonTypeError("\"id\" is required");
    meta.id = *id;
    meta.name = optString(json, "name").value_or(QStringLiteral("Untitled"));
    meta.updatedAt = timeOr(optString(json, "updatedAt"), now);
    meta.folderId = optString(json, "folderId");
    meta.nameManuallySet = readBool(json, "nameManuallySet");
    meta.preview = readString(json, "preview");
    meta.icon = optString(json, "icon");
    return meta;
}

std::optional<DocumentMeta> DocumentMeta::fromRow(const Json& row, const Timestamp& now)
{
    const auto id = looseString(row, "id");
    if (!id)
        return std::nullopt;
    DocumentMeta meta;
    meta.id = *id;
    meta.name = looseString(row, "name").value_or(QStringLiteral("Untitled"));
    meta.updatedAt = timeOr(looseString(row, "updated_at"), now);
    meta.folderId = looseString(row, "folder_id");
    // A row that is not an object has no keys to find, so end() stands for "absent". Only a JSON
    // true sets the flag; the text "true" or the number 1 leaves it false.
    const auto manual = row.is_object() ? row.find("name_manually_set") : row.end();
    meta.nameManuallySet = manual != row.end() && manual->is_boolean() && manual->get<bool>();
    meta.preview = looseString(row, "preview").value_or(QString());
    meta.icon = looseString(row, "icon");
    return meta;
}

bool isStorableId(const QString& id)
{
    if (id.isEmpty() || id.size() > 128)
        return false;
    // QChar's own letter test would also accept letters beyond ASCII, such as "é".
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
               u == '-' || u == '_';
    });
}

QByteArray LibraryIndex::toText() const
{
    Json json = Json::object();
    Json list = Json::array();
    for (const DocumentMeta& meta : documents)
        list.push_back(meta.toJson());
    json["documents"] = std::move(list);
    json["current"] = textOrNull(current);
    return QByteArray::fromStdString(dumpJson(json));
}

void sortNewestFirst(QList<DocumentMeta>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DocumentMeta& a, const DocumentMeta& b) {
                         // Equal times compare false both ways, which std::stable_sort needs to
                         // keep their order.
                         return a.updatedAt.isAfter(b.updatedAt);
                     });
}

} // namespace tavora::notes
