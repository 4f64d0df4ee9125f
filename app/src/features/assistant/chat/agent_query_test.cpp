/*
 * Checks the palette question in two layers. A table drives the function that picks the dialog
 * from an agent result, without widgets. The second test runs the whole coroutine in a window with
 * a fake agent that reports progress and then throws, and follows the snack bar up to the closing
 * dialog.
 */
#include "agent_query.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <stdexcept>

#include "src/core/clock.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"
#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant {
namespace {

// A fallback text sets the label and an action that does nothing, because agentQueryDialog offers
// the manual way only when both are present.
AgentRunOutcome agentQueryOutcome(const QString& label, AgentRunStatus status,
                                  std::optional<QString> fallback = {})
{
    AgentRunOutcome outcome;
    outcome.label = label;
    outcome.status = status;
    if (fallback) {
        outcome.fallbackLabel = fallback;
        outcome.fallbackAction = []() -> QCoro::Task<> { co_return; };
    }
    return outcome;
}

TEST(AgentQueryDialogTest, QuestionThenTextThenNothingThenNotSure)
{
    const QString notSure = u"I'm not sure how to help with that yet."_s;
    struct Case {
        const char* what;
        std::optional<AgentConversationResult> result;
        std::optional<QString> message; // none: no dialog
        std::optional<QString> fallback;
        bool scrollable;
    };
    // The cases run down the order of precedence. In the fourth, two questions, a finished action
    // and a text compete: "How many cards?" wins because it is the last question, and "Some words"
    // is dropped.
    const QList<Case> cases{
        {"no result", std::nullopt, notSure, std::nullopt, false},
        {"neither outcomes nor text", AgentConversationResult{{}, u"   "_s}, notSure, std::nullopt,
         false},
        {"text", AgentConversationResult{{}, u"  You have 3 cards due.  "_s},
         u"You have 3 cards due."_s, std::nullopt, true},
        {"the last question wins, with its manual way",
         AgentConversationResult{{agentQueryOutcome(u"Which set?"_s, AgentRunStatus::question),
                                  agentQueryOutcome(u"Create set"_s, AgentRunStatus::done),
                                  agentQueryOutcome(u"How many cards?"_s, AgentRunStatus::question,
                                                    u"Set up the cards manually"_s)},
                                 u"Some words"_s},
         u"How many cards?"_s, u"Set up the cards manually"_s, false},
        {"a question without a manual way",
         AgentConversationResult{{agentQueryOutcome(u"Which one?"_s, AgentRunStatus::question)},
                                 std::nullopt},
         u"Which one?"_s, std::nullopt, false},
        {"only tool outcomes: each reported itself",
         AgentConversationResult{{agentQueryOutcome(u"Create set"_s, AgentRunStatus::done),
                                  agentQueryOutcome(u"Delete"_s, AgentRunStatus::cancelled)},
                                 std::nullopt},
         std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<AgentQueryDialog> dialog = agentQueryDialog(c.result);
        // Asserted before anything is dereferenced: past this point the dialog and the expected
        // message are both there or both missing, so the check on `dialog` covers the two.
        ASSERT_EQ(dialog.has_value(), c.message.has_value()) << c.what;
        if (!dialog)
            continue;
        EXPECT_EQ(dialog->message, *c.message) << c.what;
        EXPECT_EQ(dialog->fallbackLabel, c.fallback) << c.what;
        // A std::function cannot be compared with another, so only its presence is checked, and it
        // has to match that of the label.
        EXPECT_EQ(static_cast<bool>(dialog->fallbackAction), c.fallback.has_value()) << c.what;
        EXPECT_EQ(dialog->scrollable, c.scrollable) << c.what;
    }
}

TEST(AgentQueryTest, ProgressShowsInOurSnackBarAndABrokenAgentStillAnswers)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    FakeClock clock;
    // Must exist before the question starts, because the coroutine looks up the window's snack bar
    // host once, at its beginning.
    auto* snacks = new SnackBarHost(&window, clock);
    QStringList seen;
    AgentQueryServices services;
    // Captures by reference, which holds because the test awaits the coroutine before its locals
    // go away.
    services.runAgent =
        [&](QWidget*, std::optional<QString>, QString, std::function<void(QString)> progress,
            QString, QList<ChatMessage>, QList<ChatAttachment>,
            std::optional<QString>) -> QCoro::Task<std::optional<AgentConversationResult>> {
        // Read from inside the agent, as each message is replaced by the next and would be gone by
        // the time the dialog appears.
        seen.append(snacks->queue().current()->message.text);
        progress(u"Looking at your workspace…"_s);
        seen.append(snacks->queue().current()->message.text);
        throw std::runtime_error("broken");
        // Never reached, but the keyword makes the lambda a coroutine, so the exception travels in
        // the task and surfaces at the caller's co_await.
        co_return std::nullopt;
    };
    auto running = runAgentQuery(&window, services, u"Help"_s);
    DialogCard* dialog = nullptr;
    ASSERT_TRUE(test::runUntil(
        [&] {
            dialog = window.findChild<DialogCard*>();
            return dialog != nullptr;
        },
        std::chrono::seconds(60)));
    EXPECT_EQ(seen, (QStringList{u"⏳ Asking Mirel…"_s, u"⏳ Looking at your workspace…"_s}));
    // The progress message has to be gone by the time the dialog is up, even though the agent
    // failed.
    EXPECT_EQ(snacks->queue().current(), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"dialogMessage"_s)->text(),
              u"I'm not sure how to help with that yet."_s);
    dialog->dismiss();
    // The coroutine still waits for the dialog's result; after the dismissal it is run to its end
    // while the window and the captured locals are alive.
    test::await(std::move(running));
}

} // namespace
} // namespace tavora::assistant
