/*
 * Runs the fact check and the duplicate search as coroutines of one shape: refuse a set that is
 * missing, too small or already being worked on, note its id as running, wait for the model,
 * report, and take the id out again. Each tool has its own set of running ids, so the two can work
 * on one set at the same time. runningChanged follows each change to those ids; a refused start
 * emits nothing. After a wait the object may be gone, so members are touched again only once the
 * guard has been checked.
 */
#include "set_ai_tools.h"

#include <QWidget>
#include <algorithm>

#include "fact_check_run.h"
#include "local_duplicate_finder.h"
#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets {

namespace {

// Both finders may report the same two cards; the higher score stands for the pair.
QList<DuplicatePair> mergedPairs(QList<DuplicatePair> pairs, const QList<DuplicatePair>& more)
{
    // The order within a pair does not count: 0 and 3 at 0.9 against 3 and 0 at 0.6 is one pair
    // and keeps 0.9. On equal scores the pair already in the list stays. Both lists must index the
    // same cards.
    for (const DuplicatePair& extra : more) {
        const auto same = std::find_if(pairs.begin(), pairs.end(), [&](const DuplicatePair& p) {
            return std::minmax(p.indexA, p.indexB) == std::minmax(extra.indexA, extra.indexB);
        });
        if (same == pairs.end())
            pairs.append(extra);
        else if (extra.similarity > same->similarity)
            *same = extra;
    }
    return pairs;
}

} // namespace

SetAiTools::SetAiTools(AiService& ai, FlashRepository& repository, ReviewDuplicates review,
                       QObject* parent)
    : QObject(parent), m_ai(ai), m_repository(repository), m_review(std::move(review))
{
}

void SetAiTools::tell(const QPointer<QWidget>& anchor, const QString& text)
{
    if (!anchor)
        return;
    if (SnackBarHost* snacks = SnackBarHost::of(anchor))
        snacks->showMessage(text);
}

QCoro::Task<> SetAiTools::runFactCheck(QString setId, QPointer<QWidget> anchor)
{
    const auto set = m_repository.getSetById(setId);
    if (m_factChecking.contains(setId) || !set || set->cards.isEmpty())
        co_return;
    // Taken before the first wait, so it can tell afterwards whether this object was destroyed
    // meanwhile.
    const ObjectGuard alive(this);
    m_factChecking.insert(setId);
    emit runningChanged(setId);

    // The model answers with places in the list as it is now. The run turns them back into card
    // ids, so cards added during the wait do not shift a verdict.
    const FactCheckRun run(set->cards);
    const auto texts = l10n(anchor);
    QString message;
    try {
        auto asking = m_ai.factCheckCards(run.items());
        const auto results = co_await std::move(asking);
        if (!alive)
            co_return;
        if (!results) {
            message = texts->factCheckFailed();
        } else if (const auto flagged = run.verdicts(*results); !flagged) {
            // An answer naming a card that was not sent fails as a whole, and none of its verdicts
            // is stored.
            message = texts->factCheckFailed();
        } else {
            qsizetype stored = 0;
            for (const FactCheckVerdict& verdict : *flagged) {
                // A card deleted while the model worked has nothing left to flag.
                const auto current = m_repository.getSetById(setId);
                if (!current || !current->findCard(verdict.cardId))
                    continue;
                auto storing = m_repository.updateCardAiVerdict(setId, verdict.cardId,
                                                                verdict.verdict, verdict.note);
                co_await std::move(storing);
                if (!alive)
                    co_return;
                // Counts only the verdicts written: with two flagged cards, one of them deleted
                // meanwhile, the message speaks of one.
                ++stored;
            }
            message =
                stored > 0 ? FactCheckRun::flaggedMessage(stored) : texts->allCardsLookCorrect();
        }
    } catch (const std::exception& e) {
        logLine(LogKind::Failure,
                QStringLiteral("Fact check failed: ") + QString::fromUtf8(e.what()));
        message = texts->factCheckFailed();
    }
    if (!alive)
        co_return;
    tell(anchor, message);
    m_factChecking.remove(setId);
    emit runningChanged(setId);
}

QCoro::Task<> SetAiTools::runFindDuplicates(QString setId, QPointer<QWidget> anchor)
{
    const auto set = m_repository.getSetById(setId);
    if (m_findingDuplicates.contains(setId) || !set || set->cards.size() < 2)
        co_return;
    const ObjectGuard alive(this);
    m_findingDuplicates.insert(setId);
    emit runningChanged(setId);

    // Pair indices from both finders refer to this filtered list, not to the set, which is why the
    // review receives it as well.
    const QList<FlashCard> sent = DuplicateReview::cardsToSend(set->cards);
    auto asking = m_ai.findDuplicates(DuplicateReview::items(sent));
    const auto found = co_await std::move(asking);
    if (!alive)
        co_return;
    const QList<DuplicatePair> pairs =
        mergedPairs(LocalDuplicateFinder::find(sent), found.value_or(QList<DuplicatePair>()));
    // With fewer than two questions nothing was asked, so nothing can have failed.
    const bool failed = !found && sent.size() >= 2;
    if (pairs.isEmpty()) {
        tell(anchor, failed ? duplicatesFailedMessage() : noDuplicatesMessage());
    } else if (anchor) {
        if (failed)
            tell(anchor, localOnlyMessage());
        auto reviewing = m_review(anchor, setId, DuplicateReview(pairs, sent));
        // The id stays marked as running until the review is done, so a second search of the set
        // is refused while the user is still deciding.
        co_await std::move(reviewing);
        if (!alive)
            co_return;
    }
    m_findingDuplicates.remove(setId);
    emit runningChanged(setId);
}

} // namespace tavora::sets
