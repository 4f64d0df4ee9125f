/*
 * Tests the conversation loop against a scripted model instead of a real service. ScriptedModel
 * supplies the callbacks, hands out its prepared replies one by one and records requests, reads,
 * confirmed calls and progress, so each test sets the script, calls run and then compares the
 * records with the returned result. The tests cover the follow-up limit, the order and wording of
 * tool results, and the endings where a request fails, a tool throws or the screen closes. The
 * callbacks keep a pointer to the ScriptedModel, so it must stay in place until the conversation
 * has ended.
 */
#include <QHash>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

#include "agent_conversation.h"
#include "tests/support/test_support.h"

namespace tavora::assistant {
namespace {

using tavora::test::await;

// Replies go through AgentResponse::fromJson, so a script is written as the JSON of a reply and a
// left-out field is simply absent.
AgentResponse replyOf(const char* json)
{
    return AgentResponse::fromJson(parseJson(QByteArray(json)));
}

// A model that answers from a script and records what it was sent.
struct ScriptedModel {
    // Taken from the front, one for each request; an entry without a value stands for a failed
    // request.
    QList<std::optional<AgentResponse>> replies;
    QList<AgentActRequest> requests;
    // One entry for each confirmation pass, which shows whether calls came singly or together.
    QList<QList<AgentToolCall>> confirmed;
    QStringList progress;
    QStringList reads;
    bool alive = true;
    bool readThrows = false;
    // What the confirmation pass makes of each tool: done unless named here.
    QHash<QString, AgentRunStatus> statuses;
    // Outcome messages by tool name; a tool not listed gets an empty message.
    QHash<QString, QString> messages;
    QSet<QString> silent; // tools that leave no outcome
    // Name of the tool after whose outcome the screen counts as gone.
    QString closesAfter;

    AgentConversationDeps deps()
    {
        AgentConversationDeps d;
        d.agentAct = [this](AgentActRequest request) -> QCoro::Task<std::optional<AgentResponse>> {
            // The request is recorded before the script is consulted, so a request that fails is
            // counted too.
            requests.append(request);
            // A script that has run out answers like a failed request, which ends the loop instead
            // of hanging the test.
            if (replies.isEmpty())
                co_return std::nullopt;
            co_return replies.takeFirst();
        };
        d.readTool = [this](QString name, Json input) -> QCoro::Task<QString> {
            reads << name;
            if (readThrows)
                throw std::runtime_error("disk gone");
            // The answer echoes the tool name and its input, so a test can see that both arrived
            // unchanged.
            co_return name + QStringLiteral(" of ") + QString::fromStdString(dumpJson(input));
        };
        d.confirmAndRun =
            [this](QList<AgentToolCall> calls) -> QCoro::Task<QList<AgentRunOutcome>> {
            confirmed.append(calls);
            QList<AgentRunOutcome> outcomes;
            for (const AgentToolCall& call : calls) {
                if (silent.contains(call.name))
                    continue;
                // The label is the bare tool name, which makes the result texts predictable:
                // create_set gives "Done: create_set."
                AgentRunOutcome outcome{.label = call.name,
                                        .status = statuses.value(call.name, AgentRunStatus::done),
                                        .message = messages.value(call.name)};
                outcomes.append(outcome);
                // The screen may go while a dialog is up.
                if (closesAfter == call.name)
                    alive = false;
            }
            co_return outcomes;
        };
        // Reads the flag at each call, so a change made during a confirmation is seen by the next
        // check.
        d.hostAlive = [this] { return alive; };
        return d;
    }

    // Waits for the whole conversation to finish. The context, tier, history and attachment are
    // fixed values that the tests look for in the recorded requests.
    std::optional<AgentConversationResult> run(QString message = QStringLiteral("hello"))
    {
        return await(runAgentConversation(deps(), QStringLiteral("Biology"), message,
                                          [this](QString text) { progress << text; },
                                          QStringLiteral("pro"), {ChatMessage{"user", "before"}},
                                          {ChatAttachment{"a.txt", "text"}}));
    }
};

// The tool results a follow-up request carries, in order.
QStringList resultsOf(const AgentActRequest& request)
{
    // Results sit in the content of the last message, because the loop appends them there. A first
    // request has no raw messages and gives an empty list.
    QStringList out;
    if (!request.rawMessages || request.rawMessages->isEmpty())
        return out;
    for (const Json& result : request.rawMessages->last()["content"])
        out << toQString(result["content"]);
    return out;
}

QStringList namesOf(const QList<AgentToolCall>& calls)
{
    QStringList names;
    for (const AgentToolCall& call : calls)
        names << call.name;
    return names;
}

// Checks the limit from both sides: the sixth follow-up is still sent, and the seventh reply's
// wish for another is not granted.
TEST(AgentConversationTest, SevenRepliesAskingForResultsSendExactlySixFollowUps)
{
    ScriptedModel model;
    // Each reply carries both kinds of calls. While the loop goes on, only the pending create_set
    // counts; rename_set matters in the reply on which the loop stops.
    for (int i = 0; i < 7; ++i) {
        model.replies.append(replyOf(R"({
            "text": "last words",
            "tool_calls": [{"name": "rename_set", "input": {"set_name": "A"}}],
            "needs_tool_results": [{"id": "t", "name": "create_set", "input": {}}],
            "conversation": [{"role": "assistant", "content": "x"}]})"));
    }
    const auto result = model.run();

    ASSERT_EQ(model.requests.size(), 7); // the first and six follow-ups
    // A follow-up speaks through raw messages alone, so the user's message and history must not be
    // sent a second time beside them.
    for (int i = 1; i < 7; ++i) {
        EXPECT_FALSE(model.requests[i].message);
        EXPECT_TRUE(model.requests[i].history.isEmpty());
        ASSERT_TRUE(model.requests[i].rawMessages);
    }
    // Six rounds ran their call at once; the seventh reply's pending call is dropped and its
    // own tool calls and text count.
    ASSERT_EQ(model.confirmed.size(), 7);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(namesOf(model.confirmed[i]), QStringList{"create_set"});
    EXPECT_EQ(namesOf(model.confirmed[6]), QStringList{"rename_set"});
    ASSERT_TRUE(result);
    // Six outcomes from the rounds and one from the closing rename_set.
    EXPECT_EQ(result->outcomes.size(), 7);
    EXPECT_EQ(result->text, QStringLiteral("last words"));
}

// Sends one reply that mixes reads with actions of every status, then checks the order of work,
// the follow-up request and the final result.
TEST(AgentConversationTest, EachCallRunsBeforeTheModelGoesOnAndItsResultSaysWhatHappened)
{
    ScriptedModel model;
    // create_set is left out on purpose and so takes the default, done.
    model.statuses = {{"delete_folder", AgentRunStatus::cancelled},
                      {"rename_set", AgentRunStatus::notFound},
                      {"ask_user", AgentRunStatus::question},
                      {"move_set", AgentRunStatus::failed},
                      {"edit_cards", AgentRunStatus::malformed}};
    model.messages = {{"move_set", "A folder cannot go inside itself"}};
    // The tool_calls entry must not run, since this reply also waits for results. The input of r2
    // has a number as set_name, which the progress text cannot use as a name.
    model.replies.append(replyOf(R"({
        "tool_calls": [{"name": "ignored_while_waiting", "input": {}}],
        "needs_tool_results": [
            {"id": "r1", "name": "read_set", "input": {"set_name": "Bio"}},
            {"id": "c1", "name": "create_set", "input": {"name": "Verbs"}},
            {"id": "r2", "name": "list_items", "input": {"set_name": 4}},
            {"id": "d1", "name": "delete_folder", "input": {"folder_name": "Old"}},
            {"id": "n1", "name": "rename_set", "input": {"set_name": "Old"}},
            {"id": "q1", "name": "ask_user", "input": {"question": "Which?"}},
            {"id": "m1", "name": "move_set", "input": {}},
            {"id": "e1", "name": "edit_cards", "input": {}}],
        "conversation": [{"role": "user", "content": "hello"}]})"));
    // The padding around the text shows that a closing reply without calls is trimmed.
    model.replies.append(replyOf(R"({"text": "  Verbs is made; Old stays.  "})"));
    const auto result = model.run();

    // Actions add no progress line of their own: the eight calls give only the two read lines,
    // between one "Thinking…" for each request.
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
    // The first request uses message and history, so it must carry no raw messages.
    EXPECT_FALSE(first.rawMessages);

    // Every action was confirmed and run, one at a time, before the follow-up went out.
    QStringList ran;
    // Exactly one call in each pass: a dialog is answered before the next action is put to the
    // user.
    for (const QList<AgentToolCall>& calls : model.confirmed) {
        ASSERT_EQ(calls.size(), 1);
        ran << calls.first().name;
    }
    EXPECT_EQ(ran, (QStringList{"create_set", "delete_folder", "rename_set", "ask_user", "move_set",
                                "edit_cards"}));

    const AgentActRequest& next = model.requests[1];
    EXPECT_EQ(next.tier, QStringLiteral("pro"));
    EXPECT_EQ(next.contextName, QStringLiteral("Biology"));
    ASSERT_TRUE(next.rawMessages);
    // One message from the reply's conversation plus the user turn with the results.
    ASSERT_EQ(next.rawMessages->size(), 2);
    EXPECT_EQ((*next.rawMessages)[0], (Json{{"role", "user"}, {"content", "hello"}}));
    const Json& appended = (*next.rawMessages)[1];
    EXPECT_EQ(appended["role"], "user");
    // Two reads and six actions share one message, one result for each pending call.
    ASSERT_EQ(appended["content"].size(), 8u);
    // The order must be that of the pending calls, with reads and actions left interleaved and not
    // grouped.
    const QStringList ids{"r1", "c1", "r2", "d1", "n1", "q1", "m1", "e1"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(appended["content"][i]["type"], "tool_result");
        EXPECT_EQ(toQString(appended["content"][i]["tool_use_id"]), ids[i]);
    }
    const QStringList results = resultsOf(next);
    // A read's answer reaches the model as it is, without a status word in front.
    EXPECT_EQ(results[0], QStringLiteral("read_set of {\"set_name\":\"Bio\"}"));
    EXPECT_EQ(results[1], QStringLiteral("Done: create_set."));
    EXPECT_TRUE(results[3].startsWith(QStringLiteral("Skipped by the user: delete_folder.")))
        << results[3].toStdString();
    EXPECT_TRUE(results[4].startsWith(QStringLiteral("Not found: rename_set.")));
    EXPECT_TRUE(results[5].startsWith(QStringLiteral("Shown to the user as a question: ask_user")));
    // The message set for move_set follows the label in brackets.
    EXPECT_EQ(results[6], QStringLiteral("Failed: move_set (A folder cannot go inside itself)."));
    EXPECT_TRUE(results[7].startsWith(QStringLiteral("Malformed: edit_cards.")));
    // The results state what happened, so none may ask the model to assume an outcome.
    for (const QString& text : results)
        EXPECT_FALSE(text.contains(QStringLiteral("Assume"))) << text.toStdString();

    ASSERT_TRUE(result);
    // Only the six actions leave outcomes; the two reads do not.
    EXPECT_EQ(result->outcomes.size(), 6);
    EXPECT_EQ(result->text, QStringLiteral("Verbs is made; Old stays."));
}

// Pins the exact wording, as the model bases its reply on these sentences.
TEST(AgentConversationTest, ToolResultTextsForTheModel)
{
    const AgentToolCall call{QStringLiteral("delete_set"), Json{{"set_name", "Old"}}};
    // Builds a list with a single outcome; the message is empty unless given.
    const auto one = [](AgentRunStatus status, const char* label, const char* message = "") {
        return QList<AgentRunOutcome>{AgentRunOutcome{.label = QString::fromUtf8(label),
                                                      .status = status,
                                                      .message = QString::fromUtf8(message)}};
    };
    struct Case {
        QList<AgentRunOutcome> outcomes;
        AgentToolCall call;
        QString text;
    };
    // The two notFound rows differ in their message: without one the label is shown, with one the
    // message takes its place. The failed row keeps both, label first.
    const QList<Case> cases{
        {one(AgentRunStatus::done, "Delete \"Old\" (permanent)"), call,
         QStringLiteral("Done: Delete \"Old\" (permanent).")},
        {one(AgentRunStatus::cancelled, "Delete \"Old\" (permanent)"), call,
         QStringLiteral("Skipped by the user: Delete \"Old\" (permanent). Nothing was changed; "
                        "do not say it was done.")},
        {one(AgentRunStatus::notFound, "couldn't find a match for \"Old\""), call,
         QStringLiteral("Not found: couldn't find a match for \"Old\". Nothing was changed.")},
        {one(AgentRunStatus::notFound, "Delete \"Old\"", "The set \"Old\" is no longer there"),
         call,
         QStringLiteral("Not found: The set \"Old\" is no longer there. Nothing was changed.")},
        {one(AgentRunStatus::failed, "Delete \"Old\"", "The set was not deleted"), call,
         QStringLiteral("Failed: Delete \"Old\" (The set was not deleted).")},
        {one(AgentRunStatus::question, "Which one?"), call,
         QStringLiteral("Shown to the user as a question: Which one? Their answer will come as "
                        "their next message.")},
        // A question without text leaves no outcome: the model hears what it left out.
        {{},
         AgentToolCall{QStringLiteral("ask_user"), Json{{"question", "  "}}},
         QStringLiteral("Malformed: \"question\" is missing or empty. Nothing was run.")},
    };
    // The expected text is printed on a mismatch, which tells the rows of the table apart.
    for (const Case& c : cases)
        EXPECT_EQ(agentToolResultText(c.call, c.outcomes), c.text) << c.text.toStdString();
}

// Each block has its own model, so no script or record carries over; SCOPED_TRACE names the block
// in a failure message.
TEST(AgentConversationTest, FailuresAndEmptyEndings)
{
    {
        SCOPED_TRACE("the first request fails: nothing, and no progress after Thinking");
        ScriptedModel model;
        // A reply without a value makes the request fail before any tool is reached.
        model.replies.append(std::nullopt);
        EXPECT_FALSE(model.run());
        EXPECT_EQ(model.progress, QStringList{QStringLiteral("Thinking…")});
        EXPECT_TRUE(model.confirmed.isEmpty());
    }
    {
        SCOPED_TRACE("a failed follow-up keeps the outcomes of what already ran");
        ScriptedModel model;
        // The text "planning" belongs to a reply that still waits for results, so it must not turn
        // up in the final result.
        model.replies.append(replyOf(R"({"text": "planning",
            "needs_tool_results": [{"id": "q", "name": "delete_set", "input": {}}]})"));
        model.replies.append(std::nullopt);
        const auto result = model.run();
        ASSERT_TRUE(result);
        ASSERT_EQ(model.confirmed.size(), 1);
        EXPECT_EQ(namesOf(model.confirmed[0]), QStringList{"delete_set"});
        EXPECT_EQ(result->outcomes.size(), 1);
        // The follow-up failed, so there is an outcome but no closing text.
        EXPECT_FALSE(result->text);
    }
    {
        SCOPED_TRACE("the screen goes during a call: the rest do not run, nothing more is sent");
        ScriptedModel model;
        // The flag drops during the first call, whose outcome is kept; the second call then finds
        // the screen gone.
        model.closesAfter = QStringLiteral("create_set");
        model.replies.append(replyOf(R"({"needs_tool_results": [
            {"id": "a", "name": "create_set", "input": {"name": "A"}},
            {"id": "b", "name": "create_folder", "input": {"name": "B"}}]})"));
        model.replies.append(replyOf(R"({"text": "never asked for"})"));
        const auto result = model.run();
        ASSERT_TRUE(result);
        // The second scripted reply stays unused, because the loop breaks before it builds a
        // follow-up.
        EXPECT_EQ(model.requests.size(), 1);
        ASSERT_EQ(model.confirmed.size(), 1);
        EXPECT_EQ(result->outcomes.size(), 1);
        EXPECT_FALSE(result->text);
    }
    {
        SCOPED_TRACE("a request that throws counts as failed");
        ScriptedModel model;
        auto deps = model.deps();
        // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
        // exception is therefore stored in the task and surfaces at the co_await in convSend.
        deps.agentAct = [](AgentActRequest) -> QCoro::Task<std::optional<AgentResponse>> {
            throw std::runtime_error("malformed");
            co_return std::nullopt;
        };
        // The empty braces pass a progress function that is not set, so this run also covers a
        // conversation nobody watches.
        EXPECT_FALSE(await(runAgentConversation(deps, std::nullopt, "hi", {}, "free")));
    }
    {
        SCOPED_TRACE("an empty list of pending calls still makes a follow-up");
        ScriptedModel model;
        // The list is present but empty, and its presence alone decides that results are wanted.
        model.replies.append(replyOf(R"({"needs_tool_results": []})"));
        model.replies.append(replyOf(R"({"text": " answer "})"));
        const auto result = model.run();
        ASSERT_EQ(model.requests.size(), 2);
        ASSERT_TRUE(model.requests[1].rawMessages);
        // The reply had no conversation, so the list starts empty and holds only the appended
        // turn, whose content is an empty array.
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
        // Three spaces trim to nothing, and with no outcomes either there is no result to return.
        model.replies.append(replyOf(R"({"text": "   "})"));
        EXPECT_FALSE(model.run());
    }
    {
        SCOPED_TRACE("the screen went away: nothing is confirmed");
        ScriptedModel model;
        // The screen is gone from the start, yet the request is still sent; the check comes only
        // before the calls would be confirmed.
        model.alive = false;
        model.replies.append(replyOf(R"({"text": "t", "tool_calls": [{"name": "x"}]})"));
        const auto result = model.run();
        // A result exists but is empty, which differs from the missing result of a failed request.
        // The reply's text "t" is left out as well.
        ASSERT_TRUE(result);
        EXPECT_TRUE(model.confirmed.isEmpty());
        EXPECT_TRUE(result->outcomes.isEmpty());
        EXPECT_FALSE(result->text);
    }
    {
        SCOPED_TRACE("a read tool that throws answers the model with the failure");
        ScriptedModel model;
        // The exception must end as a tool result and not stop the conversation, so the second
        // reply is still fetched.
        model.readThrows = true;
        model.replies.append(replyOf(R"({"needs_tool_results":
            [{"id": "r", "name": "read_note", "input": {"note_name": "N"}}]})"));
        model.replies.append(replyOf(R"({"text": "sorry"})"));
        ASSERT_TRUE(model.run());
        ASSERT_EQ(model.requests.size(), 2);
        // The reply had no conversation, so the results are message 0, and the only call's answer
        // is entry 0 of its content.
        EXPECT_EQ(toQString((*model.requests[1].rawMessages)[0]["content"][0]["content"]),
                  QStringLiteral("Read failed: disk gone"));
    }
}

} // namespace
} // namespace tavora::assistant
