/*
 * Decides what to store when a backend copy of a folder, deck or card meets the local one. The
 * three row functions share one path: a row without a text id is dropped, LibraryRows reads the
 * rest, a row with no local object is taken as read, one that is not newer is dropped, and
 * otherwise local-only fields are copied onto the new object. mergePulledCard compares no times,
 * so its caller must already want the pulled card. An exception while reading becomes a logged
 * warning and an empty result.
 */
#include "src/shared/data/own_data_merge.h"

#include <algorithm>
#include <exception>

#include "src/core/log.h"
#include "src/shared/data/library_rows.h"

namespace tavora {

namespace {

void logIgnored(const char* what, const std::exception& e)
{
    logLine(LogKind::Warning, QStringLiteral("own-data %1 row ignored: %2")
                                  .arg(QLatin1String(what), QString::fromUtf8(e.what())));
}

// Runs ahead of the try blocks, so such a row is dropped without a warning, unlike one that fails
// while being read. An id of 5 does not count.
bool hasTextId(const Json& row)
{
    const auto it = row.is_object() ? row.find("id") : row.end();
    return row.is_object() && it != row.end() && it->is_string();
}

} // namespace

bool OwnDataMerge::isNewer(const std::optional<Timestamp>& rowTime,
                           const std::optional<Timestamp>& localTime)
{
    if (!rowTime || !localTime)
        return true;
    // Equal times give false, so a row that merely repeats the stored state changes nothing.
    return rowTime->microsecondsSinceEpoch() > localTime->microsecondsSinceEpoch();
}

FlashCard OwnDataMerge::mergePulledCard(const FlashCard& local, const FlashCard& pulled)
{
    FlashCard merged = pulled;
    if (pulled.attachments.isEmpty()) {
        merged.attachments = local.attachments;
    } else {
        // Uploaded local attachments are left out because the pulled list stands for them; those
        // not yet uploaded exist only here and would be lost. With a local uploaded image and a
        // local recording still to upload, pulling one new image gives the new image and then the
        // recording.
        for (const CardAttachment& attachment : local.attachments)
            if (!attachment.isUploaded)
                merged.attachments.append(attachment);
    }
    merged.isFlagged = local.isFlagged;
    if (pulled.status == CardStatus::neutral)
        merged.status = local.status;
    return merged;
}

std::optional<FlashFolder> OwnDataMerge::folderFromRow(const Json& row, const FlashFolder* local)
{
    if (!hasTextId(row))
        return std::nullopt;
    try {
        FlashFolder folder = LibraryRows::folderFromSupabase(row);
        if (!local)
            return folder;
        // The comparison needs the parsed time, so it can only follow the reading.
        if (!isNewer(folder.updatedAt, local->updatedAt))
            return std::nullopt;
        folder.setIds = local->setIds;
        folder.files = local->files;
        folder.isCaptureInbox = local->isCaptureInbox;
        return folder;
    } catch (const std::exception& e) {
        logIgnored("folder", e);
        return std::nullopt;
    }
}

std::optional<FlashSet> OwnDataMerge::deckFromRow(const Json& row, const FlashSet* local,
                                                  bool isActiveSharer)
{
    if (!hasTextId(row))
        return std::nullopt;
    try {
        DeckShareFields share;
        if (local) {
            share.isShared = local->isShared;
            share.sharedAt = local->sharedAt;
            share.sharedBy = local->sharedBy;
            share.sharedMode = local->sharedMode;
        }
        FlashSet set =
            LibraryRows::deckFromSupabase(row, local ? local->cards : QList<FlashCard>(), share);
        // Set before the early return, so a deck new to this device carries it too.
        set.isActiveSharer = isActiveSharer;
        if (!local)
            return set;
        if (!isNewer(set.updatedAt, local->updatedAt))
            return std::nullopt;
        set.originSharedId = local->originSharedId;
        set.averageGoodMs = local->averageGoodMs;
        return set;
    } catch (const std::exception& e) {
        logIgnored("deck", e);
        return std::nullopt;
    }
}

std::optional<FlashCard> OwnDataMerge::cardFromRow(const Json& row, const FlashCard* local)
{
    if (!hasTextId(row))
        return std::nullopt;
    try {
        FlashCard pulled = LibraryRows::cardFromRow(row);
        if (!local)
            return pulled;
        if (!isNewer(pulled.updatedAt, local->updatedAt))
            return std::nullopt;
        const auto isDiagram = [](const CardAttachment& a) {
            return a.type == AttachmentType::diagram;
        };
        QList<CardAttachment> attachments;
        for (const CardAttachment& attachment : local->attachments)
            if (!isDiagram(attachment))
                attachments.append(attachment);
        // Worked out once from the local files, before any of the row's are added, so the loop
        // below does not react to its own appends.
        const bool hasAudio =
            std::any_of(attachments.cbegin(), attachments.cend(),
                        [](const CardAttachment& a) { return a.type == AttachmentType::audio; });
        for (const CardAttachment& attachment : pulled.attachments)
            if (!isDiagram(attachment) && !hasAudio)
                attachments.append(attachment);
        // Local diagrams were already filtered out above, so a row without diagrams leaves the
        // card with none.
        for (const CardAttachment& attachment : pulled.attachments)
            if (isDiagram(attachment))
                attachments.append(attachment);
        pulled.attachments = std::move(attachments);
        pulled.isFlagged = local->isFlagged;
        // A neutral status in the row does not erase a local rating; any other status replaces it.
        if (pulled.status == CardStatus::neutral)
            pulled.status = local->status;
        return pulled;
    } catch (const std::exception& e) {
        logIgnored("card", e);
        return std::nullopt;
    }
}

} // namespace tavora
