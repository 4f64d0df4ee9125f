/*
 * Turns the library's records into the text of its file and back. Writing rests on one JSON
 * builder, which also supplies the outline that the parallel encoder fills with the long lists.
 * Reading first tries a quick reader that builds no tree, and parses the whole document when that
 * one throws. Both ways end in the same ownership check, which decides between loaded records and
 * another user's stale file. No state is kept between calls.
 */
#include "src/shared/data/repository/library_document.h"

#include <exception>

#include "src/shared/data/repository/library_file_reader.h"
#include "src/shared/data/repository/library_file_writer.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/data/storage/flash_storage_io.h"

namespace tavora {

Json LibraryDocument::toJson(const std::optional<QString>& userId, const LibraryRecords& records)
{
    auto idArray = [](const OrderedSet<QString>& ids) {
        Json array = Json::array();
        for (const QString& id : ids)
            array.push_back(tavora::toJson(id));
        return array;
    };

    Json document = Json::object();
    if (userId)
        document["userId"] = tavora::toJson(*userId);
    Json folders = Json::array();
    for (const FlashFolder& folder : records.folders)
        folders.push_back(folder.toJson());
    document["folders"] = std::move(folders);
    Json sets = Json::array();
    for (const FlashSet& set : records.sets)
        sets.push_back(set.toJson());
    document["sets"] = std::move(sets);
    // An empty queue leaves no member behind, while "folders" and "sets" are written even as empty
    // lists.
    if (!records.pendingCardDeletes.isEmpty())
        document["pendingCardDeletes"] = idArray(records.pendingCardDeletes);
    if (!records.pendingDeckDeletes.isEmpty())
        document["pendingDeckDeletes"] = idArray(records.pendingDeckDeletes);
    if (!records.pendingFolderDeletes.isEmpty())
        document["pendingFolderDeletes"] = idArray(records.pendingFolderDeletes);
    if (!records.pendingFlagChanges.isEmpty()) {
        Json flags = Json::object();
        for (const auto& [cardId, flag] : records.pendingFlagChanges)
            flags[cardId.toStdString()] = flag;
        document["pendingFlagChanges"] = std::move(flags);
    }
    if (!records.syncedDeckIds.isEmpty())
        document["syncedDeckIds"] = idArray(records.syncedDeckIds);
    return document;
}

FileContent LibraryDocument::encode(const std::optional<QString>& userId,
                                    const LibraryRecords& records, bool inParallel)
{
    // The small members come from the one document builder, so key order and presence
    // rules live in one place; only the folder and set lists are encoded apart.
    LibraryRecords queues;
    // Folders and sets stay empty in this copy, so the outline is cheap to build and still holds
    // both keys in their places. A queue that toJson learns to write has to be copied here too, or
    // encode would drop it.
    queues.pendingCardDeletes = records.pendingCardDeletes;
    queues.pendingDeckDeletes = records.pendingDeckDeletes;
    queues.pendingFolderDeletes = records.pendingFolderDeletes;
    queues.pendingFlagChanges = records.pendingFlagChanges;
    queues.syncedDeckIds = records.syncedDeckIds;
    const Json outline = toJson(userId, queues);

    std::vector<std::pair<std::string, JsonPieces>> members;
    // Walking the outline keeps its member order; the encoded lists take the place of the two
    // empty ones as their keys come up.
    for (const auto& [key, value] : outline.items()) {
        if (key == "folders")
            members.emplace_back(
                key, encodeArrayInParallel(records.folders, writeFolderText, inParallel));
        else if (key == "sets")
            members.emplace_back(key,
                                 encodeArrayInParallel(records.sets, writeSetText, inParallel));
        else
            members.emplace_back(key, JsonPieces{dumpJson(value)});
    }
    return jsonObjectContent(std::move(members));
}

LibraryRecords LibraryDocument::fromJson(const Json& document)
{
    // Folders are finished before the sets begin, wherever the two stand in the document. A
    // repeated folder id replaces the earlier folder together with its setIds, which would lose
    // sets that had already joined it.
    OrderedMap<QString, FlashFolder> folders;
    if (const Json* list = optArray(document, "folders")) {
        for (const Json& item : *list) {
            if (!item.is_object())
                throw JsonTypeError("\"folders\" must hold objects");
            FlashFolder folder = FlashFolder::fromJson(item);
            const QString id = folder.id;
            folders.insert(id, std::move(folder));
        }
    }
    OrderedMap<QString, FlashSet> sets;
    if (const Json* list = optArray(document, "sets")) {
        for (const Json& item : *list) {
            FlashSet set = FlashSet::fromJson(item);
            const QString id = set.id;
            const std::optional<QString> folderId = set.folderId;
            sets.insert(id, std::move(set));
            // The set's own folderId puts it into that folder's list even when the file's setIds
            // lacked it, and an unknown folder is passed over. If s1 comes twice, first in f and
            // then in g, the map keeps the last record but both folders list s1.
            if (folderId)
                if (FlashFolder* folder = folders.find(*folderId))
                    folder->setIds.insert(id);
        }
    }

    LibraryRecords records;
    records.folders = folders.values();
    records.sets = sets.values();
    // The ordered set drops repeats: a, b, a becomes a, b.
    auto idSet = [&document](std::string_view key) {
        OrderedSet<QString> ids;
        for (const QString& id : readStringList(document, key))
            ids.insert(id);
        return ids;
    };
    records.pendingCardDeletes = idSet("pendingCardDeletes");
    records.pendingDeckDeletes = idSet("pendingDeckDeletes");
    records.pendingFolderDeletes = idSet("pendingFolderDeletes");
    records.syncedDeckIds = idSet("syncedDeckIds");
    if (const Json* flags = optObject(document, "pendingFlagChanges")) {
        for (const auto& [cardId, flag] : flags->items()) {
            if (!flag.is_boolean())
                throw JsonTypeError("\"pendingFlagChanges\" values must be true or false");
            records.pendingFlagChanges.insert(QString::fromStdString(cardId), flag.get<bool>());
        }
    }
    return records;
}

namespace {

// What a read that gave no bytes comes to; none when there are bytes to read.
std::optional<LibraryDocument::Loaded> withoutBytes(const FlashReadResult& read)
{
    // The kind starts as missing, so a read that neither failed nor gave bytes is reported as
    // missing.
    LibraryDocument::Loaded loaded;
    if (read.isFailed()) {
        loaded.kind = LibraryDocument::Loaded::Kind::failed;
        loaded.error = read.error;
    }
    if (read.isRead())
        return std::nullopt;
    return loaded;
}

} // namespace

LibraryDocument::Loaded LibraryDocument::parse(const FlashReadResult& read,
                                               const std::optional<QString>& currentUser)
{
    if (auto unread = withoutBytes(read))
        return std::move(*unread);
    Loaded loaded;
    // Corrupt is the starting answer: an early return keeps it, and withUser replaces it once the
    // records have been read.
    loaded.kind = Loaded::Kind::corrupt;
    if (!read.isUtf8) {
        loaded.error = QStringLiteral("the file is not UTF-8 text");
        return loaded;
    }
    std::optional<QString> stored;
    // The quick reader reports how far it has got, and the read may give up the bytes before that
    // point. A second attempt from the front is then impossible, which is why the handler asks
    // isReleased before it picks its source.
    try {
        // Without a tree: files as the App writes them, and most older ones.
        LibraryFileContent content = readLibraryText(
            std::string_view(read.bytes.constData(), std::size_t(read.bytes.size())),
            [&read](std::size_t done) { read.release(qsizetype(done)); });
        stored = std::move(content.userId);
        loaded.records = std::move(content.records);
    } catch (const std::exception&) {
        // Broken or unusual: the parsed document's reader has the last word, on the whole file
        // again if the quick reader handed some of it back.
        if (read.isReleased())
            return parseTree(readFlashFile(read.path), currentUser);
        // The bytes are still whole here, so the same read serves a second time.
        return parseTree(read, currentUser);
    }
    return withUser(std::move(loaded), stored, currentUser);
}

LibraryDocument::Loaded LibraryDocument::parseTree(const FlashReadResult& read,
                                                   const std::optional<QString>& currentUser)
{
    // Checked again because parse may hand over a fresh read of the file, and that one can fail or
    // find no file.
    if (auto unread = withoutBytes(read))
        return std::move(*unread);
    Loaded loaded;
    loaded.kind = Loaded::Kind::corrupt;
    std::optional<QString> stored;
    try {
        const Json document = parseJson(read.bytes);
        if (!document.is_object())
            throw JsonTypeError("the document is not a JSON object");
        stored = optString(document, "userId");
        // Another user's records are not even looked at, so {"sets":5,"userId":"other"} is stale
        // and not corrupt when "me" is signed in.
        if (!(currentUser && stored && *stored != *currentUser))
            loaded.records = fromJson(document);
    } catch (const std::exception& error) {
        loaded.error = QString::fromUtf8(error.what());
        return loaded;
    }
    return withUser(std::move(loaded), stored, currentUser);
}

LibraryDocument::Loaded LibraryDocument::withUser(Loaded loaded,
                                                  const std::optional<QString>& stored,
                                                  const std::optional<QString>& currentUser)
{
    // A file written signed out holds work of whoever signs in next; it is kept for them.
    if (currentUser && stored && *stored != *currentUser) {
        loaded.kind = Loaded::Kind::stale;
        loaded.storedUserId = stored;
        // The quick reader may have filled the records before the owner was compared; emptying
        // them keeps another user's data out of a stale result.
        loaded.records = {};
        return loaded;
    }
    loaded.kind = Loaded::Kind::loaded;
    return loaded;
}

std::function<LibraryDocument::Loaded(const FlashReadResult&)>
LibraryDocument::parser(std::optional<QString> currentUser)
{
    // The user id is captured by value, so the function can run later on another thread without
    // relying on the caller's copy.
    return [currentUser](const FlashReadResult& read) { return parse(read, currentUser); };
}

} // namespace tavora
