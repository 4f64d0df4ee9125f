#include "agent_query.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tavora::assistant {
namespace {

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
        ASSERT_EQ(dialog.has_value(), c.message.has_value()) << c.what;
        if (!dialog)
            continue;
        EXPECT_EQ(dialog->message, *c.message) << c.what;
        EXPECT_EQ(dialog->fallbackLabel, c.fallback) << c.what;
        EXPECT_EQ(static_cast<bool>(dialog->fallbackAction), c.fallback.has_value()) << c.what;
        EXPECT_EQ(dialog->scrollable, c.scrollable) << c.what;
    }
}

} // namespace
} // namespace tavora::assistant
