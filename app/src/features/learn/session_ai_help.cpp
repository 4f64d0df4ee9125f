/*
 * Runs the AI requests for the card on screen and gathers their results in one state, which views
 * read again after each changed signal. A request notes the current showing, raises its busy flag
 * and waits; after the wait it touches members only if the object still lives and the showing is
 * the same. Showing a card raises the number and replaces the state, which is what makes older
 * replies stale. Saving changes the session's card first and the repository second.
 */
#include "session_ai_help.h"

#include <QPointer>

#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"

namespace tavora::learn {

SessionAiHelp::SessionAiHelp(AiService& ai, FlashRepository& repository, QString setId,
                             bool sendSavedHints, QObject* parent)
    : QObject(parent), m_ai(ai), m_repository(repository), m_setId(std::move(setId)),
      m_sendSavedHints(sendSavedHints)
{
}

void SessionAiHelp::showCard(const FlashCard& card)
{
    // A number rather than the card's id marks the showing, so a reply asked for before leaving a
    // card is stale even when the learner returns to it. The fresh state also lowers the busy
    // flags, which a dropped reply leaves alone.
    ++m_showing;
    m_card = card;
    m_state = State{};
    emit changed();
}

void SessionAiHelp::toggleSavedHints()
{
    m_state.savedHintsExpanded = !m_state.savedHintsExpanded;
    emit changed();
}

QCoro::Task<> SessionAiHelp::requestGrade(QString typedAnswer)
{
    // The coroutine can outlive this object. The pointer has to be tested before isCurrent(),
    // which reads a member.
    const QPointer<SessionAiHelp> self(this);
    const quint64 showing = m_showing;
    const FlashCard card = m_card;
    m_state.grading = true;
    emit changed();
    auto grading = m_ai.gradeAnswer(card.question, card.answer, typedAnswer.trimmed());
    auto grade = co_await std::move(grading);
    if (!self || !isCurrent(showing))
        co_return;
    m_state.grade = std::move(grade);
    m_state.grading = false;
    emit changed();
}

QCoro::Task<> SessionAiHelp::requestExplain(QString typedAnswer)
{
    // One explanation at a time per showing; a new card starts with the flag down and can ask
    // while the old request is still out.
    if (m_state.explaining)
        co_return;
    const QPointer<SessionAiHelp> self(this);
    const quint64 showing = m_showing;
    const FlashCard card = m_card;
    m_state.explaining = true;
    emit changed();
    // Reading the tier is a wait of its own, so moving on during it means that no explanation is
    // asked for.
    auto reading = m_ai.getTier();
    const QString tier = co_await std::move(reading);
    if (!self || !isCurrent(showing))
        co_return;
    // An answer of blanks only is sent as no answer.
    const QString typed = typedAnswer.trimmed();
    auto explaining = m_ai.explainCard(card.question, card.answer, tier,
                                       typed.isEmpty() ? std::nullopt : std::optional(typed));
    auto explanation = co_await std::move(explaining);
    if (!self || !isCurrent(showing))
        co_return;
    // Both fields are replaced together: a success clears the earlier failure, and a failed retry
    // removes the earlier explanation.
    m_state.explainFailure = explanation ? std::nullopt : m_ai.lastError();
    m_state.explanation = std::move(explanation);
    m_state.explaining = false;
    emit changed();
}

QCoro::Task<> SessionAiHelp::requestHint()
{
    if (m_state.hintLoading)
        co_return;
    const QPointer<SessionAiHelp> self(this);
    const quint64 showing = m_showing;
    const FlashCard card = m_card;
    m_state.hintLoading = true;
    emit changed();
    auto asking = m_ai.smartHint(card.question, card.answer, m_state.hintLevel,
                                 m_sendSavedHints ? card.savedHints : QStringList{});
    const auto hint = co_await std::move(asking);
    if (!self || !isCurrent(showing))
        co_return;
    // An empty reply is no failure; a failed request says why rather than that there is none.
    if (hint && !hint->isEmpty())
        m_state.hint = *hint;
    else
        m_state.hint = m_ai.lastError().value_or(QStringLiteral("No hint available."));
    m_state.hintLoading = false;
    // Raised after the request, whether or not a hint came, and held at 2: three requests in a row
    // ask for levels 1, 2 and 2.
    if (m_state.hintLevel < 2)
        ++m_state.hintLevel;
    emit changed();
}

QCoro::Task<> SessionAiHelp::requestMnemonic()
{
    if (m_state.mnemonicLoading)
        co_return;
    const QPointer<SessionAiHelp> self(this);
    const quint64 showing = m_showing;
    const FlashCard card = m_card;
    m_state.mnemonicLoading = true;
    emit changed();
    auto reading = m_ai.getTier();
    const QString tier = co_await std::move(reading);
    if (!self || !isCurrent(showing))
        co_return;
    auto finding = m_ai.findMnemonic(card.question, card.answer, tier);
    auto mnemonic = co_await std::move(finding);
    if (!self || !isCurrent(showing))
        co_return;
    m_state.mnemonicFailure = mnemonic ? std::nullopt : m_ai.lastError();
    m_state.mnemonic = mnemonic;
    m_state.mnemonicLoading = false;
    // The earlier picture belonged to the earlier mnemonic, so it goes even when the new request
    // failed.
    m_state.imageUrl.reset();
    emit changed();
    // A picture needs a mnemonic that is not rated bad, a prompt for it and a tier other than
    // standard. The mnemonic was already announced above, so it can be shown while the picture is
    // being made.
    if (!mnemonic || mnemonic->quality == u"bad" || !mnemonic->imagePrompt || tier == u"standard")
        co_return;
    m_state.imageGenerating = true;
    emit changed();
    auto generating = m_ai.generateImage(*mnemonic->imagePrompt, tier);
    auto url = co_await std::move(generating);
    if (!self || !isCurrent(showing))
        co_return;
    m_state.imageUrl = std::move(url);
    m_state.imageGenerating = false;
    emit changed();
}

QCoro::Task<> SessionAiHelp::saveHint(QString hint)
{
    // Saving the same text twice changes nothing and sends no signal.
    if (m_card.savedHints.contains(hint))
        co_return;
    const QPointer<SessionAiHelp> self(this);
    const quint64 showing = m_showing;
    // The copy takes the hint first, so a second save builds on it.
    m_card.savedHints.append(hint);
    // Listeners get the changed card before the repository has finished. Moving on does not cancel
    // the write, it only drops the last signal.
    const FlashCard card = m_card;
    emit cardUpdated(card);
    emit changed();
    auto saving = m_repository.updateCardSavedHints(m_setId, card.id, card.savedHints);
    co_await std::move(saving);
    if (self && isCurrent(showing))
        emit changed();
}

QCoro::Task<bool> SessionAiHelp::saveMnemonicImage()
{
    if (!m_state.imageUrl)
        co_return false;
    const QPointer<SessionAiHelp> self(this);
    const quint64 showing = m_showing;
    // Kept on the session's card too, so a hint saved later sends out a card that still has the
    // image.
    m_card.mnemonicImageUrl = *m_state.imageUrl;
    const FlashCard card = m_card;
    emit cardUpdated(card);
    auto saving = m_repository.updateCardMnemonicImage(m_setId, card.id, card.mnemonicImageUrl);
    co_await std::move(saving);
    // True says that the same showing is still on screen once the write has finished.
    co_return self&& isCurrent(showing);
}

} // namespace tavora::learn
