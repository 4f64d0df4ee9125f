/*
 * Reads the library's JSON text in one forward pass, filling the records directly instead of
 * building a tree of the whole document first. Each kind of object has a loop that looks its keys
 * up in a Members table and switches on the index it gets back, and unknown members are skipped.
 * Sets are tied to their folders only after the whole document is read, as the two may come in
 * either order. Anything the reader won't interpret, such as a repeated known member or a missing
 * id, ends the read with an exception, so a caller gets complete content or none.
 */
#include "src/shared/data/repository/library_file_reader.h"

#include <QByteArrayView>
#include <QUtf8StringView>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "src/core/json.h"
#include "src/core/json_cursor.h"
#include "src/core/text.h"
#include "src/core/timestamp.h"

namespace tavora {

namespace {

// Being marked as never returning, it can end a function that has to return a value, as in
// optColor. The exception unwinds document(), so the partly filled content goes with it.
[[noreturn]] void giveUp()
{
    throw JsonTypeError("the library file is not in its usual form");
}

// The members of one kind of object, in the order the writer puts them, so that a file as
// written finds each key at the first comparison.
template <std::size_t N>
class Members {
public:
    explicit constexpr Members(std::array<std::string_view, N> names) : m_names(names) {}

    // The member's index, or -1 for a member nobody reads. Refuses a member seen before in
    // the same object (the tree reader's rule for those is "the last one counts").
    int find(std::string_view key, std::uint32_t& seen) const
    {
        // The search starts behind the last match and wraps around. In a folder, after "name" at 1
        // it starts at 2; if "subtitle" is absent and "color" comes next, it compares 2, then 3,
        // and the next search starts at 4.
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t at = (m_next + i) % N;
            if (m_names[at] == key) {
                // One bit per member in a 32-bit mask, so a table can't have more than 32 names.
                // The caller starts `seen` at 0 for each object; unknown keys leave no bit and may
                // repeat.
                const std::uint32_t bit = 1u << at;
                if (seen & bit)
                    giveUp();
                seen |= bit;
                m_next = at + 1;
                return int(at);
            }
        }
        return -1;
    }

private:
    std::array<std::string_view, N> m_names;
    // Only a hint where to start, kept from one object to the next. It may equal N after the last
    // name, and the remainder in find brings it back to 0. It never changes which index is found,
    // only how many comparisons that takes.
    mutable std::size_t m_next = 0;
};

// The values are positions in m_documentMembers, so both must keep the same order: "sets" is at 2
// there and kSets is 2 here. The other member enums are tied to their tables in the same way. A
// name added in one place only would send the values behind it to the wrong case.
enum DocumentMember {
    kUserId,
    kFolders,
    kSets,
    kPendingCardDeletes,
    kPendingDeckDeletes,
    kPendingFolderDeletes,
    kPendingFlagChanges,
    kSyncedDeckIds,
};

enum FolderMember {
    kFolderId,
    kFolderName,
    kFolderSubtitle,
    kFolderColor,
    kFolderIcon,
    kFolderIconFontFamily,
    kFolderSetIds,
    kFolderFiles,
    kFolderSortOrder,
    kFolderParentId,
    kFolderUpdatedAt,
    kFolderIsCaptureInbox,
};

// Positions in m_setMembers, where "cards" is at 8, as kSetCards is here.
enum SetMember {
    kSetId,
    kSetName,
    kSetContext,
    kSetColor,
    kSetEmoji,
    kSetIconAsset,
    kSetFolderId,
    kSetAverageGoodMs,
    kSetCards,
    kSetIsShared,
    kSetSharedMode,
    kSetSharedBy,
    kSetSharedAt,
    kSetOriginSharedId,
    kSetIsPublic,
    kSetSortOrder,
    kSetUpdatedAt,
    kSetTags,
    kSetSubject,
    kSetOrigin,
    kSetLang,
    kSetShowInLanguageApp,
};

enum CardMember {
    kCardId,
    kCardQuestion,
    kCardAnswer,
    kCardStatus,
    kCardAttachments,
    kCardOptions,
    kCardTable,
    kCardNextReviewDate,
    kCardReviewInterval,
    kCardUpdatedAt,
    kCardIsFlagged,
    kCardAiVerdict,
    kCardAiVerdictNote,
    kCardSavedHints,
    kCardMnemonicImageUrl,
};

// Positions in m_attachmentMembers; a new member needs its name there, a larger count in the
// table's type and a case in attachment().
enum AttachmentMember {
    kAttachmentPath,
    kAttachmentType,
    kAttachmentLabel,
    kAttachmentSide,
    kAttachmentStorageKey,
    kAttachmentMimeType,
    kAttachmentByteSize,
    kAttachmentChecksum,
    kAttachmentIsUploaded,
    kAttachmentLastFetchedAt,
    kAttachmentBlurHash,
    kAttachmentDurationMs,
};

// A set as read, and the folder it names (sets join their folders once all are read).
struct SetEntry {
    QString id;
    std::optional<QString> folderId;
};

// Holds the cursor and the state that lasts through one document. Each reading method expects the
// cursor at the start of its value and consumes exactly that value, null included, or the loop
// that called it would go on from the wrong place. The text is only viewed and `done` only
// referred to, so both must outlive the reader.
class Reader {
public:
    Reader(std::string_view text, const std::function<void(std::size_t)>& done)
        : m_in(text), m_done(done)
    {
    }

    LibraryFileContent document();

private:
    using Type = JsonCursor::Type;

    // Consumes a null ahead; a missing member and null read alike.
    bool null()
    {
        if (m_in.peek() != Type::null)
            return false;
        m_in.null();
        return true;
    }

    QString text()
    {
        const std::string_view bytes = m_in.string();
        return fromValidUtf8(bytes);
    }

    // Keeps null apart from an empty text: the first gives no value, the second an empty QString.
    std::optional<QString> optText()
    {
        if (null())
            return std::nullopt;
        return text();
    }

    // Null reads as false, the same as leaving the member out where false is the default.
    bool flag() { return null() ? false : m_in.boolean(); }

    std::int64_t integer(std::int64_t fallback = 0) { return optInteger().value_or(fallback); }

    // Whole numbers within the signed 64-bit range only. A real number or one of the unsigned kind
    // ends the read rather than being rounded or wrapped.
    std::optional<std::int64_t> optInteger()
    {
        if (null())
            return std::nullopt;
        const JsonNumber number = m_in.number();
        if (number.kind != JsonNumber::Kind::integer)
            giveUp();
        return number.integer;
    }

    // Only the low 32 bits count; larger values, and negative ones from other clients, wrap.
    std::optional<std::uint32_t> optColor()
    {
        if (null())
            return std::nullopt;
        // As examples, 4294967297 is 2^32 + 1 and gives 1, while -1 gives 0xFFFFFFFF. A real
        // number leaves the switch and ends the read.
        const JsonNumber number = m_in.number();
        switch (number.kind) {
        case JsonNumber::Kind::integer:
            return std::uint32_t(std::uint64_t(number.integer) & 0xFFFFFFFFu);
        case JsonNumber::Kind::unsignedInteger:
            return std::uint32_t(number.unsignedInteger & 0xFFFFFFFFu);
        case JsonNumber::Kind::real:
            break;
        }
        giveUp();
    }

    std::optional<double> optReal()
    {
        if (null())
            return std::nullopt;
        // Takes all three kinds, so 1500 and 1500.5 both work. Integers beyond 2^53 may lose their
        // last digits in the conversion.
        const JsonNumber number = m_in.number();
        switch (number.kind) {
        case JsonNumber::Kind::integer:
            return double(number.integer);
        case JsonNumber::Kind::unsignedInteger:
            return double(number.unsignedInteger);
        case JsonNumber::Kind::real:
            break;
        }
        return number.real;
    }

    // Text that is no time gives none.
    std::optional<Timestamp> lenientTime()
    {
        if (null())
            return std::nullopt;
        // Meant for stamps the library can do without, updatedAt and lastFetchedAt: a bad one
        // costs only itself, not the whole read.
        return Timestamp::parse(m_in.string(), m_zone);
    }

    // Text that is no time is an error.
    std::optional<Timestamp> strictTime()
    {
        if (null())
            return std::nullopt;
        auto time = Timestamp::parse(m_in.string(), m_zone);
        if (!time)
            giveUp();
        return time;
    }

    // Null counts as an empty array. The items get no such leniency: they go straight to text(),
    // which asks the cursor for a string.
    template <typename Add>
    void texts(Add add)
    {
        if (null())
            return;
        m_in.enterArray();
        while (m_in.nextItem())
            add(text());
    }

    QStringList textList()
    {
        QStringList list;
        texts([&list](QString text) { list.append(std::move(text)); });
        return list;
    }

    OrderedSet<QString> textSet()
    {
        OrderedSet<QString> set;
        texts([&set](const QString& text) { set.insert(text); });
        return set;
    }

    // The value ahead as a tree, for the rare parts the tree readers know best.
    Json tree()
    {
        // Skipping moves the cursor past the value and yields its raw bytes, which are then parsed
        // on their own. Those bytes are gone through twice, which is why only stored files and
        // tables are read this way.
        const std::string_view raw = m_in.skip();
        return parseJson(QByteArrayView(raw.data(), qsizetype(raw.size())));
    }

    FlashFolder folder();
    void set(OrderedMap<QString, FlashSet>& sets, std::vector<SetEntry>& entries);
    void card(FlashCard& card);
    void attachment(CardAttachment& attachment);

    // Tells `m_done` in steps of a megabyte.
    void progress()
    {
        // A step is 1,048,576 bytes, counted from the last report. As document() asks only after
        // each set, a set of three megabytes gives one report, not three. An empty `m_done` is
        // never called, and nothing is reported at the end of the text.
        constexpr std::size_t kStep = std::size_t(1) << 20;
        if (m_done && m_in.offset() - m_reported >= kStep) {
            m_reported = m_in.offset();
            m_done(m_reported);
        }
    }

    JsonCursor m_in;
    const std::function<void(std::size_t)>& m_done;
    std::size_t m_reported = 0;
    LocalZoneCache m_zone;
    // Working room for the cards of the set being read. Clearing a vector keeps its capacity, so
    // later sets seldom need to allocate for it.
    std::vector<FlashCard> m_cards;
    // The number in the type has to match the names given. With too few names it still compiles,
    // but the rest become empty names that an empty key would match.
    Members<8> m_documentMembers{{"userId", "folders", "sets", "pendingCardDeletes",
                                  "pendingDeckDeletes", "pendingFolderDeletes",
                                  "pendingFlagChanges", "syncedDeckIds"}};
    Members<12> m_folderMembers{{"id", "name", "subtitle", "color", "icon", "iconFontFamily",
                                 "setIds", "files", "sortOrder", "parentId", "updatedAt",
                                 "isCaptureInbox"}};
    Members<22> m_setMembers{{"id",         "name",
                              "context",    "color",
                              "emoji",      "iconAsset",
                              "folderId",   "averageGoodMs",
                              "cards",      "isShared",
                              "sharedMode", "sharedBy",
                              "sharedAt",   "originSharedId",
                              "isPublic",   "sortOrder",
                              "updatedAt",  "tags",
                              "subject",    "origin",
                              "lang",       "showInLanguageApp"}};
    Members<15> m_cardMembers{{"id", "question", "answer", "status", "attachments", "options",
                               "table", "nextReviewDate", "reviewInterval", "updatedAt",
                               "isFlagged", "aiVerdict", "aiVerdictNote", "savedHints",
                               "mnemonicImageUrl"}};
    Members<12> m_attachmentMembers{{"path", "type", "label", "side", "storageKey", "mimeType",
                                     "byteSize", "checksum", "isUploaded", "lastFetchedAt",
                                     "blurHash", "durationMs"}};
};

// Members may come in any order. Folders and sets are gathered in maps by id, which lets the join
// below find a folder directly, and become lists only at the end.
LibraryFileContent Reader::document()
{
    LibraryFileContent content;
    LibraryRecords& records = content.records;
    OrderedMap<QString, FlashFolder> folders;
    OrderedMap<QString, FlashSet> sets;
    std::vector<SetEntry> setEntries;

    std::uint32_t seen = 0;
    std::string_view key;
    m_in.enterObject();
    while (m_in.nextKey(key)) {
        switch (m_documentMembers.find(key, seen)) {
        case kUserId:
            content.userId = optText();
            break;
        case kFolders:
            if (null())
                break;
            m_in.enterArray();
            while (m_in.nextItem()) {
                FlashFolder folder = this->folder();
                // The id is copied first, because the folder holding it is moved away in the same
                // call.
                const QString id = folder.id;
                folders.insert(id, std::move(folder));
            }
            break;
        case kSets:
            if (null())
                break;
            m_in.enterArray();
            while (m_in.nextItem()) {
                set(sets, setEntries);
                progress();
            }
            break;
        case kPendingCardDeletes:
            records.pendingCardDeletes = textSet();
            break;
        case kPendingDeckDeletes:
            records.pendingDeckDeletes = textSet();
            break;
        case kPendingFolderDeletes:
            records.pendingFolderDeletes = textSet();
            break;
        case kSyncedDeckIds:
            records.syncedDeckIds = textSet();
            break;
        case kPendingFlagChanges:
            if (null())
                break;
            m_in.enterObject();
            while (m_in.nextKey(key)) {
                // The keys here are card ids, so they go through no Members table and a repeated
                // one isn't refused. The key is only a view, so it is turned into a QString before
                // the cursor moves on to the flag. Reusing `key` is fine, as the outer loop has
                // already looked its own up.
                const QString cardId = QString::fromUtf8(key.data(), qsizetype(key.size()));
                records.pendingFlagChanges.insert(cardId, m_in.boolean());
            }
            break;
        default:
            m_in.skip();
        }
    }
    m_in.finish();

    // A set that names a folder is listed by it even if the folder's own "setIds" left it out. An
    // unknown folder id is passed over, and the set keeps it.
    for (const SetEntry& entry : setEntries) {
        if (entry.folderId)
            if (FlashFolder* folder = folders.find(*entry.folderId))
                folder->setIds.insert(entry.id);
    }
    records.folders = folders.values();
    records.sets = sets.values();
    return content;
}

FlashFolder Reader::folder()
{
    FlashFolder folder;
    bool hasId = false;
    // Stays when the name is missing or null; an empty name in the file replaces it.
    folder.name = QStringLiteral("Folder");
    // "icon" of another type means no icon; "iconFontFamily" stands in only for a missing one.
    std::optional<QString> icon;
    // Needed beside `icon`, which is empty both for a missing icon and for one of another type.
    bool iconGiven = false;
    std::optional<QString> oldIcon;
    std::uint32_t seen = 0;
    std::string_view key;
    m_in.enterObject();
    while (m_in.nextKey(key)) {
        switch (m_folderMembers.find(key, seen)) {
        case kFolderId:
            // A null id leaves hasId unset and so ends like a missing one.
            if (auto id = optText()) {
                folder.id = std::move(*id);
                hasId = true;
            }
            break;
        case kFolderName:
            if (auto name = optText())
                folder.name = std::move(*name);
            break;
        case kFolderSubtitle:
            folder.subtitle = optText().value_or(QString());
            break;
        case kFolderColor:
            folder.color = optColor().value_or(kDefaultLibraryColor);
            break;
        case kFolderIcon:
            if (null())
                break;
            iconGiven = true;
            if (m_in.peek() == Type::string)
                icon = text();
            else
                m_in.skip();
            break;
        case kFolderIconFontFamily:
            if (null())
                break;
            if (m_in.peek() == Type::string)
                oldIcon = text();
            else
                m_in.skip();
            break;
        case kFolderSetIds:
            folder.setIds = textSet();
            break;
        case kFolderFiles:
            if (null())
                break;
            m_in.enterArray();
            // Each file is read as a small tree of its own, so its members are left to StoredFile.
            while (m_in.nextItem())
                folder.files.append(StoredFile::fromJson(tree()));
            break;
        case kFolderSortOrder:
            folder.sortOrder = integer();
            break;
        case kFolderParentId:
            folder.parentId = optText();
            break;
        case kFolderUpdatedAt:
            folder.updatedAt = lenientTime();
            break;
        case kFolderIsCaptureInbox:
            folder.isCaptureInbox = flag();
            break;
        default:
            m_in.skip();
        }
    }
    // With "iconFontFamily" given as text, an "icon" of 5 gives no icon, while a null or missing
    // "icon" gives that text.
    folder.icon = iconGiven ? icon : oldIcon;
    if (!hasId)
        giveUp(); // a new id each time: rare enough to leave to the tree reader
    return folder;
}

// Adds the set to `sets` and notes its folder in `entries` for the join in document(). The folder
// itself may not have been read yet, so it can't be looked up here.
void Reader::set(OrderedMap<QString, FlashSet>& sets, std::vector<SetEntry>& entries)
{
    FlashSet set;
    bool hasId = false;
    set.name = QStringLiteral("Set");
    std::uint32_t seen = 0;
    std::string_view key;
    m_in.enterObject();
    while (m_in.nextKey(key)) {
        switch (m_setMembers.find(key, seen)) {
        case kSetId:
            if (auto id = optText()) {
                set.id = std::move(*id);
                hasId = true;
            }
            break;
        case kSetName:
            if (auto name = optText())
                set.name = std::move(*name);
            break;
        case kSetContext:
            set.context = optText().value_or(QString());
            break;
        case kSetColor:
            set.color = optColor().value_or(kDefaultLibraryColor);
            break;
        case kSetEmoji:
            // Null leaves the default of FlashSet in place, as it does for the name and "origin".
            // For the context it gives an empty text and for the color kDefaultLibraryColor.
            if (auto emoji = optText())
                set.emoji = std::move(*emoji);
            break;
        case kSetIconAsset:
            set.iconAsset = optText();
            break;
        case kSetFolderId:
            set.folderId = optText();
            break;
        case kSetAverageGoodMs:
            set.averageGoodMs = optReal();
            break;
        case kSetCards:
            if (null())
                break;
            // Read into a list whose room lasts from set to set, then moved over once: a
            // card is large, and a growing list would copy each one several times.
            m_in.enterArray();
            m_cards.clear();
            // The reference from emplace_back is valid only until the list grows again. That holds
            // because card() reads a single card and never touches m_cards.
            while (m_in.nextItem())
                card(m_cards.emplace_back());
            set.cards.reserve(qsizetype(m_cards.size()));
            for (FlashCard& read : m_cards)
                set.cards.append(std::move(read));
            break;
        case kSetIsShared:
            set.isShared = flag();
            break;
        case kSetSharedMode:
            set.sharedMode = optText();
            break;
        case kSetSharedBy:
            set.sharedBy = optText();
            break;
        case kSetSharedAt:
            // Text that is no time ends the read here, while a bad "updatedAt" below is just left
            // out.
            set.sharedAt = strictTime();
            break;
        case kSetOriginSharedId:
            set.originSharedId = optText();
            break;
        case kSetIsPublic:
            set.isPublic = flag();
            break;
        case kSetSortOrder:
            set.sortOrder = integer();
            break;
        case kSetUpdatedAt:
            set.updatedAt = lenientTime();
            break;
        case kSetTags:
            set.tags = textList();
            break;
        case kSetSubject:
            set.subject = optText();
            break;
        case kSetOrigin:
            if (auto origin = optText())
                set.origin = std::move(*origin);
            break;
        case kSetLang:
            set.lang = optText();
            break;
        case kSetShowInLanguageApp:
            set.showInLanguageApp = flag();
            break;
        default:
            m_in.skip();
        }
    }
    if (!hasId)
        giveUp(); // a new id each time: rare enough to leave to the tree reader
    // Has to come before the move below, which takes the id and folder id out of `set`.
    entries.push_back({set.id, set.folderId});
    const QString id = set.id;
    sets.insert(id, std::move(set));
}

// Fills a card that already stands in the caller's list, so nothing is moved on return. If it
// throws, the half-read card goes with the rest of the read.
void Reader::card(FlashCard& card)
{
    bool hasId = false;
    std::uint32_t seen = 0;
    std::string_view key;
    m_in.enterObject();
    while (m_in.nextKey(key)) {
        switch (m_cardMembers.find(key, seen)) {
        case kCardId:
            // Read without a null check, unlike the ids of folders and sets, so the cursor is
            // asked for a string whatever stands here.
            card.id = text();
            hasId = true;
            break;
        case kCardQuestion:
            card.question = optText().value_or(QString());
            break;
        case kCardAnswer:
            card.answer = optText().value_or(QString());
            break;
        case kCardStatus:
            // A status name nobody knows becomes neutral instead of ending the read; null leaves
            // the card's default.
            if (!null())
                card.status = cardStatusFromName(QUtf8StringView(m_in.string()))
                                  .value_or(CardStatus::neutral);
            break;
        case kCardAttachments:
            if (null())
                break;
            m_in.enterArray();
            while (m_in.nextItem())
                attachment(card.attachments.emplaceBack());
            break;
        case kCardOptions:
            card.options = textList();
            break;
        case kCardTable:
            if (!null())
                card.table = FlashTable::fromJson(tree());
            break;
        case kCardNextReviewDate:
            // A due date that can't be read ends the read, so a card never silently loses its
            // place in the schedule.
            card.nextReviewDate = strictTime();
            break;
        case kCardReviewInterval:
            card.reviewInterval = integer();
            break;
        case kCardUpdatedAt:
            card.updatedAt = lenientTime();
            break;
        case kCardIsFlagged:
            card.isFlagged = flag();
            break;
        case kCardAiVerdict:
            card.aiVerdict = optText();
            break;
        case kCardAiVerdictNote:
            card.aiVerdictNote = optText();
            break;
        case kCardSavedHints:
            card.savedHints = textList();
            break;
        case kCardMnemonicImageUrl:
            card.mnemonicImageUrl = optText();
            break;
        default:
            m_in.skip();
        }
    }
    if (!hasId)
        giveUp();
}

// Only the path is required. The other members may be missing or null, and then keep their
// defaults or have no value.
void Reader::attachment(CardAttachment& attachment)
{
    bool hasPath = false;
    std::uint32_t seen = 0;
    std::string_view key;
    m_in.enterObject();
    while (m_in.nextKey(key)) {
        switch (m_attachmentMembers.find(key, seen)) {
        case kAttachmentPath:
            attachment.path = text();
            hasPath = true;
            break;
        case kAttachmentType:
            // An unknown type name falls back to image, and an unknown side further down to
            // answer. The attachment is kept either way.
            if (!null())
                attachment.type = attachmentTypeFromName(QUtf8StringView(m_in.string()))
                                      .value_or(AttachmentType::image);
            break;
        case kAttachmentLabel:
            attachment.label = optText();
            break;
        case kAttachmentSide:
            if (!null())
                attachment.side = attachmentSideFromName(QUtf8StringView(m_in.string()))
                                      .value_or(AttachmentSide::answer);
            break;
        case kAttachmentStorageKey:
            attachment.storageKey = optText();
            break;
        case kAttachmentMimeType:
            attachment.mimeType = optText();
            break;
        case kAttachmentByteSize:
            // A size beyond the signed 64-bit range or with a fraction ends the read; null means
            // the size isn't known.
            attachment.byteSize = optInteger();
            break;
        case kAttachmentChecksum:
            attachment.checksum = optText();
            break;
        case kAttachmentIsUploaded:
            attachment.isUploaded = flag();
            break;
        case kAttachmentLastFetchedAt:
            attachment.lastFetchedAt = lenientTime();
            break;
        case kAttachmentBlurHash:
            attachment.blurHash = optText();
            break;
        case kAttachmentDurationMs:
            attachment.durationMs = optInteger();
            break;
        default:
            m_in.skip();
        }
    }
    if (!hasPath)
        giveUp();
}

} // namespace

// Makes a new reader for each call, so no state passes from one text to the next. `done` may be
// empty; otherwise it gets the number of bytes read so far, on the calling thread. Text the reader
// refuses leaves here as a JsonTypeError, which the caller has to handle.
LibraryFileContent readLibraryText(std::string_view text,
                                   const std::function<void(std::size_t)>& done)
{
    return Reader(text, done).document();
}

} // namespace tavora
