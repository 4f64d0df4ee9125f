/*
 * Finds the cards of a set that lack an image or audio, asks the AI service for each and files
 * what comes back on the card. cardsToProcess picks the cards, generator wraps the service call in
 * a callable, and run awaits that callable card by card and writes through the repository. run
 * sees neither the service nor the kind, so a test can hand it a callable of its own. No state is
 * kept between calls.
 */
#include "bulk_ai_media.h"

#include <algorithm>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"

namespace tavora::sets {

namespace {

// Whatever is not images counts as audio, here and in the other two-way choices below, so a new
// BulkMediaKind would pass as audio without a compile error.
AttachmentType typeOf(BulkMediaKind kind)
{
    return kind == BulkMediaKind::images ? AttachmentType::image : AttachmentType::audio;
}

QString cards(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" card") +
           (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString BulkAiMedia::noun(BulkMediaKind kind)
{
    return kind == BulkMediaKind::images ? QStringLiteral("image") : QStringLiteral("audio");
}

QList<FlashCard> BulkAiMedia::cardsToProcess(const FlashSet& set, BulkMediaKind kind)
{
    QList<FlashCard> selected;
    for (const FlashCard& card : set.cards) {
        if (card.question.trimmed().isEmpty())
            continue;
        const bool has = std::any_of(
            card.attachments.cbegin(), card.attachments.cend(),
            [kind](const CardAttachment& attachment) { return attachment.type == typeOf(kind); });
        if (!has)
            selected.append(card);
    }
    return selected;
}

QString BulkAiMedia::imagePrompt(const FlashCard& card)
{
    return QStringLiteral("A clear, simple educational illustration for a flashcard. Concept: \"") +
           card.question + QStringLiteral("\" → \"") + card.answer +
           QStringLiteral("\". Clean, minimal, labeled if helpful.");
}

CardAttachment BulkAiMedia::attachment(BulkMediaKind kind, const QString& url)
{
    CardAttachment made;
    made.path = url;
    made.type = typeOf(kind);
    made.label =
        kind == BulkMediaKind::images ? QStringLiteral("ai") : QStringLiteral("pronunciation");
    made.side = kind == BulkMediaKind::images ? AttachmentSide::answer : AttachmentSide::question;
    made.isUploaded = true;
    return made;
}

BulkAiMedia::Generator BulkAiMedia::generator(AiService& ai, BulkMediaKind kind, QString tier)
{
    // The captures live in the callable, not in the coroutine it starts, so the callable must
    // outlive each task it returns. ai is held by reference and must outlive both.
    return [&ai, kind, tier](FlashCard card) -> QCoro::Task<std::optional<CardAttachment>> {
        std::optional<QString> url;
        if (kind == BulkMediaKind::images) {
            auto asking = ai.generateImage(imagePrompt(card), tier);
            url = co_await std::move(asking);
        } else {
            auto asking = ai.generatePronunciation(card.question, tier);
            url = co_await std::move(asking);
        }
        // An empty URL counts as no result, so no attachment with an empty path is filed.
        if (!url || url->isEmpty())
            co_return std::nullopt;
        co_return attachment(kind, *url);
    };
}

QString BulkAiMedia::nothingToDoMessage(BulkMediaKind kind)
{
    return QStringLiteral("Every card already has ") + noun(kind) + u'.';
}

QString BulkAiMedia::confirmTitle(BulkMediaKind kind, qsizetype count)
{
    return QStringLiteral("Generate ") + noun(kind) + QStringLiteral(" for ") + cards(count) + u'?';
}

QString BulkAiMedia::confirmText(BulkMediaKind kind, const QString& setName)
{
    return QStringLiteral("Creates ") + noun(kind) + QStringLiteral(" for every card in \"") +
           setName + QStringLiteral("\" that doesn't have it yet.");
}

QString BulkAiMedia::progressText(BulkMediaKind kind, qsizetype done, qsizetype total)
{
    return QStringLiteral("Generating ") + noun(kind) + QStringLiteral("… ") +
           QString::number(done) + QStringLiteral(" / ") + QString::number(total);
}

QString BulkAiMedia::doneMessage(BulkMediaKind kind, qsizetype successes)
{
    if (successes == 0)
        return QStringLiteral("Could not generate ") + noun(kind) +
               QStringLiteral(". Please try again.");
    return QStringLiteral("Added ") + noun(kind) + QStringLiteral(" to ") + cards(successes) + u'.';
}

// The list and the callables are taken by value because the coroutine reads them after it
// suspends. The repository is a reference and must last until the task ends.
QCoro::Task<qsizetype> BulkAiMedia::run(FlashRepository& repository, QString setId,
                                        QList<FlashCard> cards, Generator generate,
                                        std::function<void(qsizetype)> progress)
{
    qsizetype processed = 0;
    qsizetype successes = 0;
    for (const FlashCard& card : cards) {
        std::optional<CardAttachment> made;
        try {
            auto generating = generate(card);
            made = co_await std::move(generating);
        } catch (const std::exception& e) {
            logLine(LogKind::Failure,
                    QStringLiteral("Bulk media failed for a card: ") + QString::fromUtf8(e.what()));
        }
        // The card as it is now: the user may have edited it while the model worked. Filing
        // the attachment as a card change stamps the card, so the next sync sends it.
        const auto set = repository.getSetById(setId);
        // current points into set, so set must stay in scope while it is used. It is null when the
        // set or the card went away during the wait, and the result is then dropped.
        const FlashCard* current = set ? set->findCard(card.id) : nullptr;
        if (made && current) {
            // Text and attachments come from current, not from card, whose copy dates from before
            // the wait and would undo an edit.
            QList<CardAttachment> attachments = current->attachments;
            attachments.append(*made);
            repository.updateCard(setId, card.id, current->question, current->answer,
                                  std::move(attachments));
            ++successes;
        }
        // Failures count too, so progress ends at the number of cards: with the second of three
        // failing it reports 1, 2, 3 and the result is 2.
        ++processed;
        if (progress)
            progress(processed);
    }
    co_return successes;
}

} // namespace tavora::sets
