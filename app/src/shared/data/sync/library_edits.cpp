/*
 * Sends single changes of the signed-in user's library to the backend's tables: it deletes cards
 * and folders, sets and reads card flags, and rewrites the attachment rows of cards. SyncContext
 * supplies the user, the client and the shared helpers; no library data is kept here between
 * calls. Pending flag changes take a round trip: sendFlagChanges takes them by value, passes them
 * through setCardFlag and answers what got through, and dropSentFlagChanges then clears just that
 * from the live queue. Failures differ by method: some throw, others log and answer with an empty
 * or partial result.
 */
#include "src/shared/data/sync/library_edits.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/artifact_unpublisher.h"
#include "src/shared/data/sync/sync_context.h"
#include "src/shared/data/sync/sync_types.h"

namespace tavora {

using namespace rest_requests;

namespace {

// Openers the shared log kinds do not have (🚩, ℹ️), with the blank before the text.
const QString kFlagOpener = QStringLiteral(u"\U0001F6A9 ");
const QString kNoteOpener = QStringLiteral(u"\u2139\uFE0F ");

// Whether a label of the rows the set's attachments would write holds a blocked phrase.
bool hasBlockedLabel(const FlashSet& set)
{
    // Tests the same attachments as the row loop of syncCardAttachments: one that is not uploaded
    // or has no storage key writes no row, so its label must not hold the set back. The two
    // conditions have to change together.
    for (const FlashCard& card : set.cards)
        for (const CardAttachment& attachment : card.attachments)
            if (attachment.isUploaded && attachment.storageKey && attachment.label &&
                PublicContentModerationService::containsBlockedPhrase(*attachment.label))
                return true;
    return false;
}

} // namespace

LibraryEdits::LibraryEdits(SyncContext& context) : m_context(context)
{
}

QCoro::Task<> LibraryEdits::deleteCard(QString cardId)
{
    // Signed out is an error here, unlike in setCardFlag, which returns quietly. As this is a
    // coroutine, the exception is kept in the task and reaches the caller when it awaits the
    // result, not at the call.
    if (!m_context.isAuthenticated())
        throw std::runtime_error("deleteCard: not authenticated");
    QUrlQuery query;
    addParam(query, QStringLiteral("id"), eq(cardId));
    auto pending = deleteRows(m_context.client(), QStringLiteral("cards"), query);
    co_await pending;
}

// Works in three steps: withdraw the publication, move the notes and mind maps out, delete the
// folder row. The moves and the delete all filter by the user id read at the start, so a change of
// account during a wait does not turn them on another user's rows.
QCoro::Task<bool> LibraryEdits::deleteFolder(QString folderId)
{
    const auto uid = m_context.userId();
    if (!uid)
        co_return false;
    // This object can be destroyed while a request is awaited. The guard lives in the coroutine's
    // own frame, so it can still be asked after a wait, when m_context may no longer be usable.
    const ObjectGuard alive = m_context.guard();
    {
        auto withdrawing = unpublishBeforeDelete(
            m_context.unpublisher(), folderId, QStringLiteral("folder"), QStringLiteral("folder"));
        co_await withdrawing;
        if (!alive)
            co_return false;
    }
    // Its notes and mind maps go to the library's root, as its sets do; otherwise they would
    // hang under a folder id that no longer exists.
    for (const char* table : {"notes_documents", "mindmaps"}) {
        // The try is inside the loop: a move that fails is logged, and the other table and the
        // delete of the folder still get their turn.
        try {
            QUrlQuery query;
            addParam(query, QStringLiteral("folder_id"), eq(folderId));
            addParam(query, QStringLiteral("user_id"), eq(*uid));
            auto pending = m_context.client().sendChecked(
                "PATCH", QStringLiteral("/rest/v1/") + QLatin1StringView(table), query,
                QByteArrayLiteral(R"({"folder_id":null})"), {{"Prefer", "return=minimal"}});
            co_await pending;
            if (!alive)
                co_return false;
        } catch (...) {
            logLine(LogKind::Failure,
                    QStringLiteral("deleteFolder: moving %1 FAILED: id=%2 %3")
                        .arg(QLatin1StringView(table), folderId, caughtErrorText()));
        }
    }
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("id"), eq(folderId));
        addParam(query, QStringLiteral("user_id"), eq(*uid));
        auto pending = deleteRows(m_context.client(), QStringLiteral("folders"), query);
        co_await pending;
        co_return true;
    } catch (...) {
        logLine(LogKind::Failure,
                QStringLiteral("deleteFolder FAILED: id=%1 %2").arg(folderId, caughtErrorText()));
    }
    co_return false;
}

// ---- flags

QCoro::Task<> LibraryEdits::setCardFlag(QString cardId, bool flagged)
{
    const auto uid = m_context.userId();
    if (!uid)
        co_return;
    logPlain(kFlagOpener +
             QStringLiteral("setCardFlag: cardId=%1 flagged=%2 user=%3")
                 .arg(cardId, flagged ? QStringLiteral("true") : QStringLiteral("false"), *uid));
    try {
        if (flagged) {
            Json row = Json::object();
            row["user_id"] = toJson(*uid);
            row["card_id"] = toJson(cardId);
            Json rows = Json::array();
            rows.push_back(std::move(row));
            // The row is matched by user and card, so flagging a card twice leaves one row. The
            // delete below filters by the same pair.
            auto pending = upsertRows(m_context.client(), QStringLiteral("card_flags"),
                                      std::move(rows), QStringLiteral("user_id,card_id"), true);
            co_await pending;
            logPlain(kFlagOpener + QStringLiteral("setCardFlag: upsert OK"));
        } else {
            QUrlQuery query;
            addParam(query, QStringLiteral("user_id"), eq(*uid));
            addParam(query, QStringLiteral("card_id"), eq(cardId));
            auto pending = deleteRows(m_context.client(), QStringLiteral("card_flags"), query);
            co_await pending;
            logPlain(kFlagOpener + QStringLiteral("setCardFlag: delete OK"));
        }
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("setCardFlag failed: ") + caughtErrorText());
        // Rethrown so that sendFlagChanges leaves this change out of its answer and the entry
        // stays queued.
        throw;
    }
}

// An empty set and no value mean different things: empty says that the read worked and nothing is
// flagged, no value says that the flags are unknown and must not be taken as cleared.
QCoro::Task<std::optional<QSet<QString>>> LibraryEdits::loadFlaggedCardIds()
{
    const auto uid = m_context.userId();
    if (!uid)
        co_return std::nullopt;
    try {
        QUrlQuery query;
        addParam(query, QStringLiteral("select"), QStringLiteral("card_id"));
        addParam(query, QStringLiteral("user_id"), eq(*uid));
        auto pending = selectRows(m_context.client(), QStringLiteral("card_flags"), query);
        const QStringList flagged = columnTexts(co_await pending, "card_id");
        co_return QSet<QString>(flagged.cbegin(), flagged.cend());
    } catch (...) {
        logLine(LogKind::Warning,
                QStringLiteral("loadFlaggedCardIds failed: ") + caughtErrorText());
    }
    co_return std::nullopt;
}

// Sends the changes one after another. One that fails is logged and left out while the later ones
// still go; a sign-out ends the loop, and what was sent until then is answered.
QCoro::Task<OrderedMap<QString, bool>>
LibraryEdits::sendFlagChanges(OrderedMap<QString, bool> changes)
{
    OrderedMap<QString, bool> sent;
    for (const auto& [cardId, flagged] : changes) {
        // Signed out setCardFlag does nothing, which must not count as sent.
        if (!m_context.isAuthenticated())
            break;
        try {
            auto pending = setCardFlag(cardId, flagged);
            co_await pending;
            sent.insert(cardId, flagged);
        } catch (...) {
            logLine(LogKind::Warning,
                    QStringLiteral("Pending flag change failed for %1 (will retry): %2")
                        .arg(cardId, caughtErrorText()));
        }
    }
    co_return sent;
}

void LibraryEdits::dropSentFlagChanges(OrderedMap<QString, bool>& queue,
                                       const OrderedMap<QString, bool>& sent)
{
    // Values are compared as well as ids because the queue may change while its copy is being
    // sent. If a card was sent as true and has since been switched to false, the queue holds
    // false, the values differ and the entry stays for the next send; if it still holds true, it
    // is removed.
    for (const auto& [cardId, value] : sent) {
        const bool* queued = queue.find(cardId);
        if (queued && *queued == value)
            queue.remove(cardId);
    }
}

// ---- attachment rows

QCoro::Task<QHash<QString, QString>> LibraryEdits::syncCardAttachments(QList<FlashSet> sets)
{
    // Set id to message, for content refusals only. Other failures are just logged, so an id that
    // is absent here does not prove that the set's rows were written.
    QHash<QString, QString> refused;
    const auto uid = m_context.userId();
    if (!uid) {
        logLine(LogKind::Failure, QStringLiteral("syncCardAttachments: Not authenticated"));
        co_return refused;
    }
    for (const FlashSet& set : sets) {
        // A set goes on when it has no originSharedId or one equal to its own id; one that names
        // another set is passed over.
        if (set.originSharedId && *set.originSharedId != set.id)
            continue;
        if (set.cards.isEmpty())
            continue;
        // The rows are deleted before they are written again: a label the backend refuses
        // would leave the public set's readers without any of its files.
        if (set.isPublic && hasBlockedLabel(set)) {
            logLine(LogKind::Warning,
                    QStringLiteral("syncCardAttachments: deck=%1 keeps its rows, a label conflicts "
                                   "with the Community Guidelines")
                        .arg(set.id));
            refused.insert(set.id, kSetCardsConflictMessage.toString());
            continue;
        }
        logLine(LogKind::Upload, QStringLiteral("syncCardAttachments: deck=") + set.id +
                                     QStringLiteral(" cards=") + QString::number(set.cards.size()));
        try {
            // The delete comes before the check for empty rows, so a set whose last attachment was
            // removed loses its old rows too. If it fails, the upsert is still tried, as it
            // matches rows by deck, card and storage key.
            auto deleting = m_context.deleteAttachmentRows(set.id, idsOf(set.cards));
            co_await deleting;
        } catch (...) {
            logLine(LogKind::Warning,
                    QStringLiteral(" syncCardAttachments: delete failed for deck=%1: %2")
                        .arg(set.id, caughtErrorText()));
        }

        Json rows = Json::array();
        QSet<QPair<QString, QString>> seen;
        for (const FlashCard& card : set.cards) {
            for (const CardAttachment& attachment : card.attachments) {
                if (!attachment.isUploaded || !attachment.storageKey)
                    continue;
                // The deck is the same throughout this loop, so card and storage key complete the
                // upsert's key, and the request carries at most one row for each key. If a card
                // lists the same file twice, the first entry is kept.
                const QPair<QString, QString> key{card.id, *attachment.storageKey};
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                rows.push_back(LibraryRows::attachmentRow(set.id, card.id, attachment, *uid));
            }
        }
        if (rows.empty()) {
            logPlain(kNoteOpener +
                     QStringLiteral(" syncCardAttachments: No attachments to upsert for deck=") +
                     set.id);
            continue;
        }
        try {
            // Passed without std::move because the log lines after the wait still read the number
            // of rows and, on a failure, the first of them.
            auto pending = upsertRows(m_context.client(), QStringLiteral("card_attachments"), rows,
                                      QStringLiteral("deck_id,card_id,storage_key"), true);
            co_await pending;
            logLine(LogKind::Success, QStringLiteral("syncCardAttachments: Upserted ") +
                                          QString::number(rows.size()) +
                                          QStringLiteral(" rows for deck=") + set.id);
        } catch (...) {
            // Has to run inside the handler, where std::current_exception refers to this failure.
            // Without a message the failure is only logged, and the next set follows.
            if (const auto message = SyncContext::contentRefusal(std::current_exception()))
                refused.insert(set.id, *message);
            logLine(LogKind::Failure,
                    QStringLiteral("syncCardAttachments: insert failed for deck=%1: %2")
                        .arg(set.id, caughtErrorText()));
            Json sample = Json::array();
            // The bound is the smaller of 3 and the row count: 2 rows log 2, 50 rows log 3.
            for (std::size_t i = 0; i < std::min<std::size_t>(3, rows.size()); ++i)
                sample.push_back(rows[i]);
            logLine(LogKind::Failure, QStringLiteral("uniqueRows sample: ") +
                                          QString::fromStdString(dumpJson(sample)));
        }
    }
    co_return refused;
}

} // namespace tavora
