/*
 * Runs one palette question from start to end: a progress message, the tier, the agent, then a
 * dialog chosen from the result. The choice is a separate function without widgets, so it can be
 * checked on its own. The host may be destroyed during a wait, so it is guarded by a QPointer that
 * is tested before the host is used again. Failures in fetching the tier or in the agent are
 * logged and do not stop the question from being answered.
 */
#include "agent_query.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <chrono>

#include "src/core/async.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::assistant {

std::optional<AgentQueryDialog>
agentQueryDialog(const std::optional<AgentConversationResult>& result)
{
    if (result) {
        // The loop runs to the end without a break, so a later question overrides an earlier one.
        // The pointer refers into `result`, and what it points to is copied into the dialog before
        // returning.
        const AgentRunOutcome* question = nullptr;
        for (const AgentRunOutcome& outcome : result->outcomes) {
            if (outcome.status == AgentRunStatus::question)
                question = &outcome;
        }
        if (question) {
            AgentQueryDialog dialog{question->label};
            // Both halves are needed: a label without an action would be a dead button, and an
            // action without a label has nothing to show.
            if (question->fallbackAction && question->fallbackLabel) {
                dialog.fallbackLabel = question->fallbackLabel;
                dialog.fallbackAction = question->fallbackAction;
            }
            return dialog;
        }
        // Whitespace counts as no text: "   " trims to empty and falls through to the next check,
        // while "  You have 3 cards due.  " is shown without its padding.
        const QString text = result->text.value_or(QString()).trimmed();
        if (!text.isEmpty())
            return AgentQueryDialog{text, true};
        if (!result->outcomes.isEmpty())
            return std::nullopt;
    }
    return AgentQueryDialog{QStringLiteral("I'm not sure how to help with that yet.")};
}

namespace {

// Applies to each message separately, since every progress text is shown as a new one.
constexpr std::chrono::milliseconds kAgentQuerySnackTime{30000};

// Our own snack bar, replaced as the progress changes; others are left alone.
class AgentQuerySnack {
public:
    explicit AgentQuerySnack(QWidget* host) : m_host(host ? SnackBarHost::of(host) : nullptr) {}

    void show(const QString& text)
    {
        hide();
        if (m_host)
            m_id = m_host->showMessage(SnackBarMessage{.text = QStringLiteral("⏳ ") + text,
                                                       .duration = kAgentQuerySnackTime});
    }
    void hide()
    {
        // Removal goes by the remembered id, so only this object's message is taken away. Clearing
        // the id afterwards makes a second hide() harmless.
        if (m_host && m_id)
            m_host->remove(*m_id);
        m_id.reset();
    }

private:
    QPointer<SnackBarHost> m_host;
    std::optional<SnackBarQueue::Id> m_id;
};

} // namespace

QCoro::Task<> runAgentQuery(QWidget* host, AgentQueryServices services, QString query)
{
    const QPointer<QWidget> guard(host);
    // Shared because the progress callback holds it too and may be kept by the agent beyond this
    // coroutine.
    auto snack = std::make_shared<AgentQuerySnack>(host);
    snack->show(QStringLiteral("Asking Mirel…"));

    QString tier = QStringLiteral("standard");
    if (services.getTier) {
        // The tier is not essential: if reading it throws, the question goes on with "standard".
        try {
            tier = co_await services.getTier();
        } catch (const std::exception& error) {
            qWarning() << "palette question: reading the tier failed:" << error.what();
        }
    }
    // The host may have gone during the wait, and `host` itself is a raw pointer that must not be
    // touched then.
    if (!guard)
        co_return;
    const std::optional<QString> contextName =
        services.contextName ? services.contextName() : std::nullopt;

    std::optional<AgentConversationResult> result;
    if (services.runAgent) {
        const std::function<void(QString)> progress = [snack, guard](QString text) {
            if (guard)
                snack->show(text);
        };
        const RunConversation runAgent = services.runAgent;
        // A palette question stands alone: the agent is given an empty history and no attachments.
        const QList<ChatMessage> noHistory;
        const QList<ChatAttachment> noAttachments;
        // A broken conversation ends like an empty one, never with the spinner left up.
        try {
            result = co_await runAgent(host, contextName, query, progress, tier, noHistory,
                                       noAttachments, std::nullopt);
        } catch (const std::exception& error) {
            qWarning() << "palette question: the agent failed:" << error.what();
        } catch (...) {
            qWarning() << "palette question: the agent failed";
        }
    }
    if (!guard)
        co_return;
    snack->hide();

    const std::optional<AgentQueryDialog> shown = agentQueryDialog(result);
    if (!shown)
        co_return;
    // A scrollable answer leaves the card's own message empty and puts the text in a label of its
    // own below, named "dialogMessage" so it can be found by that name.
    auto* dialog = new DialogCard(host, QStringLiteral("Mirel"),
                                  shown->scrollable ? QString() : shown->message);
    dialog->setObjectName(QStringLiteral("mirelAnswerDialog"));
    if (shown->scrollable) {
        auto* scroll = new QScrollArea(dialog->card());
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setMaximumHeight(360);
        auto* text = new QLabel(shown->message, scroll);
        text->setObjectName(QStringLiteral("dialogMessage"));
        // QLabel guesses the format by default; plain text makes an answer containing tags appear
        // literally.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        scroll->setWidget(text);
        dialog->body()->addWidget(scroll);
    }
    constexpr int kFallbackChoice = 1;
    if (shown->fallbackLabel)
        dialog->addButton(*shown->fallbackLabel, kFallbackChoice, false);
    dialog->addButton(QStringLiteral("OK"), 0, true);
    dialog->open();
    const QVariant choice = co_await dialog->result();
    // A dialog closed without a button may give an invalid value, which ends the question quietly.
    // The fallback starts only once the dialog has its result, and it is detached, so this
    // coroutine does not wait for it.
    if (choice.isValid() && choice.toInt() == kFallbackChoice && shown->fallbackAction)
        detach(shown->fallbackAction(), QStringLiteral("assistant question fallback"));
}

} // namespace tavora::assistant
