#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

#include "agent_conversation.h"
#include "tests/support/test_support.h"

namespace tavora::assistant {
namespace {

using tavora::test::await;

AgentResponse replyOf(const char* json)
{
    return AgentResponse::fromJson(parseJson(QByteArray(json)));
}

// A model that answers from a script and records what it was sent.
struct ScriptedModel {
    QList<std::optional<AgentResponse>> replies;
    QList<AgentActRequest> requests;
    QList<QList<AgentToolCall>> confirmed;
    QStringList progress;
    QStringList reads;
    bool alive = true;
    bool readThrows = false;

    AgentConversationDeps deps()
    {
        AgentConversationDeps d;
        d.agentAct = [this](AgentActRequest request) -> QCoro::Task<std::optional<AgentResponse>> {
            requests.append(request);
            if (replies.isEmpty())
                co_return std::nullopt;
            co_return replies.takeFirst();
        };
        d.readTool = [this](QString name, Json input) -> QCoro::Task<QString> {
            reads << name;
            if (readThrows)
                throw std::runtime_error("disk gone");
            co_return name + QStringLiteral(" of ") + QString::fromStdString(dumpJson(input));
        };
        d.confirmAndRun =
            [this](QList<AgentToolCall> calls) -> QCoro::Task<QList<AgentRunOutcome>> {
            confirmed.append(calls);
            QList<AgentRunOutcome> outcomes;
            for (const AgentToolCall& call : calls)
                outcomes.append(AgentRunOutcome{.label = call.name});
            co_return outcomes;
        };
        d.hostAlive = [this] { return alive; };
        return d;
    }

    std::optional<AgentConversationResult> run(QString message = QStringLiteral("hello"))
    {
        return await(runAgentConversation(deps(), QStringLiteral("Biology"), message,
                                          [this](QString text) { progress << text; },
                                          QStringLiteral("pro"), {ChatMessage{"user", "before"}},
                                          {ChatAttachment{"a.txt", "text"}}));
    }
};

QStringList namesOf(const QList<AgentToolCall>& calls)
{
    QStringList names;
    for (const AgentToolCall& call : calls)
        names << call.name;
    return names;
}

TEST(AgentConversationTest, SevenRepliesAskingForResultsSendExactlySixFollowUps)
{
    ScriptedModel model;
    for (int i = 0; i < 7; ++i) {
        model.replies.append(replyOf(R"({
            "text": "last words",
            "tool_calls": [{"name": "rename_set", "input": {"set_name": "A"}}],
            "needs_tool_results": [{"id": "t", "name": "create_set", "input": {}}],
            "conversation": [{"role": "assistant", "content": "x"}]})"));
    }
    const auto result = model.run();

    ASSERT_EQ(model.requests.size(), 7); // the first and six follow-ups
    for (int i = 1; i < 7; ++i) {
        EXPECT_FALSE(model.requests[i].message);
        EXPECT_TRUE(model.requests[i].history.isEmpty());
        ASSERT_TRUE(model.requests[i].rawMessages);
    }
    // Six rounds queued a call each; the seventh reply's pending call is dropped and its
    // own tool calls and text count.
    ASSERT_EQ(model.confirmed.size(), 1);
    EXPECT_EQ(model.confirmed[0].size(), 7);
    EXPECT_EQ(model.confirmed[0].last().name, QStringLiteral("rename_set"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->queuedCalls.size(), 6);
    EXPECT_EQ(result->text, QStringLiteral("last words"));
}

TEST(AgentConversationTest, ReadsAnswerAtOnceQueuedCallsGoFirstAndFollowUpsCarryTheResults)
{
    ScriptedModel model;
    model.replies.append(replyOf(R"({
        "tool_calls": [{"name": "ignored_while_waiting", "input": {}}],
        "needs_tool_results": [
            {"id": "r1", "name": "read_set", "input": {"set_name": "Bio"}},
            {"id": "q1", "name": "create_set", "input": {"name": "Verbs"}},
            {"id": "r2", "name": "list_items", "input": {"set_name": 4}},
            {"id": "q2", "name": "ask_user", "input": {"question": "Which?"}}],
        "conversation": [{"role": "user", "content": "hello"}]})"));
    model.replies.append(replyOf(R"({
        "text": "  Done: Verbs is made.  ",
        "tool_calls": [{"name": "rename_set", "input": {}}]})"));
    const auto result = model.run();

    EXPECT_EQ(
        model.progress,
        (QStringList{QStringLiteral("Thinking…"), QStringLiteral("Reading \"Bio\"…"),
                     QStringLiteral("Looking at your workspace…"), QStringLiteral("Thinking…")}));
    EXPECT_EQ(model.reads, (QStringList{QStringLiteral("read_set"), QStringLiteral("list_items")}));

    ASSERT_EQ(model.requests.size(), 2);
    const AgentActRequest& first = model.requests[0];
    EXPECT_EQ(first.message, QStringLiteral("hello"));
    EXPECT_EQ(first.contextName, QStringLiteral("Biology"));
    EXPECT_EQ(first.history.size(), 1);
    EXPECT_EQ(first.attachments.size(), 1);
    EXPECT_FALSE(first.rawMessages);

    const AgentActRequest& next = model.requests[1];
    EXPECT_EQ(next.tier, QStringLiteral("pro"));
    EXPECT_EQ(next.contextName, QStringLiteral("Biology"));
    ASSERT_TRUE(next.rawMessages);
    ASSERT_EQ(next.rawMessages->size(), 2);
    EXPECT_EQ((*next.rawMessages)[0], (Json{{"role", "user"}, {"content", "hello"}}));
    const Json& appended = (*next.rawMessages)[1];
    EXPECT_EQ(appended["role"], "user");
    ASSERT_EQ(appended["content"].size(), 4u);
    const QStringList ids{"r1", "q1", "r2", "q2"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(appended["content"][i]["type"], "tool_result");
        EXPECT_EQ(toQString(appended["content"][i]["tool_use_id"]), ids[i]);
    }
    EXPECT_EQ(toQString(appended["content"][0]["content"]),
              QStringLiteral("read_set of {\"set_name\":\"Bio\"}"));
    EXPECT_EQ(toQString(appended["content"][1]["content"]), kAgentQueuedAck);
    EXPECT_EQ(toQString(appended["content"][3]["content"]), kAgentQueuedAck);

    ASSERT_EQ(model.confirmed.size(), 1);
    EXPECT_EQ(namesOf(model.confirmed[0]), (QStringList{"create_set", "ask_user", "rename_set"}));
    ASSERT_TRUE(result);
    EXPECT_EQ(namesOf(result->queuedCalls), (QStringList{"create_set", "ask_user"}));
    EXPECT_EQ(result->outcomes.size(), 3);
    EXPECT_EQ(result->text, QStringLiteral("  Done: Verbs is made.  ")); // unchanged
}

TEST(AgentConversationTest, FailuresAndEmptyEndings)
{
    {
        SCOPED_TRACE("the first request fails: nothing, and no progress after Thinking");
        ScriptedModel model;
        model.replies.append(std::nullopt);
        EXPECT_FALSE(model.run());
        EXPECT_EQ(model.progress, QStringList{QStringLiteral("Thinking…")});
        EXPECT_TRUE(model.confirmed.isEmpty());
    }
    {
        SCOPED_TRACE("a failed follow-up still confirms what was queued");
        ScriptedModel model;
        model.replies.append(replyOf(R"({"text": "planning",
            "needs_tool_results": [{"id": "q", "name": "delete_set", "input": {}}]})"));
        model.replies.append(std::nullopt);
        const auto result = model.run();
        ASSERT_TRUE(result);
        ASSERT_EQ(model.confirmed.size(), 1);
        EXPECT_EQ(namesOf(model.confirmed[0]), QStringList{"delete_set"});
        EXPECT_EQ(result->outcomes.size(), 1);
        EXPECT_FALSE(result->text);
        EXPECT_EQ(result->queuedCalls.size(), 1);
    }
    {
        SCOPED_TRACE("a request that throws counts as failed");
        ScriptedModel model;
        auto deps = model.deps();
        deps.agentAct = [](AgentActRequest) -> QCoro::Task<std::optional<AgentResponse>> {
            throw std::runtime_error("malformed");
            co_return std::nullopt;
        };
        EXPECT_FALSE(await(runAgentConversation(deps, std::nullopt, "hi", {}, "free")));
    }
    {
        SCOPED_TRACE("an empty list of pending calls still makes a follow-up");
        ScriptedModel model;
        model.replies.append(replyOf(R"({"needs_tool_results": []})"));
        model.replies.append(replyOf(R"({"text": " answer "})"));
        const auto result = model.run();
        ASSERT_EQ(model.requests.size(), 2);
        ASSERT_TRUE(model.requests[1].rawMessages);
        ASSERT_EQ(model.requests[1].rawMessages->size(), 1);
        EXPECT_EQ((*model.requests[1].rawMessages)[0],
                  (Json{{"role", "user"}, {"content", Json::array()}}));
        ASSERT_TRUE(result);
        EXPECT_EQ(result->text, QStringLiteral("answer")); // trimmed without calls
        EXPECT_TRUE(result->outcomes.isEmpty());
    }
    {
        SCOPED_TRACE("blank text and no calls: nothing");
        ScriptedModel model;
        model.replies.append(replyOf(R"({"text": "   "})"));
        EXPECT_FALSE(model.run());
    }
    {
        SCOPED_TRACE("the screen went away: nothing is confirmed");
        ScriptedModel model;
        model.alive = false;
        model.replies.append(replyOf(R"({"text": "t", "tool_calls": [{"name": "x"}]})"));
        const auto result = model.run();
        ASSERT_TRUE(result);
        EXPECT_TRUE(model.confirmed.isEmpty());
        EXPECT_TRUE(result->outcomes.isEmpty());
        EXPECT_FALSE(result->text);
    }
    {
        SCOPED_TRACE("a read tool that throws answers the model with the failure");
        ScriptedModel model;
        model.readThrows = true;
        model.replies.append(replyOf(R"({"needs_tool_results":
            [{"id": "r", "name": "read_note", "input": {"note_name": "N"}}]})"));
        model.replies.append(replyOf(R"({"text": "sorry"})"));
        ASSERT_TRUE(model.run());
        ASSERT_EQ(model.requests.size(), 2);
        EXPECT_EQ(toQString((*model.requests[1].rawMessages)[0]["content"][0]["content"]),
                  QStringLiteral("Read failed: disk gone"));
    }
}

} // namespace
} // namespace tavora::assistant
