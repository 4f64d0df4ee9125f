/*
 * Builds the JSON text of one folder or one set by appending to a JsonOutput, member by member in
 * a fixed order. Literal pieces carry the braces, commas and keys, while values go through the
 * output's typed calls; a set writes its cards inline and each card its attachments, with the
 * caller's zone cache handed down to the time values. The functions keep nothing between calls, so
 * separators between two records are the caller's. Reordering keys, or turning an absent member
 * into a null one, changes the text of an unchanged library, which the compare-before-write after
 * a load would then take for a change.
 */
#include "src/shared/data/repository/library_file_writer.h"

#include <QLatin1String>

#include "src/core/json.h"

namespace tavora {

namespace {

// The stored names are plain ASCII: quoted as they are.
void name(JsonOutput& out, QLatin1String text)
{
    out.raw('"');
    // Nothing is escaped here, so a quote or backslash in a name would break the JSON; free text
    // has to go through string() instead.
    out.raw(std::string_view(text.data(), std::size_t(text.size())));
    out.raw('"');
}

// For members whose key stays when there is no value: a folder without a parent gets
// "parentId":null. A text that is set but empty is still written as a string, not as null.
void textOrNull(JsonOutput& out, const std::optional<QString>& text)
{
    if (text)
        out.string(*text);
    else
        out.null();
}

// A template because it needs only a range-for over QString, so the callers' containers may differ
// in type. Iteration order becomes file order, and an empty list gives [].
template <typename List>
void textList(JsonOutput& out, const List& texts)
{
    out.raw('[');
    // A flag rather than an index, since the container need not offer one; the comma goes before
    // each text but the first, so a and b give ["a","b"].
    bool first = true;
    for (const QString& text : texts) {
        if (!first)
            out.raw(',');
        first = false;
        out.string(text);
    }
    out.raw(']');
}

// An optional field that is unset leaves its key out altogether. Each later key brings its own
// leading comma, which works because path is written unconditionally first: any mix of skipped
// members leaves no stray comma.
void writeAttachment(JsonOutput& out, const CardAttachment& a, LocalZoneCache& zone)
{
    out.raw("{\"path\":");
    out.string(a.path);
    out.raw(",\"type\":");
    name(out, attachmentTypeName(a.type));
    if (a.label) {
        out.raw(",\"label\":");
        out.string(*a.label);
    }
    out.raw(",\"side\":");
    name(out, attachmentSideName(a.side));
    if (a.storageKey) {
        out.raw(",\"storageKey\":");
        out.string(*a.storageKey);
    }
    if (a.mimeType) {
        out.raw(",\"mimeType\":");
        out.string(*a.mimeType);
    }
    // Tests whether a size is known, not its value: a known size of 0 is written as 0.
    if (a.byteSize) {
        out.raw(",\"byteSize\":");
        out.integer(*a.byteSize);
    }
    if (a.checksum) {
        out.raw(",\"checksum\":");
        out.string(*a.checksum);
    }
    out.raw(",\"isUploaded\":");
    out.boolean(a.isUploaded);
    if (a.lastFetchedAt) {
        out.raw(",\"lastFetchedAt\":");
        out.time(*a.lastFetchedAt, zone);
    }
    if (a.blurHash) {
        out.raw(",\"blurHash\":");
        out.string(*a.blurHash);
    }
    if (a.durationMs) {
        out.raw(",\"durationMs\":");
        out.integer(*a.durationMs);
    }
    out.raw('}');
}

// Mixes two rules that must stay as they are: options is written even when empty, as [], while
// savedHints disappears when empty, and unset optional members are left out rather than written as
// null.
void writeCard(JsonOutput& out, const FlashCard& card, LocalZoneCache& zone)
{
    out.raw("{\"id\":");
    out.string(card.id);
    out.raw(",\"question\":");
    out.string(card.question);
    out.raw(",\"answer\":");
    out.string(card.answer);
    out.raw(",\"status\":");
    name(out, cardStatusName(card.status));
    // The array's opening bracket sits in this literal and its closing one in the literal that
    // starts the options key; change them together.
    out.raw(",\"attachments\":[");
    for (qsizetype i = 0; i < card.attachments.size(); ++i) {
        if (i > 0)
            out.raw(',');
        writeAttachment(out, card.attachments[i], zone);
    }
    out.raw("],\"options\":");
    textList(out, card.options);
    // Tables are rare and keep uninterpreted styles: their own writer does them.
    if (card.table) {
        out.raw(",\"table\":");
        // The dumped table is already a complete JSON value, so it goes in raw; passing it to
        // string() would store it as quoted text.
        out.raw(dumpJson(card.table->toJson()));
    }
    if (card.nextReviewDate) {
        out.raw(",\"nextReviewDate\":");
        out.time(*card.nextReviewDate, zone);
    }
    out.raw(",\"reviewInterval\":");
    out.integer(card.reviewInterval);
    if (card.updatedAt) {
        out.raw(",\"updatedAt\":");
        out.time(*card.updatedAt, zone);
    }
    out.raw(",\"isFlagged\":");
    out.boolean(card.isFlagged);
    if (card.aiVerdict) {
        out.raw(",\"aiVerdict\":");
        out.string(*card.aiVerdict);
    }
    if (card.aiVerdictNote) {
        out.raw(",\"aiVerdictNote\":");
        out.string(*card.aiVerdictNote);
    }
    if (!card.savedHints.isEmpty()) {
        out.raw(",\"savedHints\":");
        textList(out, card.savedHints);
    }
    if (card.mnemonicImageUrl) {
        out.raw(",\"mnemonicImageUrl\":");
        out.string(*card.mnemonicImageUrl);
    }
    out.raw('}');
}

} // namespace

void writeFolderText(JsonOutput& out, const FlashFolder& folder, LocalZoneCache& zone)
{
    out.raw("{\"id\":");
    out.string(folder.id);
    out.raw(",\"name\":");
    out.string(folder.name);
    out.raw(",\"subtitle\":");
    out.string(folder.subtitle);
    out.raw(",\"color\":");
    out.integer(folder.color);
    out.raw(",\"icon\":");
    textOrNull(out, folder.icon);
    // iconFontFamily is a constant null that no field feeds; the key is still part of the folder's
    // text.
    out.raw(",\"iconFontFamily\":null,\"setIds\":");
    textList(out, folder.setIds);
    out.raw(",\"files\":[");
    // Files kept in folders are few.
    for (qsizetype i = 0; i < folder.files.size(); ++i) {
        if (i > 0)
            out.raw(',');
        out.raw(dumpJson(folder.files[i].toJson()));
    }
    out.raw("],\"sortOrder\":");
    out.integer(folder.sortOrder);
    out.raw(",\"parentId\":");
    textOrNull(out, folder.parentId);
    if (folder.updatedAt) {
        out.raw(",\"updatedAt\":");
        out.time(*folder.updatedAt, zone);
    }
    // Written only when true, so an ordinary folder has no such key at all, unlike the set's
    // flags, which are written as true or false.
    if (folder.isCaptureInbox)
        out.raw(",\"isCaptureInbox\":true");
    out.raw('}');
}

void writeSetText(JsonOutput& out, const FlashSet& set, LocalZoneCache& zone)
{
    out.raw("{\"id\":");
    out.string(set.id);
    out.raw(",\"name\":");
    out.string(set.name);
    out.raw(",\"context\":");
    out.string(set.context);
    out.raw(",\"color\":");
    out.integer(set.color);
    out.raw(",\"emoji\":");
    out.string(set.emoji);
    out.raw(",\"iconAsset\":");
    textOrNull(out, set.iconAsset);
    out.raw(",\"folderId\":");
    textOrNull(out, set.folderId);
    // Unset gives null here instead of a missing key, and a set value is written as a real number,
    // not an integer.
    out.raw(",\"averageGoodMs\":");
    if (set.averageGoodMs)
        out.real(*set.averageGoodMs);
    else
        out.null();
    // The cards are embedded whole in their set, in list order, so one changed card means the
    // whole set's text is produced again.
    out.raw(",\"cards\":[");
    for (qsizetype i = 0; i < set.cards.size(); ++i) {
        if (i > 0)
            out.raw(',');
        writeCard(out, set.cards[i], zone);
    }
    out.raw("],\"isShared\":");
    out.boolean(set.isShared);
    out.raw(",\"sharedMode\":");
    textOrNull(out, set.sharedMode);
    out.raw(",\"sharedBy\":");
    textOrNull(out, set.sharedBy);
    // The two times of a set differ when unset: sharedAt stays as null, while updatedAt below
    // drops its key.
    out.raw(",\"sharedAt\":");
    if (set.sharedAt)
        out.time(*set.sharedAt, zone);
    else
        out.null();
    out.raw(",\"originSharedId\":");
    textOrNull(out, set.originSharedId);
    out.raw(",\"isPublic\":");
    out.boolean(set.isPublic);
    out.raw(",\"sortOrder\":");
    out.integer(set.sortOrder);
    if (set.updatedAt) {
        out.raw(",\"updatedAt\":");
        out.time(*set.updatedAt, zone);
    }
    out.raw(",\"tags\":");
    textList(out, set.tags);
    if (set.subject) {
        out.raw(",\"subject\":");
        out.string(*set.subject);
    }
    out.raw(",\"origin\":");
    out.string(set.origin);
    if (set.lang) {
        out.raw(",\"lang\":");
        out.string(*set.lang);
    }
    out.raw(",\"showInLanguageApp\":");
    out.boolean(set.showInLanguageApp);
    out.raw('}');
}

} // namespace tavora
