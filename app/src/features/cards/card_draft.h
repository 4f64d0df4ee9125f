#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

#include "src/shared/data/repository/library_changes.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::cards {

// The composer hands its cards over in exactly the shape the repository adds them in.
using CardDraftData = CardRecord;

enum class AnswerMode { text, mcq, table };

QString answerModeLabel(AnswerMode mode);

// One editable card of the composer. Option 0 is the correct answer, the others wrong ones.
class CardDraft {
public:
    CardDraft() = default;
    static CardDraft fromCard(const FlashCard& card);

    QString question;
    QString answer;
    QStringList options;
    QList<CardAttachment> attachments;
    std::set<AttachmentSide> generatingImageSides;
    std::optional<FlashTable> table;
    AnswerMode mode = AnswerMode::text;

    void addOption(const QString& text = {});
    // Out-of-range indices change nothing.
    void removeOption(qsizetype index);
    // Choosing multiple choice on a draft without options gives it an empty correct answer.
    void setMode(AnswerMode next);
    // Swaps the prompt with the answer (or the correct option) and moves the attachments of
    // one side to the other; attachments on both sides stay.
    void reverse();

    bool hasQuestion() const;
    bool hasAnswerSide() const;
    bool isComplete() const;
    bool isTouched() const;
    CardDraftData toData() const;

    // Positions of the attachments whose side is exactly `side`.
    QList<qsizetype> attachmentIndicesFor(AttachmentSide side) const;
};

} // namespace tavora::cards
