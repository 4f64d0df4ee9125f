#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/models/flash_entities.h"

namespace tavora {
class AiService;
class FlashRepository;
} // namespace tavora

namespace tavora::sets {

enum class BulkMediaKind { images, audio };

// AI-made media for a whole set: which cards get one, what is asked, and the loop that files
// each new attachment as a change of its card, so a sync carries it to the backend.
class BulkAiMedia {
public:
    using Generator = std::function<QCoro::Task<std::optional<CardAttachment>>(FlashCard card)>;

    static QString noun(BulkMediaKind kind);
    // In set order: cards with a question and no attachment of the kind on either side.
    static QList<FlashCard> cardsToProcess(const FlashSet& set, BulkMediaKind kind);
    static QString imagePrompt(const FlashCard& card);
    static CardAttachment attachment(BulkMediaKind kind, const QString& url);
    static Generator generator(AiService& ai, BulkMediaKind kind, QString tier);

    static QString nothingToDoMessage(BulkMediaKind kind);
    static QString confirmTitle(BulkMediaKind kind, qsizetype count);
    static QString confirmText(BulkMediaKind kind, const QString& setName);
    static QString progressText(BulkMediaKind kind, qsizetype done, qsizetype total);
    static QString doneMessage(BulkMediaKind kind, qsizetype successes);

    // One card after the other; a card that fails is skipped. `progress` hears the number of
    // cards processed. Answers the number of cards that got their attachment.
    static QCoro::Task<qsizetype> run(FlashRepository& repository, QString setId,
                                      QList<FlashCard> cards, Generator generate,
                                      std::function<void(qsizetype)> progress = {});
};

} // namespace tavora::sets
