/*
 * Translates library objects to JSON rows for the backend's tables and back. The row builders fill
 * in the owner's id, cut long text and stamp a missing change time with the caller's `now`. The
 * readers are stricter about ids than about content: a row without an id throws, while many other
 * fields fall back to defaults. Cards are read in two steps, first the row itself and then its
 * attachments, because diagrams and an audio URL sit in the card row while uploaded files have
 * rows of their own. No state is kept between calls.
 */
#include "src/shared/data/library_rows.h"

#include <algorithm>
#include <exception>

#include "src/core/log.h"

namespace tavora {

namespace {

// An unset value becomes JSON null, so the key stays in the row and the column is cleared rather
// than left out of the write.
Json optionalText(const std::optional<QString>& text)
{
    return text ? toJson(*text) : Json();
}

Json optionalTime(const std::optional<Timestamp>& time)
{
    return time ? toJson(LibraryRows::timeText(*time)) : Json();
}

Json textList(const QStringList& texts)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(toJson(text));
    return list;
}

// An id has no usable default, so its absence throws and the caller gets no half-read object.
QString requiredId(const Json& row)
{
    const auto id = optString(row, "id");
    if (!id)
        throw JsonTypeError("\"id\" is required");
    return *id;
}

// A missing side and an unknown side name both count as the answer side, so neither costs the card
// its attachment.
AttachmentSide looseSide(const Json& obj)
{
    const auto name = looseString(obj, "side");
    if (!name)
        return AttachmentSide::answer;
    return attachmentSideFromName(*name).value_or(AttachmentSide::answer);
}

// An absent or null table is normal and passes silently. One that cannot be parsed is logged and
// also gives no table, so the rest of the card still loads.
std::optional<FlashTable> readTable(const Json& row)
{
    const auto it = row.find("table_data");
    if (it == row.end() || it->is_null())
        return std::nullopt;
    try {
        FlashTable table = FlashTable::fromJson(*it);
        logLine(
            LogKind::Info,
            QStringLiteral("Card table loaded: %1 rows × %2 cols").arg(table.rows).arg(table.cols));
        return table;
    } catch (const std::exception& e) {
        logLine(LogKind::Warning,
                QStringLiteral("Failed to parse table_data: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Turns each diagram entry into an attachment whose path holds the diagram's JSON as text instead
// of a file location; serializeDiagrams parses that text again when the card is written.
QList<CardAttachment> readDiagrams(const Json& row)
{
    QList<CardAttachment> diagrams;
    const auto it = row.find("diagram_data");
    if (it == row.end() || !it->is_array())
        return diagrams;
    for (const Json& entry : *it) {
        if (!entry.is_object())
            continue;
        // The try block covers one entry, so a bad one does not stop those after it. The append
        // comes last, which keeps a partly filled diagram out of the list.
        try {
            CardAttachment diagram;
            diagram.type = AttachmentType::diagram;
            const auto data = entry.find("data");
            diagram.path = QString::fromStdString(dumpJson(data == entry.end() ? Json() : *data));
            diagram.label = optString(entry, "label");
            diagram.side = looseSide(entry);
            diagram.isUploaded = true;
            diagrams.append(diagram);
        } catch (const std::exception&) {
            // An unreadable diagram is dropped; the rest of the card still reads.
        }
    }
    return diagrams;
}

} // namespace

// Converting to UTC first gives the same instant the same text whatever offset the stamp carried.
QString LibraryRows::timeText(const Timestamp& time)
{
    return time.toUtc().toIsoText();
}

// Drops the alpha byte and pads to six digits: 0xFF00000A becomes "#00000a". colorFromHex puts
// full alpha back.
QString LibraryRows::colorHex(std::uint32_t argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// Text that is missing, lacks the leading '#' or is not hexadecimal gives the default colour. A
// lone "#" does too, since no digits are left to parse.
std::uint32_t LibraryRows::colorFromHex(const std::optional<QString>& text)
{
    if (!text || !text->startsWith(u'#'))
        return kDefaultLibraryColor;
    bool ok = false;
    const qulonglong value = QStringView(*text).mid(1).toULongLong(&ok, 16);
    if (!ok)
        return kDefaultLibraryColor;
    // Six digits carry no alpha, so opaque alpha is added: "#148c5a" reads as 0x148C5A and becomes
    // 0xFF148C5A.
    return std::uint32_t((value + 0xFF000000ull) & 0xFFFFFFFFull);
}

Json LibraryRows::folderRow(const FlashFolder& folder, const QString& userId, const Timestamp& now)
{
    Json row = Json::object();
    row["id"] = toJson(folder.id);
    row["user_id"] = toJson(userId);
    // The cut applies to the row only; the folder object keeps its full name. The length counts
    // UTF-16 units, as QString does.
    row["name"] = toJson(folder.name.left(kMaxNameLength));
    row["subtitle"] = toJson(folder.subtitle);
    // Widened to 64 bits because an opaque ARGB value such as 0xFF000000 (4278190080) does not fit
    // a signed 32-bit integer.
    row["color_value"] = std::int64_t(folder.color);
    // Must stay null next to the icon name: folderFromSupabase ignores icon_font_family as soon as
    // a code point is set.
    row["icon_code_point"] = nullptr;
    row["icon_font_family"] = optionalText(folder.icon);
    row["sort_order"] = folder.sortOrder;
    row["parent_id"] = optionalText(folder.parentId);
    // The object's own change time goes out when it has one, so sending an old edit late does not
    // make it look newer; `now` only fills a gap.
    row["updated_at"] = toJson(timeText(folder.updatedAt.value_or(now)));
    return row;
}

Json LibraryRows::deckRow(const FlashSet& set, const QString& userId, const Timestamp& now)
{
    Json row = Json::object();
    row["id"] = toJson(set.id);
    row["user_id"] = toJson(userId);
    row["name"] = toJson(set.name.left(kMaxNameLength));
    row["description"] = toJson(set.context);
    row["color_hex"] = toJson(colorHex(set.color));
    row["emoji"] = toJson(set.emoji);
    row["icon_asset"] = optionalText(set.iconAsset);
    row["folder_id"] = optionalText(set.folderId);
    row["sort_order"] = set.sortOrder;
    row["is_public"] = set.isPublic;
    row["tags"] = textList(set.tags);
    // Without a subject the key is left out altogether, unlike icon_asset and folder_id, which are
    // sent as null.
    if (set.subject)
        row["subject"] = toJson(*set.subject);
    row["show_in_language_app"] = set.showInLanguageApp;
    // Where a copy came from travels with it: another device finds the copy by it.
    row["origin"] = toJson(set.origin);
    row["updated_at"] = toJson(timeText(set.updatedAt.value_or(now)));
    return row;
}

// The row holds the card's text, table, diagrams and review state. The flag, the metadata fields
// and attachments other than diagrams are not in it, so writing a card row does not carry them.
Json LibraryRows::cardRow(const QString& deckId, const FlashCard& card, const QString& userId,
                          const Timestamp& now)
{
    Json row = Json::object();
    row["id"] = toJson(card.id);
    row["user_id"] = toJson(userId);
    row["deck_id"] = toJson(deckId);
    row["prompt"] = toJson(card.question.left(kMaxCardTextLength));
    row["answer"] = toJson(card.answer.left(kMaxCardTextLength));
    row["options"] = textList(card.options);
    row["table_data"] = card.table ? card.table->toJson() : Json();
    row["diagram_data"] = serializeDiagrams(card.attachments);
    row["srs_next_due"] = optionalTime(card.nextReviewDate);
    row["review_interval"] = card.reviewInterval;
    row["status"] = toJson(QString(cardStatusName(card.status)));
    row["srs_last_review"] = card.nextReviewDate ? toJson(timeText(now)) : Json();
    row["updated_at"] = toJson(timeText(card.updatedAt.value_or(now)));
    return row;
}

// Optional details are added only when known. An attachment without a storage key is written with
// an empty one, for which attachmentFromSupabase has a case of its own.
Json LibraryRows::attachmentRow(const QString& deckId, const QString& cardId,
                                const CardAttachment& attachment, const QString& userId)
{
    Json row = Json::object();
    row["deck_id"] = toJson(deckId);
    row["user_id"] = toJson(userId);
    row["card_id"] = toJson(cardId);
    row["storage_key"] = toJson(attachment.storageKey.value_or(QString()));
    if (attachment.mimeType)
        row["mime_type"] = toJson(*attachment.mimeType);
    if (attachment.byteSize)
        row["byte_size"] = *attachment.byteSize;
    if (attachment.checksum)
        row["checksum"] = toJson(*attachment.checksum);
    row["side"] = toJson(QString(attachmentSideName(attachment.side)));
    if (attachment.blurHash)
        row["blur_hash"] = toJson(*attachment.blurHash);
    if (attachment.durationMs)
        row["duration_ms"] = *attachment.durationMs;
    return row;
}

// Picks out the diagrams and skips those whose path is not valid JSON. The result is an array even
// when nothing qualifies, the form readDiagrams expects.
Json LibraryRows::serializeDiagrams(const QList<CardAttachment>& attachments)
{
    Json entries = Json::array();
    for (const CardAttachment& attachment : attachments) {
        if (attachment.type != AttachmentType::diagram)
            continue;
        auto data = tryParseJson(attachment.path.toUtf8());
        if (!data)
            continue;
        Json entry = Json::object();
        entry["side"] = toJson(QString(attachmentSideName(attachment.side)));
        entry["label"] = optionalText(attachment.label);
        entry["data"] = std::move(*data);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Needs the word "status" together with a sign of a schema problem. "Could not find the 'status'
// column" matches, while "status 500" alone does not. The text is lowercased first, so the search
// words here must be lower case.
bool LibraryRows::isMissingStatusColumn(const QString& errorText)
{
    const QString text = errorText.toLower();
    return text.contains(u"status") &&
           (text.contains(u"column") || text.contains(u"schema cache") ||
            text.contains(u"pgrst204"));
}

FlashFolder LibraryRows::folderFromSupabase(const Json& row)
{
    FlashFolder folder;
    folder.id = requiredId(row);
    folder.name = readString(row, "name", QStringLiteral("Folder"));
    folder.subtitle = readString(row, "subtitle");
    folder.color = optColor(row, "color_value").value_or(kDefaultLibraryColor);
    // A numeric code point names an icon of an old icon font that this app cannot show.
    const auto codePoint = row.find("icon_code_point");
    // A null code point counts as absent and lets the icon name through; any other value that is
    // not a number rejects the row.
    const bool hasCodePoint = codePoint != row.end() && !codePoint->is_null();
    if (hasCodePoint && !codePoint->is_number())
        throw JsonTypeError("\"icon_code_point\" must be a number");
    const auto icon = optString(row, "icon_font_family");
    folder.icon = hasCodePoint ? std::nullopt : icon;
    folder.sortOrder = readInt(row, "sort_order");
    folder.parentId = optString(row, "parent_id");
    folder.updatedAt = optTimeLenient(row, "updated_at");
    return folder;
}

FlashSet LibraryRows::deckFromSupabase(const Json& row, QList<FlashCard> cards,
                                       const DeckShareFields& share)
{
    FlashSet set;
    const QString rowId = requiredId(row);
    // For a shared deck the local id, if given, replaces the row's id. The row must still have an
    // id of its own, as it is read first.
    set.id = share.localId.value_or(rowId);
    set.name = readString(row, "name", QStringLiteral("Untitled"));
    set.context = readString(row, "description");
    set.color = colorFromHex(optString(row, "color_hex"));
    set.emoji = readString(row, "emoji", QStringLiteral("📚"));
    set.iconAsset = optString(row, "icon_asset");
    set.folderId = optString(row, "folder_id");
    set.sortOrder = readInt(row, "sort_order");
    set.isPublic = readBool(row, "is_public");
    set.tags = readStringList(row, "tags");
    set.subject = optString(row, "subject");
    set.showInLanguageApp = readBool(row, "show_in_language_app");
    set.updatedAt = optTimeLenient(row, "updated_at");
    set.origin = readString(row, "origin", QStringLiteral("user"));
    set.lang = optString(row, "lang");
    set.isShared = share.isShared;
    set.sharedMode = share.sharedMode;
    set.sharedBy = share.sharedBy;
    set.sharedAt = share.sharedAt;
    set.cards = std::move(cards);
    return set;
}

FlashCard LibraryRows::cardFromSupabase(const Json& row, QList<CardAttachment> attachments)
{
    return joinAttachments(cardRowFromSupabase(row), std::move(attachments));
}

// Reads what the card row alone can tell and keeps diagrams and audio URL beside the card, so that
// joinAttachments can place them once the uploaded files are known.
LibraryRows::CardRow LibraryRows::cardRowFromSupabase(const Json& row)
{
    CardRow read;
    FlashCard& card = read.card;
    card.id = requiredId(row);
    if (const auto due = looseString(row, "srs_next_due"))
        card.nextReviewDate = Timestamp::parse(*due);
    card.table = readTable(row);
    card.updatedAt = optTimeLenient(row, "updated_at");
    // A missing or unknown status name reads as neutral.
    card.status = cardStatusFromName(readString(row, "status")).value_or(CardStatus::neutral);
    if (const Json* metadata = optObject(row, "metadata")) {
        card.aiVerdict = optString(*metadata, "ai_verdict");
        card.aiVerdictNote = optString(*metadata, "ai_verdict_note");
        card.savedHints = readStringList(*metadata, "saved_hints");
        card.mnemonicImageUrl = optString(*metadata, "mnemonic_image_url");
    }
    read.diagrams = readDiagrams(row);
    // Trimmed so that a URL of blanks counts as no audio in joinAttachments.
    read.audioUrl = looseString(row, "audio_url").value_or(QString()).trimmed();
    card.question = readString(row, "prompt");
    card.answer = readString(row, "answer");
    card.options = readStringList(row, "options");
    card.reviewInterval = readInt(row, "review_interval");
    // The card row says nothing about flags, so a card read here starts unflagged and the caller
    // has to bring the flag from elsewhere.
    card.isFlagged = false;
    return read;
}

FlashCard LibraryRows::joinAttachments(CardRow row, QList<CardAttachment> attachments)
{
    // Only the card is moved out; the row's audio URL and diagrams are still needed below.
    FlashCard card = std::move(row.card);
    card.attachments = std::move(attachments);
    const bool hasAudio =
        std::any_of(card.attachments.cbegin(), card.attachments.cend(),
                    [](const CardAttachment& a) { return a.type == AttachmentType::audio; });
    // The row's audio URL is used only when no attached file is audio, so a card does not get two
    // recordings. With one image, a URL and one diagram the order is image, audio, diagram.
    if (!row.audioUrl.isEmpty() && !hasAudio) {
        CardAttachment audio;
        audio.path = row.audioUrl;
        audio.type = AttachmentType::audio;
        audio.side = AttachmentSide::answer;
        audio.mimeType = QStringLiteral("audio/mp4");
        audio.isUploaded = true;
        card.attachments.append(audio);
    }
    card.attachments.append(row.diagrams);
    return card;
}

std::optional<CardAttachment> LibraryRows::attachmentFromSupabase(const Json& row)
{
    // No storage key means no attachment. An empty key is kept and gets a substitute path built
    // from the card id, for example "remote-c1" for card "c1".
    const auto storageKey = optString(row, "storage_key");
    if (!storageKey)
        return std::nullopt;
    CardAttachment attachment;
    attachment.storageKey = storageKey;
    attachment.path =
        storageKey->isEmpty()
            ? QStringLiteral("remote-") + optString(row, "card_id").value_or(QStringLiteral("card"))
            : *storageKey;
    attachment.mimeType = optString(row, "mime_type");
    // The type is worked out from the MIME type on reading, because attachmentRow writes no type.
    attachment.type = inferAttachmentType(attachment.mimeType);
    attachment.byteSize = optInt(row, "byte_size");
    attachment.checksum = optString(row, "checksum");
    attachment.side = looseSide(row);
    attachment.blurHash = optString(row, "blur_hash");
    attachment.durationMs = optInt(row, "duration_ms");
    attachment.isUploaded = true;
    return attachment;
}

// Falls back to image when the MIME type is missing or unfamiliar, so "video/mp4" gives image
// while "application/pdf" gives document. It never returns diagram, as diagrams come from the card
// row.
AttachmentType LibraryRows::inferAttachmentType(const std::optional<QString>& mimeType)
{
    if (!mimeType)
        return AttachmentType::image;
    const QString type = mimeType->toLower();
    if (type.startsWith(u"audio/"))
        return AttachmentType::audio;
    if (type.startsWith(u"image/"))
        return AttachmentType::image;
    if (type.contains(u"pdf") || type.startsWith(u"application/"))
        return AttachmentType::document;
    return AttachmentType::image;
}

} // namespace tavora
