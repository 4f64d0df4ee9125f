/*
 * Brings one of the user's own sets in line with its shared deck: it reads the deck, pushes the
 * local cards the plan selects, pulls the deck's changes and merges them into the repository. Each
 * co_await lets other code run, so the set is fetched again and the sync object tested again
 * before they are relied on. Errors after the start do not leave run(); they end up as text in the
 * report.
 */
#include "collaborate_sync.h"

#include <QSet>
#include <stdexcept>

#include "src/core/log.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::sets {

namespace {

QSet<QString> cardIdsOf(const FlashSet& set)
{
    QSet<QString> ids;
    for (const FlashCard& card : set.cards)
        ids.insert(card.id);
    return ids;
}

} // namespace

CollaborateSync::CollaborateSync(FlashRepository& repository, SupabaseSync* sync)
    : m_repository(repository), m_sync(sync)
{
}

QCoro::Task<CollaborateRunReport> CollaborateSync::run(QString setId)
{
    CollaborateRunReport report;
    if (!m_sync || !m_sync->isAuthenticated())
        co_return report;
    auto set = m_repository.getSetById(setId);
    if (!set) {
        // A set only shared with the user has no copy here to merge into.
        logLine(LogKind::Warning, QStringLiteral("Collaborate sync skipped: no own set ") + setId);
        co_return report;
    }
    // Set only past both early returns, so a run that fails later still counts as one that ran,
    // with `error` filled in.
    report.ran = true;
    // A set that came from a shared deck syncs with that deck, any other with the deck under its
    // own id.
    const QString deckId =
        set->originSharedId && !set->originSharedId->isEmpty() ? *set->originSharedId : set->id;
    logPlain(QString(60, QChar(0x2550)));
    logPlain(QStringLiteral("🔄 COLLABORATE SYNC START"));
    logPlain(QStringLiteral("   Local id: ") + set->id);
    logPlain(QStringLiteral("   originSharedId: ") +
             set->originSharedId.value_or(QStringLiteral("null")));
    logPlain(QStringLiteral("   Target deck: ") + deckId);
    logPlain(QStringLiteral("   Local cards: ") + QString::number(set->cards.size()));
    try {
        // The deck's rows, deleted ones included, so that a card removed there is not taken
        // for one made here and pushed back.
        auto reading = m_sync->fetchCollaborateOrigin(deckId);
        const std::optional<CollaborateOrigin> origin = co_await reading;
        if (!origin)
            throw std::runtime_error("the shared deck cannot be read");
        // The set may have been edited or deleted during the wait, and the plan must compare the
        // cards as they are now.
        set = m_repository.getSetById(setId);
        if (!set)
            throw std::runtime_error("the set was deleted");
        SupabaseSync::CollaboratePlan plan = SupabaseSync::planCollaboratePush(set->cards, *origin);
        // Taken from the plan before anything is sent, so after a failed push it still holds the
        // planned number.
        report.pushed = int(plan.push.size());
        logPlain(QStringLiteral("   Dirty cards to push: %1 / %2")
                     .arg(plan.push.size())
                     .arg(set->cards.size()));
        if (!plan.push.isEmpty()) {
            // A set of ids, so a card with several files waiting is listed once. Files go up
            // before the rows, because the pushed rows have to contain the storage keys; plan.push
            // is refreshed for that reason.
            QSet<QString> withFiles;
            for (const FlashCard& card : std::as_const(plan.push))
                for (const CardAttachment& attachment : card.attachments)
                    if (!attachment.isUploaded)
                        withFiles.insert(card.id);
            if (!withFiles.isEmpty()) {
                auto uploading = m_repository.uploadCollaborateAttachmentsForCards(withFiles, *set);
                co_await uploading;
                // The cards now carry their storage keys.
                if (const auto now = m_repository.getSetById(setId))
                    for (FlashCard& card : plan.push)
                        if (const FlashCard* fresh = now->findCard(card.id))
                            card = *fresh;
            }
            if (!m_sync)
                throw std::runtime_error("signed out");
            auto pushing = m_sync->pushCardChanges(plan.push, deckId);
            co_await pushing;
        }
        if (!m_sync)
            throw std::runtime_error("signed out");
        // Pulling comes after the push, so the deck has already received the local changes when
        // its rows are merged back.
        auto pulling = m_sync->pullCollaborateChanges(deckId);
        const QList<FlashCard> pulled = co_await pulling;

        // One synchronous step from here on: counted and merged against the same list.
        set = m_repository.getSetById(setId);
        if (!set)
            throw std::runtime_error("the set was deleted");
        const QSet<QString> before = cardIdsOf(*set);
        m_repository.applyCollaborateCards(setId, pulled, plan.deletedInOrigin);
        const auto merged = m_repository.getSetById(setId);
        const QSet<QString> after = merged ? cardIdsOf(*merged) : QSet<QString>();
        // A pulled card counts as updated if it was here before and as added if the merge brought
        // it in; one that is in neither list was not taken over and is not counted.
        for (const FlashCard& card : pulled) {
            if (before.contains(card.id))
                ++report.updated;
            else if (after.contains(card.id))
                ++report.added;
        }
        // Worked out from the totals: 10 cards before, 2 added and 9 after give 10 + 2 - 9 = 3
        // removed. The lower bound keeps the number from going negative if the merged set holds
        // more than the counted additions explain.
        report.removed = std::max(0, int(before.size()) + report.added - int(after.size()));
        logLine(LogKind::Success, QStringLiteral("COLLABORATE SYNC COMPLETE"));
        logPlain(QStringLiteral("   Pushed: %1 dirty, Updated: %2, Added: %3, Removed: %4")
                     .arg(report.pushed)
                     .arg(report.updated)
                     .arg(report.added)
                     .arg(report.removed));
        logPlain(QStringLiteral("   Local cards now: ") + QString::number(after.size()));
    } catch (...) {
        // Called inside the handler, while the exception it describes is still current. Counts
        // filled in so far stay in the report.
        report.error = rest_requests::caughtErrorText();
        logLine(LogKind::Failure, QStringLiteral("Collaborate sync failed: ") + *report.error);
    }
    co_return report;
}

QString CollaborateSync::completeText(const CollaborateRunReport& report)
{
    return QStringLiteral("Collaborate sync complete: %1 new, %2 updated.")
        .arg(report.added)
        .arg(report.updated);
}

QString CollaborateSync::manualSummary(int before, int after)
{
    // Works from the two totals alone: 10 before and 13 after give "+3 cards added from cloud".
    QString text = QStringLiteral("✓ Sync complete!\nLocal: %1 cards → Cloud: %2 cards\n")
                       .arg(before)
                       .arg(after);
    if (after > before)
        text += QStringLiteral("+%1 cards added from cloud").arg(after - before);
    else
        text += QStringLiteral("Already in sync");
    return text;
}

} // namespace tavora::sets
