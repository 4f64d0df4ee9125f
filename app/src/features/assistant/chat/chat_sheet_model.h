#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "chat_memory.h"
#include "chat_scope.h"
#include "src/features/assistant/agent/agent_runner.h"
#include "src/features/assistant/agent/agent_types.h"
#include "src/shared/services/ai_results.h"
#include "src/shared/services/ai_service.h"

class QWidget;

namespace tavora::assistant {

struct ChatStarter {
    QString label;
    // None: the label goes into the input instead of being sent.
    std::optional<QString> message;
};

enum class MirelModelOption { nimba, corvo, zeph };

// What one message may carry, so that a long chat or a big folder keeps fitting in a request.
struct ChatLimits {
    qsizetype historyMessages = 40;
    qsizetype cards = 500;
};

// Everything the sheet asks of the app, as functions (fakes in tests).
struct ChatSheetServices {
    // The agent; empty or giving none: the retrieval chat answers.
    RunConversation runAgent;
    std::function<QCoro::Task<std::optional<QString>>(QString message, QList<CardText> cards,
                                                      QString tier, ChatRagOptions options)>
        chatRag;
    std::function<std::optional<QString>()> lastError;
    std::function<QCoro::Task<QString>()> getTier;
    std::function<QCoro::Task<QString>(AiQuality quality)> applyQuality;
    std::function<QList<CardText>(const ChatScope& scope)> cardsOf;
    // The outcome lines shown above the agent's words.
    std::function<QString(const QList<AgentRunOutcome>& outcomes)> summarize;
    // Asks for a file and reads it; empty: the sheet offers no attaching.
    std::function<QCoro::Task<std::optional<ChatAttachment>>()> pickAttachment;
    // Whether AI data sharing is allowed now, and the question that changes it (stores the
    // answer; true when it is allowed then). Without them a refusal offers only "Try again".
    std::function<QCoro::Task<bool>()> hasConsent;
    std::function<QCoro::Task<bool>()> askConsent;
};

// The assistant chat sheet without its widgets: the conversation of the current scope, the
// send flow (agent first, then the retrieval chat), starters, scopes, the model menu and the
// attachments. The conversations themselves live in the window's ChatMemory.
class ChatSheetModel : public QObject {
    Q_OBJECT
public:
    ChatSheetModel(ChatMemory& memory, ChatScope scope, QList<ChatScope> scopes,
                   ChatSheetServices services, ChatLimits limits = {}, QObject* parent = nullptr);

    // The widget the agent's dialogs show over; none in tests.
    void setHost(QWidget* host) { m_host = host; }

    const ChatScope& scope() const { return m_scope; }
    const QList<ChatScope>& scopes() const { return m_scopes; }
    bool showsScopeMenu() const { return m_scopes.size() >= 2; }
    // The current scope's conversation, notices included.
    const QList<ChatMessage>& history() { return m_memory.history(m_scope.storageKey()); }
    bool isBusy() const { return m_busy; }
    const QString& status() const { return m_status; }
    const QString& tier() const { return m_tier; }
    MirelModelOption model() const { return modelForTier(m_tier); }
    const std::optional<QString>& retryMessage() const { return m_retryMessage; }
    const std::optional<QString>& actionLabel() const { return m_actionLabel; }
    const QList<ChatAttachment>& attachments() const { return m_attachments; }
    bool isAttaching() const { return m_attaching; }
    bool canAttach() const
    {
        return static_cast<bool>(m_services.pickAttachment) && !m_attaching && !m_busy;
    }
    const QString& input() const { return m_input; }
    void setInput(const QString& text);

    // The set's colour for a deck; none: Mirel's own.
    std::optional<QRgb> setColour() const;
    bool generalMode() const { return m_scope.kind() == ChatFocusKind::everything; }
    QString hintText() const;
    QList<ChatStarter> starters() const { return startersFor(m_scope.kind()); }

    static QList<ChatStarter> startersFor(ChatFocusKind kind);
    static MirelModelOption modelForTier(const QString& tier);
    static QString modelName(MirelModelOption option);
    static QString warningFor(const std::optional<QString>& lastError);
    static QString historyNotice(qsizetype limit);
    static QString cardsNotice(qsizetype limit);
    // The chip a refusal for want of AI data-sharing consent offers.
    static QString consentChipLabel();

    // Reads the stored tier.
    QCoro::Task<> start();
    // Sends `text`, or the input when none. Blank text or a send while busy does nothing.
    QCoro::Task<> send(std::optional<QString> text = std::nullopt);
    QCoro::Task<> retry();
    // Sends the starter's message, or puts its label into the input.
    QCoro::Task<> pressStarter(int index);
    void switchScope(const QString& storageKey);
    // Clears the action chip and starts its action.
    void triggerAction();
    QCoro::Task<> chooseModel(MirelModelOption option);
    QCoro::Task<> attach();
    void removeAttachment(int index);

signals:
    void changed();
    // The shown conversation changed: rebuild it and scroll to the bottom.
    void messagesChanged();
    // The input was set from here (a starter, a send); the caret goes to its end.
    void inputReplaced(const QString& text);

private:
    void addMessage(const QString& storageKey, ChatMessage message);
    void addNoticeOnce(const QString& storageKey, const QString& notice);
    // The conversation as sent: notices, warnings and the messages they answered left out, at
    // most the latest limit.
    QList<ChatMessage> sentHistory(const QString& storageKey, bool* cut);
    QCoro::Task<> answerWithWarning(QString storageKey, QString text,
                                    std::optional<QString> lastError);
    // Asks for consent again and, once given, sends the refused message anew.
    QCoro::Task<> askConsentAndRetry();
    void finishBusy();

    ChatMemory& m_memory;
    ChatScope m_scope;
    QList<ChatScope> m_scopes;
    ChatSheetServices m_services;
    ChatLimits m_limits;
    QPointer<QWidget> m_host;

    QString m_input;
    bool m_busy = false;
    QString m_tier = QStringLiteral("standard");
    QString m_status;
    std::optional<QString> m_retryMessage;
    std::optional<QString> m_actionLabel;
    std::function<QCoro::Task<>()> m_action;
    QList<ChatAttachment> m_attachments;
    bool m_attaching = false;
};

} // namespace tavora::assistant
