/*
 * Holds the logic of one editable card, from loading a stored card through edits to the record
 * that gets saved. Texts and options stay exactly as typed while editing; trimming and dropping
 * blank options happen in the checks and in toData(). The mode decides which answer fields count,
 * and the fields of the other modes stay in the draft untouched.
 */
#include "card_draft.h"

#include <algorithm>

namespace tavora::cards {

namespace {

// An attachment on both sides counts for either side here, whereas attachmentIndicesFor() wants an
// exact match.
bool anyOnSide(const QList<CardAttachment>& attachments, AttachmentSide side)
{
    return std::ranges::any_of(attachments, [side](const CardAttachment& a) {
        return a.side == side || a.side == AttachmentSide::both;
    });
}

// Order and duplicates are kept: "  A ", " ", "A" gives "A", "A".
QStringList filledOptions(const QStringList& options)
{
    QStringList out;
    for (const QString& option : options) {
        const QString trimmed = option.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}

} // namespace

QString answerModeLabel(AnswerMode mode)
{
    switch (mode) {
    case AnswerMode::text:
        return QStringLiteral("Text");
    case AnswerMode::mcq:
        return QStringLiteral("MCQ");
    case AnswerMode::table:
        return QStringLiteral("Table");
    }
    return {};
}

CardDraft CardDraft::fromCard(const FlashCard& card)
{
    CardDraft draft;
    draft.question = card.question;
    draft.answer = card.answer;
    draft.attachments = card.attachments;
    draft.table = card.table;
    draft.options = card.options;
    // A table wins over options, so a card with both opens in table mode.
    if (card.table)
        draft.mode = AnswerMode::table;
    else if (!card.options.isEmpty())
        draft.mode = AnswerMode::mcq;
    return draft;
}

void CardDraft::addOption(const QString& text)
{
    options.append(text);
}

void CardDraft::removeOption(qsizetype index)
{
    if (index < 0 || index >= options.size())
        return;
    options.removeAt(index);
}

void CardDraft::setMode(AnswerMode next)
{
    mode = next;
    if (next == AnswerMode::mcq && options.isEmpty())
        addOption();
}

void CardDraft::reverse()
{
    // In multiple choice the correct option stands in for the answer text, which that mode does
    // not use.
    if (mode == AnswerMode::mcq && !options.isEmpty())
        std::swap(question, options[0]);
    else
        std::swap(question, answer);
    for (CardAttachment& attachment : attachments) {
        // The else matters: a second plain check would turn an attachment straight back.
        if (attachment.side == AttachmentSide::question)
            attachment = attachment.copyWith({.side = AttachmentSide::answer});
        else if (attachment.side == AttachmentSide::answer)
            attachment = attachment.copyWith({.side = AttachmentSide::question});
    }
}

bool CardDraft::hasQuestion() const
{
    return !question.trimmed().isEmpty() || anyOnSide(attachments, AttachmentSide::question);
}

bool CardDraft::hasAnswerSide() const
{
    return !answer.trimmed().isEmpty() || anyOnSide(attachments, AttachmentSide::answer);
}

bool CardDraft::isComplete() const
{
    switch (mode) {
    case AnswerMode::text:
        return hasQuestion() && hasAnswerSide();
    case AnswerMode::mcq:
        // One filled option is enough, at whatever index it stands.
        return hasQuestion() && !filledOptions(options).isEmpty();
    case AnswerMode::table:
        return table.has_value();
    }
    return false;
}

// Ignores the mode, so content typed under another mode still counts.
bool CardDraft::isTouched() const
{
    return !question.trimmed().isEmpty() || !answer.trimmed().isEmpty() ||
           !filledOptions(options).isEmpty() || !attachments.isEmpty() || table.has_value();
}

CardDraftData CardDraft::toData() const
{
    CardDraftData data;
    data.question = question.trimmed();
    if (mode == AnswerMode::mcq) {
        data.options = filledOptions(options);
        // Taken after blanks are dropped: options "", "B" store "B" as the answer.
        if (!data.options.isEmpty())
            data.answer = data.options.first();
    } else if (mode == AnswerMode::text) {
        data.answer = answer.trimmed();
    }
    data.attachments = attachments;
    if (mode == AnswerMode::table)
        data.table = table;
    return data;
}

QList<qsizetype> CardDraft::attachmentIndicesFor(AttachmentSide side) const
{
    QList<qsizetype> out;
    for (qsizetype i = 0; i < attachments.size(); ++i)
        if (attachments[i].side == side)
            out.append(i);
    return out;
}

} // namespace tavora::cards
