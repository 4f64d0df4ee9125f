#pragma once

#include <QList>
#include <QStringList>
#include <memory>

#include "card_draft.h"

namespace tavora {
class FlashRepository;
}

namespace tavora::cards {

struct CardComposerResult {
    QList<CardDraftData> drafts;
};

// The composer's list of drafts without any widget: never empty, a blank draft waits at the
// end while composing new cards (not while editing given ones).
class ComposerDrafts {
public:
    explicit ComposerDrafts(const QList<FlashCard>& initialCards = {}, bool embedded = false);

    const QList<std::shared_ptr<CardDraft>>& drafts() const { return m_drafts; }
    bool isEditing() const { return m_editing; }

    // After every change: appends a blank draft when the last one became a card.
    void draftChanged();
    // An import's cards in place of every draft; refused (false) while editing a given card,
    // whose draft must not be swapped for other cards.
    bool replaceAll(const QList<CardDraft>& drafts);
    bool canSave() const;
    CardComposerResult selectedDrafts() const;
    // What the embedded composer reports: every touched draft, in page order.
    QList<CardDraftData> touchedDrafts() const;

    // "question: correct answer" of the other multiple-choice drafts, at most 20.
    QStringList distractorContext(const CardDraft& except) const;

private:
    QList<std::shared_ptr<CardDraft>> m_drafts;
    bool m_editing = false;
};

// Writes wrong answers into options 1..n, adding options as needed; option 0 and any after
// n stay.
void applyDistractors(CardDraft& draft, const QStringList& wrongAnswers);

// The text offered for a generated pronunciation: the correct choice or the answer, else the
// question.
QString pronunciationPrefill(const CardDraft& draft);

// Attachments the composer makes itself.
CardAttachment diagramAttachment(const QString& json, AttachmentSide side);
CardAttachment aiImageAttachment(const QString& url, AttachmentSide side);
CardAttachment pronunciationAttachment(const QString& url, AttachmentSide side);

// Stores the result: with `cardId` the first draft replaces that card, otherwise all drafts
// are added to the set. The number of cards written.
qsizetype saveComposerResult(FlashRepository& repository, const QString& setId,
                             const QString& cardId, const CardComposerResult& result);

} // namespace tavora::cards
