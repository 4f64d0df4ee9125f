/*
 * Generates AI media for the cards of one set: it reads the set and the tier, picks the cards,
 * asks for confirmation, then runs the batch under a progress dialog and reports the successes.
 * Widgets may vanish during a co_await, so they are held in QPointers and tested again afterwards.
 * The repository and the AI service are used by reference across those waits and must outlive the
 * coroutine.
 */
#include "bulk_ai_commands.h"

#include <QPointer>

#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets {

QCoro::Task<> generateMediaForSetCommand(QWidget* anchor, FlashRepository& repository,
                                         AiService& ai, QString setId, BulkMediaKind kind)
{
    const QPointer<QWidget> page(anchor);
    // Taken now: the page may be gone by the end, the window's snack bar is not.
    const QPointer<SnackBarHost> snacks(SnackBarHost::of(anchor));
    const QPointer<QWidget> host(ModalOverlay::overlayHost(anchor));
    const auto set = repository.getSetById(setId);
    if (!set)
        co_return;
    auto reading = ai.getTier();
    const QString tier = co_await std::move(reading);
    if (!page)
        co_return;
    const QList<FlashCard> cards = BulkAiMedia::cardsToProcess(*set, kind);
    if (cards.isEmpty()) {
        if (snacks)
            snacks->showMessage(BulkAiMedia::nothingToDoMessage(kind));
        co_return;
    }
    auto asking = confirm(page, {.title = BulkAiMedia::confirmTitle(kind, cards.size()),
                                 .message = BulkAiMedia::confirmText(kind, set->name),
                                 .confirmLabel = QStringLiteral("Generate")});
    // The last point where a closed page stops the work; after this the batch runs on without it.
    if (!co_await std::move(asking) || !page || !host)
        co_return;

    const QPointer<ProgressDialog> progress(
        new ProgressDialog(host, QString(), BulkAiMedia::progressText(kind, 0, cards.size())));
    progress->setProgress(0.0);
    progress->open();
    const qsizetype total = cards.size();
    auto running =
        BulkAiMedia::run(repository, setId, cards, BulkAiMedia::generator(ai, kind, tier),
                         [progress, kind, total](qsizetype done) {
                             // The dialog may be gone before the batch ends. The division below is
                             // sound because an empty card list returned earlier; 3 of 12 cards
                             // give 0.25.
                             if (!progress)
                                 return;
                             progress->setMessage(BulkAiMedia::progressText(kind, done, total));
                             progress->setProgress(double(done) / double(total));
                         });
    const qsizetype successes = co_await std::move(running);
    if (progress)
        progress->finish();
    if (page && snacks)
        snacks->showMessage(BulkAiMedia::doneMessage(kind, successes));
}

} // namespace tavora::sets
