/*
 * Puts the agent's questions to the user as dialogs and turns the button pressed into a typed
 * answer. Each asking method builds a DialogCard on m_host, suspends in answerOf until the dialog
 * has a result, and then reads the returned QVariant. A missing host or a dialog closed without a
 * choice counts as a refusal, so no action is approved by default. The methods take their text by
 * value, which keeps it alive while they are suspended.
 */
#include "agent_prompter_dialogs.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::assistant {

namespace {

// Results of the buttons; a dialog closed any other way gives an empty result.
constexpr int kCancelChoice = 0;
constexpr int kAllowChoice = 1;
constexpr int kAlwaysChoice = 2;

// Opens the dialog and suspends the caller until a button or a dismissal gives a result; the event
// loop keeps running meanwhile.
QCoro::Task<QVariant> answerOf(DialogCard* dialog)
{
    dialog->open();
    auto waiting = dialog->result();
    co_return co_await std::move(waiting);
}

} // namespace

QCoro::Task<std::optional<int>> AgentPrompterDialogs::pickCandidate(QStringList labels)
{
    // With no labels there is nothing to choose from, so no dialog is shown.
    if (!m_host || labels.isEmpty())
        co_return std::nullopt;
    auto* dialog = new DialogCard(m_host, QString::fromUtf8(kWhichOneTitle), QString());
    dialog->setObjectName(QStringLiteral("agentPickDialog"));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* choice = new QPushButton(labels[i], dialog->card());
        choice->setObjectName(QStringLiteral("agentCandidate"));
        choice->setFlat(true);
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        choice->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, since the loop variable is gone by the time of the
        // click. With the dialog as context object, the connection ends when the dialog is
        // destroyed.
        QObject::connect(choice, &QPushButton::clicked, dialog,
                         [dialog, i] { dialog->done(static_cast<int>(i)); });
        dialog->body()->addWidget(choice);
    }
    // Cancel carries an empty QVariant, the same result as closing the dialog.
    dialog->addButton(QStringLiteral("Cancel"), QVariant(), false);
    auto answering = answerOf(dialog);
    const QVariant answer = co_await std::move(answering);
    bool ok = false;
    const int index = answer.toInt(&ok);
    // An empty QVariant converts to 0, which is also the index of the first candidate, so validity
    // has to be tested besides the range.
    if (!answer.isValid() || !ok || index < 0 || index >= labels.size())
        co_return std::nullopt;
    co_return index;
}

QCoro::Task<AgentMutateChoice> AgentPrompterDialogs::askMutate(QString label, bool offerAlwaysAllow)
{
    if (!m_host)
        co_return AgentMutateChoice::cancel;
    auto* dialog = new DialogCard(m_host, QString::fromUtf8(kMirelWantsToTitle), label);
    dialog->setObjectName(QStringLiteral("agentMutateDialog"));
    dialog->addButton(QStringLiteral("Cancel"), kCancelChoice, false);
    // The last argument is true for one button only: "Always allow" when it is offered, otherwise
    // "Allow".
    if (offerAlwaysAllow) {
        dialog->addButton(QStringLiteral("Allow"), kAllowChoice, false);
        dialog->addButton(QStringLiteral("Always allow"), kAlwaysChoice, true);
    } else {
        dialog->addButton(QStringLiteral("Allow"), kAllowChoice, true);
    }
    auto answering = answerOf(dialog);
    const QVariant answer = co_await std::move(answering);
    if (!answer.isValid())
        co_return AgentMutateChoice::cancel;
    switch (answer.toInt()) {
    case kAllowChoice:
        co_return AgentMutateChoice::allow;
    case kAlwaysChoice:
        // A standing permission is granted only if it was offered; otherwise the answer counts for
        // this one call.
        co_return offerAlwaysAllow ? AgentMutateChoice::always : AgentMutateChoice::allow;
    default:
        co_return AgentMutateChoice::cancel;
    }
}

// Offers no lasting permission, so a destructive action is asked about each time this is called.
QCoro::Task<bool> AgentPrompterDialogs::askDestructive(QString label)
{
    if (!m_host)
        co_return false;
    auto* dialog = new DialogCard(m_host, QString::fromUtf8(kMirelWantsToTitle), label);
    dialog->setObjectName(QStringLiteral("agentDestructiveDialog"));
    dialog->addButton(QStringLiteral("Cancel"), false, false);
    dialog->addButton(QStringLiteral("Do it"), true, true, true);
    auto answering = answerOf(dialog);
    const QVariant answer = co_await std::move(answering);
    // Only "Do it" carries true; Cancel gives false and a dismissed dialog an empty value.
    co_return answer.isValid() && answer.toBool();
}

void AgentPrompterDialogs::showSnack(QString text)
{
    if (!m_host)
        return;
    // Without a snack bar host for m_host the text is dropped, as it needs no answer.
    if (SnackBarHost* bars = SnackBarHost::of(m_host))
        bars->showMessage(text);
}

} // namespace tavora::assistant
