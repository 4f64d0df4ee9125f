/*
 * Keeps the composer's list of drafts, decides when a new blank one is due, and picks out the
 * drafts to report or save. The constructor and replaceAll fill the list, and draftChanged has to
 * be called after an edit for the next blank draft to appear. The free functions fill in wrong
 * choices, build attachments and pass the finished result to the repository.
 */
#include "composer_drafts.h"

#include "src/shared/data/flash_repository.h"

namespace tavora::cards {

namespace {
constexpr qsizetype kMaxDistractorContext = 20;
}

// Given cards count as editing only outside the embedded composer. An embedded one may start with
// cards and still gets a blank draft at the end.
ComposerDrafts::ComposerDrafts(const QList<FlashCard>& initialCards, bool embedded)
    : m_editing(!initialCards.isEmpty() && !embedded)
{
    for (const FlashCard& card : initialCards)
        m_drafts.append(std::make_shared<CardDraft>(CardDraft::fromCard(card)));
    // Other code may count on at least one draft being there, so an empty start gets a blank one.
    if (m_drafts.isEmpty())
        m_drafts.append(std::make_shared<CardDraft>());
}

void ComposerDrafts::draftChanged()
{
    if (m_drafts.isEmpty() || m_editing)
        return;
    const CardDraft& last = *m_drafts.last();
    // Both conditions are needed: a blank must not follow a draft that is still unfinished, nor
    // one the user hasn't touched.
    if (last.isTouched() && last.isComplete())
        m_drafts.append(std::make_shared<CardDraft>());
}

bool ComposerDrafts::replaceAll(const QList<CardDraft>& drafts)
{
    if (m_editing || drafts.isEmpty())
        return false;
    // Each import makes new draft objects. A shared pointer taken from drafts() earlier keeps its
    // old draft alive, but that draft is no longer part of the list.
    m_drafts.clear();
    for (const CardDraft& draft : drafts)
        m_drafts.append(std::make_shared<CardDraft>(draft));
    draftChanged();
    return true;
}

bool ComposerDrafts::canSave() const
{
    for (const auto& draft : m_drafts)
        if (draft->isComplete())
            return true;
    return false;
}

CardComposerResult ComposerDrafts::selectedDrafts() const
{
    CardComposerResult result;
    // Incomplete drafts, such as the waiting blank one, are left out here. touchedDrafts goes by
    // isTouched instead, so it can report half-filled drafts.
    for (const auto& draft : m_drafts)
        if (draft->isComplete())
            result.drafts.append(draft->toData());
    return result;
}

QList<CardDraftData> ComposerDrafts::touchedDrafts() const
{
    QList<CardDraftData> out;
    for (const auto& draft : m_drafts)
        if (draft->isTouched())
            out.append(draft->toData());
    return out;
}

QStringList ComposerDrafts::distractorContext(const CardDraft& except) const
{
    QStringList context;
    for (const auto& draft : m_drafts) {
        // The draft is recognised by its address, so the caller must pass the object from this
        // list; a copy would be counted as another draft.
        if (draft.get() == &except || draft->question.isEmpty() || draft->options.isEmpty() ||
            draft->options.first().isEmpty())
            continue;
        context.append(draft->question + QStringLiteral(": ") + draft->options.first());
        if (context.size() == kMaxDistractorContext)
            break;
    }
    return context;
}

void applyDistractors(CardDraft& draft, const QStringList& wrongAnswers)
{
    // Three wrong answers need four options, as option 0 is the correct one. The loop relies on
    // addOption making the list longer each time.
    while (draft.options.size() < wrongAnswers.size() + 1)
        draft.addOption();
    for (qsizetype i = 0; i < wrongAnswers.size(); ++i)
        draft.options[i + 1] = wrongAnswers[i];
}

QString pronunciationPrefill(const CardDraft& draft)
{
    QString text;
    if (draft.mode == AnswerMode::mcq)
        text = draft.options.isEmpty() ? QString() : draft.options.first().trimmed();
    else
        text = draft.answer.trimmed();
    // Text made only of blanks counts as missing, so the question takes its place.
    return text.isEmpty() ? draft.question.trimmed() : text;
}

CardAttachment diagramAttachment(const QString& json, AttachmentSide side)
{
    // Here path holds the diagram's JSON text itself, not the location of a file.
    return CardAttachment{.path = json,
                          .type = AttachmentType::diagram,
                          .label = QStringLiteral("user-diagram"),
                          .side = side,
                          .isUploaded = true};
}

CardAttachment aiImageAttachment(const QString& url, AttachmentSide side)
{
    return CardAttachment{.path = url,
                          .type = AttachmentType::image,
                          .label = QStringLiteral("ai-generated"),
                          .side = side,
                          .isUploaded = true};
}

CardAttachment pronunciationAttachment(const QString& url, AttachmentSide side)
{
    return CardAttachment{.path = url,
                          .type = AttachmentType::audio,
                          .label = QStringLiteral("pronunciation"),
                          .side = side,
                          .isUploaded = true};
}

qsizetype saveComposerResult(FlashRepository& repository, const QString& setId,
                             const QString& cardId, const CardComposerResult& result)
{
    if (result.drafts.isEmpty())
        return 0;
    // Only the first draft is written when a card is being replaced; further drafts in the result
    // are ignored.
    if (!cardId.isEmpty()) {
        const CardDraftData& first = result.drafts.first();
        repository.updateCard(setId, cardId, first.question, first.answer, first.attachments,
                              first.options, first.table);
        return 1;
    }
    // The repository puts each added card on top; handing them over last first keeps the
    // composing order when the set is read from the top.
    QList<CardRecord> records(result.drafts.rbegin(), result.drafts.rend());
    // The count comes from what the repository returns, not from the number of drafts handed over.
    return repository.addCardsToSet(records, setId).size();
}

} // namespace tavora::cards
