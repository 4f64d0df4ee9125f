/*
 * Runs the chat sheet: it takes a message, asks the agent, falls back to retrieval chat when the
 * agent gives no result, and stores the reply or a warning. Histories are kept per scope key, so a
 * reply lands in the conversation it was asked in even when another scope is shown by then. One
 * busy flag spans a whole request and blocks a second one. The coroutines can outlive the model,
 * so each holds a QPointer and tests it after an await before touching members. Views follow
 * through signals, sent once the state they read has been updated.
 */
#include "chat_sheet_model.h"

#include <QDebug>
#include <exception>

#include "src/core/async.h"

namespace tavora::assistant {

namespace {

// The same constants are used to write messages and to pick them out again in sentHistory(), so
// both sides must keep to them.
constexpr QLatin1StringView kUserRole("user");
constexpr QLatin1StringView kAssistantRole("assistant");

} // namespace

ChatSheetModel::ChatSheetModel(ChatMemory& memory, ChatScope scope, QList<ChatScope> scopes,
                               ChatSheetServices services, ChatLimits limits, QObject* parent)
    : QObject(parent), m_memory(memory), m_scope(std::move(scope)), m_scopes(std::move(scopes)),
      m_services(std::move(services)), m_limits(limits)
{
    // Keeps the current scope selectable: switchScope() searches only this list.
    if (m_scopes.isEmpty())
        m_scopes.append(m_scope);
}

void ChatSheetModel::setInput(const QString& text)
{
    // No signal here, since the text comes from outside. inputReplaced is for changes the model
    // makes itself, in send() and pressStarter().
    m_input = text;
}

std::optional<QRgb> ChatSheetModel::setColour() const
{
    if (m_scope.kind() == ChatFocusKind::deck)
        return m_scope.set()->color;
    return std::nullopt;
}

QString ChatSheetModel::hintText() const
{
    if (m_scope.kind() == ChatFocusKind::everything)
        return QStringLiteral("Ask me anything — or let me do the work.");
    // The label is lowered to fit the sentence: "This deck" gives "Ask about this deck — or let me
    // work on it."
    return QStringLiteral("Ask about ") + m_scope.label().toLower() +
           QStringLiteral(" — or let me work on it.");
}

QList<ChatStarter> ChatSheetModel::startersFor(ChatFocusKind kind)
{
    // Three sorts of starter: one sends its own label, one has no message and only fills the input
    // for the user to finish, and one shows a short label but sends a longer text. pressStarter()
    // tells them apart by whether a message is set.
    const auto both = [](const char* text) {
        return ChatStarter{QString::fromUtf8(text), QString::fromUtf8(text)};
    };
    const auto fill = [](const char* label) { return ChatStarter{QString::fromUtf8(label), {}}; };
    const auto says = [](const char* label, const char* message) {
        return ChatStarter{QString::fromUtf8(label), QString::fromUtf8(message)};
    };
    switch (kind) {
    case ChatFocusKind::everything:
        break;
    case ChatFocusKind::deck:
        return {both("Test me on this deck"), fill("Add 5 cards about…"),
                says("Summarise this deck", "What are the main topics this deck covers?")};
    case ChatFocusKind::folder:
        return {says("What's in this folder?", "Summarise what this folder contains."),
                fill("Make a mindmap of it"), fill("Add a set here")};
    case ChatFocusKind::note:
        return {says("Make it look nicer",
                     "Restyle this note: better structure, colored callouts, a table where it "
                     "helps."),
                says("Make flashcards from it", "Create flashcards from this note."),
                says("Summarise it", "Summarise this note.")};
    case ChatFocusKind::mindmap:
        return {says("Turn it into a note",
                     "Create a beautiful structured note based on this mindmap."),
                says("Make flashcards from it", "Create flashcards from this mindmap."),
                says("Summarise it", "Summarise this mindmap.")};
    }
    return {both("What's due today?"), fill("Make 5 cards about…"), fill("Merge two notes")};
}

MirelModelOption ChatSheetModel::modelForTier(const QString& tier)
{
    if (tier == QStringLiteral("pro") || tier == QStringLiteral("pro-latin"))
        return MirelModelOption::corvo;
    if (tier == QStringLiteral("scholar"))
        return MirelModelOption::zeph;
    // An empty or unknown tier, as before the first tier has been read, also ends here.
    return MirelModelOption::nimba;
}

QString ChatSheetModel::modelName(MirelModelOption option)
{
    switch (option) {
    case MirelModelOption::nimba:
        break;
    case MirelModelOption::corvo:
        return QStringLiteral("Corvo");
    case MirelModelOption::zeph:
        return QStringLiteral("Zeph");
    }
    return QStringLiteral("Nimba");
}

QString ChatSheetModel::warningFor(const std::optional<QString>& lastError)
{
    return QStringLiteral("⚠️ ") +
           lastError.value_or(
               QStringLiteral("The AI service is temporarily unavailable. Please try again."));
}

QString ChatSheetModel::consentChipLabel()
{
    return QStringLiteral("Change AI data sharing");
}

QString ChatSheetModel::historyNotice(qsizetype limit)
{
    return QStringLiteral("Only the latest %1 messages were sent.").arg(limit);
}

QString ChatSheetModel::cardsNotice(qsizetype limit)
{
    return QStringLiteral("Only the first %1 cards were sent.").arg(limit);
}

void ChatSheetModel::addMessage(const QString& storageKey, ChatMessage message)
{
    // Stored whatever scope is shown, but the signal is sent only for the visible one. Messages of
    // another scope appear when switchScope() signals on its own.
    m_memory.history(storageKey).append(std::move(message));
    if (storageKey == m_scope.storageKey())
        emit messagesChanged();
}

void ChatSheetModel::addNoticeOnce(const QString& storageKey, const QString& notice)
{
    const QString role = QString::fromLatin1(ChatMemory::kNoticeRole);
    // The whole history is searched, so a notice appears once per conversation and not after each
    // message. The text is compared too: a notice with another limit counts as new.
    for (const ChatMessage& message : m_memory.history(storageKey)) {
        if (message.role == role && message.content == notice)
            return;
    }
    addMessage(storageKey, ChatMessage{role, notice});
}

QList<ChatMessage> ChatSheetModel::sentHistory(const QString& storageKey, bool* cut)
{
    // Builds what the model gets to see. Notices are left out, and a warning removes the user
    // message right before it. From user A, warning, user B, assistant C, only B and C remain.
    QList<ChatMessage> sent;
    for (const ChatMessage& message : m_memory.history(storageKey)) {
        if (message.role == QLatin1String(ChatMemory::kWarningRole)) {
            // The model never answered the message the warning stands for.
            if (!sent.isEmpty() && sent.last().role == kUserRole)
                sent.removeLast();
            continue;
        }
        if (message.role == kUserRole || message.role == kAssistantRole)
            sent.append(message);
    }
    *cut = sent.size() > m_limits.historyMessages;
    // Keeps the newest messages: with a limit of 4 and 6 left after filtering, mid(2) drops the
    // two oldest. The limit applies after filtering, so warnings and notices don't use it up.
    if (*cut)
        sent = sent.mid(sent.size() - m_limits.historyMessages);
    return sent;
}

// Sends no signal. Callers add their message and emit changed() afterwards, so views don't see the
// idle state without its reply.
void ChatSheetModel::finishBusy()
{
    m_busy = false;
    m_status.clear();
}

QCoro::Task<> ChatSheetModel::answerWithWarning(QString storageKey, QString text,
                                                std::optional<QString> lastError)
{
    const QPointer<ChatSheetModel> self(this);
    // Without consent "Try again" only meets the same refusal: offer the way to the choice.
    bool refused = false;
    // Asking makes sense only when consent can be both read and changed; otherwise a plain warning
    // is given.
    if (m_services.hasConsent && m_services.askConsent) {
        // A local copy keeps the callback alive in the coroutine frame while it is awaited, even
        // if the model and its services are destroyed meanwhile. The other awaited services are
        // copied for the same reason.
        const auto hasConsent = m_services.hasConsent;
        try {
            // If reading the consent throws, refused stays false and the user gets the ordinary
            // warning with a retry.
            refused = !co_await hasConsent();
        } catch (const std::exception& error) {
            qWarning() << "assistant chat: reading the AI consent failed:" << error.what();
        }
        if (!self)
            co_return;
    }
    finishBusy();
    // The retry text and the chip belong to the visible scope. After a switch they would resend
    // this message into the wrong conversation, so only the warning is stored.
    if (storageKey == m_scope.storageKey()) {
        m_retryMessage = text;
        if (refused) {
            m_actionLabel = consentChipLabel();
            m_action = [self]() -> QCoro::Task<> {
                if (self)
                    co_await self->askConsentAndRetry();
            };
        }
    }
    addMessage(storageKey,
               ChatMessage{QString::fromLatin1(ChatMemory::kWarningRole), warningFor(lastError)});
    emit changed();
}

QCoro::Task<> ChatSheetModel::askConsentAndRetry()
{
    if (!m_services.askConsent)
        co_return;
    const QPointer<ChatSheetModel> self(this);
    const auto askConsent = m_services.askConsent;
    // The model may be gone once the user has answered, and the message may have been dropped by a
    // scope switch; both are checked below.
    const bool allowed = co_await askConsent();
    if (!self)
        co_return;
    if (!allowed) {
        // Still refused: the chip stays the way to the choice.
        if (m_retryMessage && !m_actionLabel) {
            m_actionLabel = consentChipLabel();
            m_action = [self]() -> QCoro::Task<> {
                if (self)
                    co_await self->askConsentAndRetry();
            };
            emit changed();
        }
        co_return;
    }
    // Does nothing when there is no message left to retry.
    co_await retry();
}

QCoro::Task<> ChatSheetModel::start()
{
    // Loads the tier for display before the first message. send() reads it again, so a request
    // doesn't depend on this having run.
    if (!m_services.getTier)
        co_return;
    const QPointer<ChatSheetModel> self(this);
    const auto getTier = m_services.getTier;
    QString tier = co_await getTier();
    if (!self)
        co_return;
    m_tier = tier;
    emit changed();
}

QCoro::Task<> ChatSheetModel::send(std::optional<QString> given)
{
    // Text passed in, from a starter or a retry, leaves the user's draft in the input untouched.
    const QString text = (given ? *given : m_input).trimmed();
    // The flag is set below before the first await, so a second call can't slip in between.
    if (text.isEmpty() || m_busy)
        co_return;
    const QPointer<ChatSheetModel> self(this);
    // The answer belongs to the scope it was asked in, whatever is shown when it arrives.
    const ChatScope asked = m_scope;
    const QString key = asked.storageKey();
    bool historyCut = false;
    // Taken before the new message is added, because that message is passed separately as text and
    // would otherwise reach the model twice.
    const QList<ChatMessage> earlier = sentHistory(key, &historyCut);

    m_busy = true;
    m_status = QStringLiteral("Thinking…");
    // The old chip and retry refer to an earlier message and must not survive a new one.
    m_actionLabel.reset();
    m_action = nullptr;
    m_retryMessage.reset();
    if (!given) {
        m_input.clear();
        emit inputReplaced(m_input);
    }
    addMessage(key, ChatMessage{QString(kUserRole), text});
    if (historyCut)
        addNoticeOnce(key, historyNotice(m_limits.historyMessages));
    emit changed();

    QString tier = m_tier;
    if (m_services.getTier) {
        const auto getTier = m_services.getTier;
        // A failed read is not fatal: the request goes on with the last known tier.
        try {
            tier = co_await getTier();
        } catch (const std::exception& error) {
            qWarning() << "assistant chat: reading the tier failed:" << error.what();
        }
        if (!self)
            co_return;
        m_tier = tier;
        emit changed();
    }

    // The document is read here, after the tier has arrived, so edits made during that wait are
    // included. Picked attachments come last and are not cleared, so they go along with later
    // messages too.
    QList<ChatAttachment> attachments;
    if (std::optional<ChatAttachment> doc = asked.liveDocAttachment())
        attachments.append(std::move(*doc));
    if (std::optional<ChatAttachment> site = asked.liveStudySiteAttachment())
        attachments.append(std::move(*site));
    attachments.append(m_attachments);

    std::optional<AgentConversationResult> result;
    if (m_services.runAgent) {
        const RunConversation runAgent = m_services.runAgent;
        const std::function<void(QString)> progress = [self](QString status) {
            // Progress can arrive after the model is gone or the request has ended; the status
            // must not reappear then.
            if (!self || !self->m_busy)
                return;
            self->m_status = std::move(status);
            emit self->changed();
        };
        const std::optional<QString> contextName = asked.contextName();
        // C++ doesn't allow co_await inside a catch block, so the handlers only set this flag and
        // the warning is awaited after them.
        bool threw = false;
        try {
            result = co_await runAgent(m_host, contextName, text, progress, tier, earlier,
                                       attachments, asked.folderId());
        } catch (const std::exception& error) {
            qWarning() << "assistant chat: the agent failed:" << error.what();
            threw = true;
        } catch (...) {
            qWarning() << "assistant chat: the agent failed";
            threw = true;
        }
        if (!self)
            co_return;
        if (threw) {
            co_await answerWithWarning(key, text, std::nullopt);
            co_return;
        }
    }

    // No result, or no agent service at all, leads on to the retrieval chat below. That is not
    // treated as an error.
    if (result) {
        std::optional<QString> chipLabel;
        std::function<QCoro::Task<>()> chipAction;
        // When several questions offer a fallback, the last one wins, as there is room for one
        // chip. Both label and action must be present.
        for (const AgentRunOutcome& outcome : result->outcomes) {
            if (outcome.status == AgentRunStatus::question && outcome.fallbackAction &&
                outcome.fallbackLabel) {
                chipLabel = outcome.fallbackLabel;
                chipAction = outcome.fallbackAction;
            }
        }
        // The model wrote its words from what really happened; the outcome lines follow.
        QStringList parts;
        const QString words = result->text.value_or(QString()).trimmed();
        if (!words.isEmpty())
            parts.append(words);
        if (!result->outcomes.isEmpty() && m_services.summarize) {
            const QString summary = m_services.summarize(result->outcomes).trimmed();
            if (!summary.isEmpty())
                parts.append(summary);
        }
        // Words and summary are separated by a blank line. If both are empty after trimming,
        // "Done." avoids an empty bubble.
        const QString reply =
            parts.isEmpty() ? QStringLiteral("Done.") : parts.join(QStringLiteral("\n\n"));
        finishBusy();
        // The chip is offered only if the asked scope is still shown, while the reply is stored
        // under its key in either case.
        if (chipLabel && key == m_scope.storageKey()) {
            m_actionLabel = chipLabel;
            m_action = std::move(chipAction);
        }
        addMessage(key, ChatMessage{QString(kAssistantRole), reply});
        emit changed();
        co_return;
    }

    QList<CardText> cards = m_services.cardsOf ? m_services.cardsOf(asked) : QList<CardText>();
    // With a limit of 3 and 5 cards, the first 3 are sent and the notice tells the user so.
    if (cards.size() > m_limits.cards) {
        cards = cards.mid(0, m_limits.cards);
        addNoticeOnce(key, cardsNotice(m_limits.cards));
    }
    m_status = QStringLiteral("Answering…");
    emit changed();

    std::optional<QString> answer;
    bool threw = false;
    if (m_services.chatRag) {
        const auto chatRag = m_services.chatRag;
        ChatRagOptions options;
        options.history = earlier;
        // Only the everything scope uses general mode; the others are about a particular item.
        options.generalMode = asked.kind() == ChatFocusKind::everything;
        options.attachments = attachments;
        try {
            answer = co_await chatRag(text, cards, tier, options);
        } catch (const std::exception& error) {
            qWarning() << "assistant chat: the retrieval chat failed:" << error.what();
            threw = true;
        } catch (...) {
            qWarning() << "assistant chat: the retrieval chat failed";
            threw = true;
        }
    }
    if (!self)
        co_return;
    // Reached when the service is unset, returned nothing or threw. The last two differ in whether
    // its last error is used.
    if (!answer) {
        // After a throw the service's last error may be another call's.
        const std::optional<QString> lastError =
            !threw && m_services.lastError ? m_services.lastError() : std::nullopt;
        co_await answerWithWarning(key, text, lastError);
        co_return;
    }
    finishBusy();
    addMessage(key, ChatMessage{QString(kAssistantRole), *answer});
    emit changed();
}

QCoro::Task<> ChatSheetModel::retry()
{
    if (!m_retryMessage || m_busy)
        co_return;
    // Copied and cleared first, since send() resets the member. The message is added to the
    // history again, but sentHistory() drops the failed one because of the warning after it.
    const QString text = *m_retryMessage;
    m_retryMessage.reset();
    co_await send(text);
}

QCoro::Task<> ChatSheetModel::pressStarter(int index)
{
    const QList<ChatStarter> all = starters();
    if (index < 0 || index >= all.size())
        co_return;
    const ChatStarter starter = all[index];
    if (starter.message) {
        co_await send(*starter.message);
        co_return;
    }
    QString filled = starter.label;
    // Turns "Add 5 cards about…" into "Add 5 cards about " with a trailing space, ready for
    // typing. A label without an ellipsis is filled in unchanged.
    filled.replace(QStringLiteral("…"), QStringLiteral(" "));
    m_input = filled;
    emit inputReplaced(m_input);
}

void ChatSheetModel::switchScope(const QString& storageKey)
{
    // An unknown key changes nothing. A running request is not cancelled: busy stays set, and its
    // answer goes to the scope it was asked in.
    for (const ChatScope& scope : std::as_const(m_scopes)) {
        if (scope.storageKey() != storageKey)
            continue;
        m_scope = scope;
        m_actionLabel.reset();
        m_action = nullptr;
        m_retryMessage.reset();
        emit messagesChanged();
        emit changed();
        return;
    }
}

void ChatSheetModel::triggerAction()
{
    if (!m_actionLabel)
        return;
    // Taken out and cleared before it runs, because the action may set a new chip itself; clearing
    // afterwards would remove that one.
    std::function<QCoro::Task<>()> action = std::move(m_action);
    m_action = nullptr;
    m_actionLabel.reset();
    emit changed();
    if (action)
        detach(action(), QStringLiteral("assistant chat action"));
}

QCoro::Task<> ChatSheetModel::chooseModel(MirelModelOption option)
{
    if (!m_services.applyQuality)
        co_return;
    const QPointer<ChatSheetModel> self(this);
    const AiQuality quality = option == MirelModelOption::zeph    ? AiQuality::best
                              : option == MirelModelOption::corvo ? AiQuality::balanced
                                                                  : AiQuality::fast;
    const auto applyQuality = m_services.applyQuality;
    // The displayed tier comes from what the service returns, not from the option chosen, so it
    // changes only once the call has succeeded.
    QString tier = co_await applyQuality(quality);
    if (!self)
        co_return;
    m_tier = tier;
    emit changed();
}

QCoro::Task<> ChatSheetModel::attach()
{
    if (m_attaching || m_busy || !m_services.pickAttachment)
        co_return;
    const QPointer<ChatSheetModel> self(this);
    // Set before the await, so a second press can't open another picker.
    m_attaching = true;
    emit changed();
    const auto pick = m_services.pickAttachment;
    std::optional<ChatAttachment> picked;
    try {
        picked = co_await pick();
    } catch (...) {
        // Without this reset a failed pick would block attaching from then on. The exception is
        // passed on for the caller to handle.
        if (self) {
            m_attaching = false;
            emit changed();
        }
        throw;
    }
    if (!self)
        co_return;
    m_attaching = false;
    // Nothing picked, as when the user cancels, leaves the list as it was.
    if (picked)
        m_attachments.append(std::move(*picked));
    emit changed();
}

void ChatSheetModel::removeAttachment(int index)
{
    // An index outside the list is ignored, since removeAt() requires a valid one.
    if (index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    emit changed();
}

} // namespace tavora::assistant
