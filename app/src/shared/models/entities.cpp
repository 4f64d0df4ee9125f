#include "src/shared/models/entities.h"

#include "src/shared/models/assign_if_given.h"
#include "src/shared/models/entity_json.h"

namespace tavora {

using namespace entity_json;

// ---- StoredFile

Json StoredFile::toJson() const
{
    Json out = Json::object();
    auto& fields = fieldsOf(out, 10);
    fields.emplace_back("id", tavora::toJson(id));
    fields.emplace_back("name", tavora::toJson(name));
    fields.emplace_back("path", tavora::toJson(path));
    const QLatin1String typeName = attachmentTypeName(type);
    fields.emplace_back("type", std::string(typeName.data(), std::size_t(typeName.size())));
    if (sizeBytes)
        fields.emplace_back("sizeBytes", *sizeBytes);
    if (storageKey)
        fields.emplace_back("storageKey", tavora::toJson(*storageKey));
    if (mimeType)
        fields.emplace_back("mimeType", tavora::toJson(*mimeType));
    if (checksum)
        fields.emplace_back("checksum", tavora::toJson(*checksum));
    fields.emplace_back("isUploaded", isUploaded);
    if (lastFetchedAt)
        fields.emplace_back("lastFetchedAt", timeJson(*lastFetchedAt));
    return out;
}

StoredFile StoredFile::fromJson(const Json& obj)
{
    requireObject(obj, "a stored file");
    auto id = optString(obj, "id");
    StoredFile file{
        .id = id ? std::move(*id) : newUuidV4(),
        .name = readString(obj, "name", QStringLiteral("file")),
        .path = readString(obj, "path"),
    };
    if (const auto name = optString(obj, "type"))
        file.type = attachmentTypeFromName(*name).value_or(AttachmentType::document);
    file.sizeBytes = optInt(obj, "sizeBytes");
    file.storageKey = optString(obj, "storageKey");
    file.mimeType = optString(obj, "mimeType");
    file.checksum = optString(obj, "checksum");
    file.isUploaded = readBool(obj, "isUploaded");
    file.lastFetchedAt = optTimeLenient(obj, "lastFetchedAt");
    return file;
}

// ---- FlashFolder

Json FlashFolder::toJson() const
{
    Json out = Json::object();
    auto& fields = fieldsOf(out, 12);
    fields.emplace_back("id", tavora::toJson(id));
    fields.emplace_back("name", tavora::toJson(name));
    fields.emplace_back("subtitle", tavora::toJson(subtitle));
    fields.emplace_back("color", color);
    fields.emplace_back("icon", textOrNull(icon));
    // Older clients kept the icon here; readers still fall back to it.
    fields.emplace_back("iconFontFamily", Json());
    {
        Json list = Json::array();
        auto& items = list.get_ref<Json::array_t&>();
        items.reserve(std::size_t(setIds.size()));
        for (const QString& setId : setIds)
            items.push_back(tavora::toJson(setId));
        fields.emplace_back("setIds", std::move(list));
    }
    {
        Json list = Json::array();
        auto& items = list.get_ref<Json::array_t&>();
        items.reserve(std::size_t(files.size()));
        for (const StoredFile& file : files)
            items.push_back(file.toJson());
        fields.emplace_back("files", std::move(list));
    }
    fields.emplace_back("sortOrder", sortOrder);
    fields.emplace_back("parentId", textOrNull(parentId));
    if (updatedAt)
        fields.emplace_back("updatedAt", timeJson(*updatedAt));
    if (isCaptureInbox)
        fields.emplace_back("isCaptureInbox", true);
    return out;
}

FlashFolder FlashFolder::fromJson(const Json& obj)
{
    requireObject(obj, "a folder");
    auto id = optString(obj, "id");
    FlashFolder folder{
        .id = id ? std::move(*id) : newUuidV4(),
        .name = readString(obj, "name", QStringLiteral("Folder")),
        .subtitle = readString(obj, "subtitle"),
        .color = optColor(obj, "color").value_or(kDefaultLibraryColor),
    };
    // A present icon of another type means no icon, not an error; "iconFontFamily" only
    // stands in when "icon" is missing or null.
    if (const Json* icon = field(obj, "icon")) {
        if (icon->is_string())
            folder.icon = toQString(*icon);
    } else if (const Json* family = field(obj, "iconFontFamily"); family && family->is_string()) {
        folder.icon = toQString(*family);
    }
    const QStringList setIds = readStringList(obj, "setIds");
    folder.setIds.reserve(setIds.size());
    for (const QString& setId : setIds)
        folder.setIds.insert(setId);
    if (const Json* list = optArray(obj, "files")) {
        folder.files.reserve(qsizetype(list->size()));
        for (const Json& item : *list)
            folder.files.append(StoredFile::fromJson(item));
    }
    folder.sortOrder = readInt(obj, "sortOrder");
    folder.parentId = optString(obj, "parentId");
    folder.updatedAt = optTimeLenient(obj, "updatedAt");
    folder.isCaptureInbox = readBool(obj, "isCaptureInbox");
    return folder;
}

// ---- FlashMindmap

FlashMindmap FlashMindmap::copyWith(Changes changes) const
{
    FlashMindmap copy = *this;
    assignIfGiven(copy.content, std::move(changes.content));
    assignIfGiven(copy.folderId, std::move(changes.folderId));
    assignIfGiven(copy.title, std::move(changes.title));
    assignIfGiven(copy.updatedAt, changes.updatedAt);
    return copy;
}

Json FlashMindmap::toJson() const
{
    Json out = Json::object();
    auto& fields = fieldsOf(out, 6);
    fields.emplace_back("id", tavora::toJson(id));
    fields.emplace_back("folder_id", tavora::toJson(folderId));
    fields.emplace_back("title", tavora::toJson(title));
    if (content)
        fields.emplace_back("content", *content);
    fields.emplace_back("icon", textOrNull(icon));
    fields.emplace_back("updated_at", timeJson(updatedAt));
    return out;
}

FlashMindmap FlashMindmap::fromJson(const Json& row, const Timestamp& now)
{
    requireObject(row, "a mind-map record");
    auto id = optString(row, "id");
    if (!id)
        throw JsonTypeError("\"id\" is required");
    FlashMindmap map{
        .id = std::move(*id),
        .folderId = readString(row, "folder_id"),
        .title = readString(row, "title", QStringLiteral("Untitled")),
    };
    if (const Json* content = optObject(row, "content"))
        map.content = std::make_shared<const Json>(*content);
    map.icon = optString(row, "icon");
    map.updatedAt = optTimeLenient(row, "updated_at").value_or(now);
    return map;
}

bool FlashMindmap::operator==(const FlashMindmap& other) const
{
    const bool sameContent =
        content == other.content || (content && other.content && *content == *other.content);
    return sameContent && id == other.id && folderId == other.folderId && title == other.title &&
           icon == other.icon && updatedAt == other.updatedAt;
}

} // namespace tavora
