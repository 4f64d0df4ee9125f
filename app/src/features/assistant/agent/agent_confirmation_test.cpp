/*
 * Runs the confirmation pass against a scripted prompter and a fake look-up, and compares the
 * outcomes, the questions asked and the actions run. The fields of a call's JSON steer the fake:
 * they set the label, the alternates, the need to confirm and the way the action ends. runPass
 * fills in missing required arguments first, so that a call gets past the argument check to the
 * fake look-up. The fixture's lists are not cleared between two passes of one test, so a later
 * check sees the entries of the earlier pass too.
 */
#include "agent_confirmation.h"
#include "agent_tool_arguments.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "src/core/preferences.h"
#include "tests/support/test_support.h"

namespace tavora::assistant {
namespace {

// Answers the questions from scripted replies and records what it was asked.
class ScriptedPrompter final : public AgentPrompter {
public:
    bool mounted = true;
    // None plays a user who closes the picker.
    std::optional<int> pick;
    // Used up from the front, one for each mutate question; once the list is empty, the answer is
    // cancel.
    QList<AgentMutateChoice> mutateReplies;
    bool destructiveReply = true;
    QStringList asked;
    QStringList snacks;
    // Unmounts the host while the given question is open.
    bool unmountOnAsk = false;

    bool isMounted() const override { return mounted; }
    QCoro::Task<std::optional<int>> pickCandidate(QStringList labels) override
    {
        asked << "pick: " + labels.join(" | ");
        co_return pick;
    }
    QCoro::Task<AgentMutateChoice> askMutate(QString label, bool offerAlwaysAllow) override
    {
        // The prefix records whether "Always allow" was on offer, so one list of strings checks
        // both the question and its buttons.
        asked << (offerAlwaysAllow ? "mutate+always: " : "mutate: ") + label;
        // The host goes away before the reply is returned, like a window closing under an open
        // dialog whose answer still arrives.
        if (unmountOnAsk)
            mounted = false;
        // Cancel as the default keeps a question that a test did not foresee from running an
        // action.
        co_return mutateReplies.isEmpty() ? AgentMutateChoice::cancel : mutateReplies.takeFirst();
    }
    QCoro::Task<bool> askDestructive(QString label) override
    {
        asked << "destructive: " + label;
        co_return destructiveReply;
    }
    void showSnack(QString text) override { snacks << text; }
};

// GoogleTest builds a new fixture for each test, so the preferences file and the recorded lists
// start empty. The lambdas in `deps` capture the fixture, which outlives the passes because
// runPass awaits them to the end.
class AgentConfirmationTest : public ::testing::Test {
protected:
    AgentConfirmationTest() : prefs(dir.filePath("prefs.ini"))
    {
        deps.prompter = &prompter;
        deps.preferences = &prefs;
        deps.resolve = [this](AgentToolCall call) -> QCoro::Task<std::optional<Resolved>> {
            co_return resolveFake(call);
        };
        // The returned text is thrown away by the pass; only the recorded name matters to the
        // tests.
        deps.runReadTool = [this](QString name, Json) -> QCoro::Task<QString> {
            reads << name;
            co_return QStringLiteral("read");
        };
        deps.openScreen = [this](ScreenRequest request) { opened << request.screen; };
    }

    // The label is the call's "label"; "alt" adds alternates; "result" picks what it runs to.
    std::optional<Resolved> resolveFake(const AgentToolCall& call)
    {
        // A call without a label plays a failed look-up. Reading a field this way needs a JSON
        // object, and the argument check has already stopped calls that bring something else.
        const QString label = QString::fromStdString(call.input.value("label", std::string()));
        if (label.isEmpty())
            return std::nullopt;
        const std::string result = call.input.value("result", std::string("ok"));
        // Everything is captured by value, because the action runs after resolveFake has returned
        // and its locals are gone.
        auto make = [this, result](const QString& l) {
            return Resolved{l, [this, l, result]() -> QCoro::Task<AgentActionResult> {
                                // Recorded before the result is chosen, so `ran` also lists
                                // actions that throw or fail.
                                ran << l;
                                if (result == "throw")
                                    throw std::runtime_error("disk full");
                                if (result == "failed")
                                    co_return AgentActionResult::failed("not written");
                                if (result == "missing")
                                    co_return AgentActionResult::missing("No card matching \"x\"");
                                co_return AgentActionResult::done();
                            }};
        };
        Resolved r = make(label);
        // Set on the first match only; the alternates keep their default, though they share the
        // same "result".
        r.requiresConfirmation = call.input.value("required", false);
        for (const auto& alt : call.input.value("alt", Json::array()))
            r.alternates.append(make(QString::fromStdString(alt.get<std::string>())));
        return r;
    }

    // Each action call carries the arguments its tool needs, so that the pass reaches the look-up.
    QList<AgentRunOutcome> runPass(QList<AgentToolCall> calls, bool complete = true)
    {
        // Lets a test write only the fields it cares about: a rename_set with just a label gains
        // "new_name" with the value "x". Questions and inputs that are not objects are passed on
        // untouched, and `complete` set to false leaves all the calls as written.
        for (AgentToolCall& call : calls) {
            if (!complete || call.name == QLatin1String("ask_user") || !call.input.is_object())
                continue;
            for (const QString& key : agentRequiredArguments(call.name)) {
                const std::string k = key.toStdString();
                // Values given by the test are kept. "edits" gets an array with one object because
                // an empty array counts as missing.
                if (!call.input.contains(k))
                    call.input[k] =
                        key == QLatin1String("edits") ? Json::array({Json::object()}) : Json("x");
            }
        }
        return test::await(confirmAndRunToolCalls(deps, std::move(calls)));
    }
    static QStringList statuses(const QList<AgentRunOutcome>& outcomes)
    {
        // Indexed by the enum's numeric value, so the order must follow the declaration of
        // AgentRunStatus; a status added in the middle would shift the names after it.
        static const char* names[] = {"done",     "cancelled", "question",
                                      "notFound", "failed",    "malformed"};
        QStringList out;
        for (const auto& o : outcomes)
            out << QString::fromLatin1(names[static_cast<int>(o.status)]) + ": " + o.label;
        return out;
    }

    // Has to stand before `prefs`: members are initialized in the order of declaration, and the
    // path of the preferences lies in this directory. Destruction runs the other way, so the
    // directory goes last.
    QTemporaryDir dir;
    Preferences prefs;
    ScriptedPrompter prompter;
    AgentConfirmDeps deps;
    QStringList ran;
    QStringList reads;
    QStringList opened;
};

TEST(AgentConfirmTierTest, EachToolHasItsTier)
{
    // no_such_tool covers the fallback for unlisted names. start_multiplayer shows that the tier
    // goes by the exact name, since the other start_ tools in the table are read.
    const std::pair<const char*, ConfirmTier> rows[] = {
        {"open_item", ConfirmTier::read},
        {"whats_due", ConfirmTier::read},
        {"start_test", ConfirmTier::read},
        {"start_spaced_repetition", ConfirmTier::read},
        {"fact_check_set", ConfirmTier::read},
        {"find_duplicates_set", ConfirmTier::read},
        {"start_multiplayer", ConfirmTier::mutate},
        {"create_set", ConfirmTier::mutate},
        {"flag_card", ConfirmTier::mutate},
        {"update_open_note", ConfirmTier::mutate},
        {"move_folder", ConfirmTier::mutate},
        {"no_such_tool", ConfirmTier::mutate},
        {"delete_set", ConfirmTier::destructive},
        {"delete_folder", ConfirmTier::destructive},
        {"delete_card", ConfirmTier::destructive},
        {"delete_note", ConfirmTier::destructive},
        {"delete_mindmap", ConfirmTier::destructive},
    };
    for (const auto& [name, tier] : rows)
        EXPECT_EQ(confirmTierFor(name), tier) << name;
}

// The single reply "always" answers A and is stored, so B and C run unasked. D is destructive and
// asks all the same. E insists on confirmation, so it is asked without the "always" button, finds
// no reply left and ends as cancelled.
TEST_F(AgentConfirmationTest, AlwaysAllowSkipsLaterMutateQuestionsButNotTheOthers)
{
    prompter.mutateReplies = {AgentMutateChoice::always};
    const auto outcomes = runPass({
        {"rename_set", {{"label", "A"}}},
        {"create_card", {{"label", "B"}}},
        {"move_set", {{"label", "C"}}},
        {"delete_set", {{"label", "D"}}},
        {"create_set", {{"label", "E"}, {"required", true}}},
    });
    EXPECT_EQ(prompter.asked, QStringList({"mutate+always: A", "destructive: D", "mutate: E"}));
    EXPECT_EQ(statuses(outcomes),
              QStringList({"done: A", "done: B", "done: C", "done: D", "cancelled: E"}));
    // The key is spelled out instead of taken from kKey, so that renaming it, which would lose
    // answers already stored, fails here.
    EXPECT_EQ(prefs.getBool("mirel_mutate_always_allow"), true);

    // A later pass, in any window over the same store, asks no mutate question either.
    Preferences other(dir.filePath("prefs.ini"));
    // The second object reads the same file while the first still exists, so the answer must have
    // reached the store by now.
    EXPECT_TRUE(AgentConfirmPreferences(other).mutateAlwaysAllowed());
}

// A plain allow covers one call: the second rename is asked about again, still with "always" on
// offer. D is of the read tier and runs without appearing among the questions.
TEST_F(AgentConfirmationTest, AllowRunsOnceAndCancelAndDeclineAreRecorded)
{
    prompter.mutateReplies = {AgentMutateChoice::allow, AgentMutateChoice::cancel};
    prompter.destructiveReply = false;
    const auto outcomes = runPass({
        {"rename_set", {{"label", "A"}}},
        {"rename_set", {{"label", "B"}}},
        {"delete_folder", {{"label", "C"}}},
        {"open_item", {{"label", "D"}}},
    });
    EXPECT_EQ(prompter.asked,
              QStringList({"mutate+always: A", "mutate+always: B", "destructive: C"}));
    EXPECT_EQ(statuses(outcomes),
              QStringList({"done: A", "cancelled: B", "cancelled: C", "done: D"}));
    EXPECT_EQ(ran, QStringList({"A", "D"}));
    // Checks for the key itself, since a stored false would also read as not allowed.
    EXPECT_FALSE(prefs.contains("mirel_mutate_always_allow"));
}

TEST_F(AgentConfirmationTest, ThePickerChoosesAmongCandidatesOrCancelsWithoutATierQuestion)
{
    // Index 1 is the first alternate, because the original match takes index 0. open_item is of
    // the read tier, so no second question follows the picker.
    prompter.pick = 1;
    auto outcomes =
        runPass({{"open_item", {{"label", "Open set: Bio"}, {"alt", {"Open folder: Bio"}}}}});
    EXPECT_EQ(prompter.asked, QStringList{"pick: Open set: Bio | Open folder: Bio"});
    EXPECT_EQ(statuses(outcomes), QStringList{"done: Open folder: Bio"});

    prompter.asked.clear();
    // With no choice made, delete_card ends before its destructive question, and the outcome
    // carries the label of the first candidate.
    prompter.pick.reset();
    outcomes =
        runPass({{"delete_card", {{"label", "Delete 1"}, {"alt", {"Delete 2", "Delete 3"}}}}});
    EXPECT_EQ(prompter.asked, QStringList{"pick: Delete 1 | Delete 2 | Delete 3"});
    EXPECT_EQ(statuses(outcomes), QStringList{"cancelled: Delete 1"});
    // `ran` still holds the entry of the first pass; the cancelled delete adds nothing.
    EXPECT_EQ(ran, QStringList{"Open folder: Bio"});
}

// Neither call has a label, so the fake look-up finds nothing. The hint for rename_set comes from
// "set_name", while whats_due has none of the keys searched and shows "?".
TEST_F(AgentConfirmationTest, CallsWithoutAMatchAreNotFoundWithTheirHint)
{
    const auto outcomes = runPass({
        {"rename_set", {{"set_name", "Chemistry"}, {"new_name", "Chem"}}},
        {"whats_due", Json::object()},
    });
    EXPECT_EQ(statuses(outcomes), QStringList({"notFound: couldn't find a match for \"Chemistry\"",
                                               "notFound: couldn't find a match for \"?\""}));
    EXPECT_EQ(prompter.snacks.first(), "Mirel: couldn't find a match for that (Chemistry).");
    EXPECT_EQ(prompter.snacks.last(), "Mirel: couldn't find a match for that (?).");
}

// Each of the first six calls fails the argument check in its own way: a missing key, a number
// where a name belongs, an empty object, an empty array, an input that is no object, and an
// unknown tool. The calls are passed as written, since filling in the gaps would hide these
// faults.
TEST_F(AgentConfirmationTest, CallsWhoseArgumentsCannotBeReadAreMalformedNotUnmatched)
{
    const auto outcomes = runPass(
        {
            {"rename_set", {{"set_name", "Chemistry"}}},
            {"move_folder", {{"folder_name", 7}}},
            {"delete_set", Json::object()},
            {"edit_cards", {{"set_name", "Bio"}, {"edits", Json::array()}}},
            {"create_card", Json::array({"Bio", "Q", "A"})},
            {"frobnicate", Json::object()},
            {"update_open_study_site", {{"config", {{"theme", "midnight"}}}}},
        },
        false);
    EXPECT_EQ(statuses(outcomes),
              QStringList({
                  "malformed: The request for rename_set was malformed: \"new_name\" is missing "
                  "or empty",
                  "malformed: The request for move_folder was malformed: \"folder_name\" is "
                  "missing or empty",
                  "malformed: The request for delete_set was malformed: \"set_name\" is missing "
                  "or empty",
                  "malformed: The request for edit_cards was malformed: \"edits\" is missing or "
                  "empty",
                  "malformed: The request for create_card was malformed: its arguments are not "
                  "an object",
                  "malformed: The request for frobnicate was malformed: there is no tool named "
                  "\"frobnicate\"",
                  // Complete: it goes on to the look-up, which the fake does not know.
                  "notFound: couldn't find a match for \"?\"",
              }));
    EXPECT_TRUE(prompter.asked.isEmpty());
    // The one snack bar belongs to the last call, whose look-up failed; malformed calls show up
    // only in the outcomes.
    EXPECT_EQ(prompter.snacks.size(), 1);
    EXPECT_EQ(summarizeAgentOutcomes({outcomes[2]}),
              "\u26A0\uFE0F The request for delete_set was malformed: \"set_name\" is missing or "
              "empty");
}

// A blank question is dropped, and the spaces around the others are trimmed. read_set is only
// recorded in `reads`, so five calls leave three outcomes.
TEST_F(AgentConfirmationTest, QuestionsAndReadToolsAreHandledWithoutDialogs)
{
    const auto outcomes = runPass({
        {"ask_user", {{"question", "   "}}},
        {"ask_user",
         {{"question", " How many cards? "}, {"related_action", "generate_cards_for_set"}}},
        {"ask_user", {{"question", "Which folder?"}, {"related_action", "create_folder"}}},
        {"ask_user", {{"question", "Really?"}}},
        {"read_set", {{"set_name", "Bio"}}},
    });
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(reads, QStringList{"read_set"});
    ASSERT_EQ(statuses(outcomes), QStringList({"question: How many cards?",
                                               "question: Which folder?", "question: Really?"}));
    // Index 0 is the second call, because the blank question left no outcome.
    EXPECT_EQ(outcomes[0].fallbackLabel, "Set up the cards manually");
    EXPECT_EQ(outcomes[1].fallbackLabel, "Create the folder manually");
    // A question without "related_action" gets neither a label nor an action.
    EXPECT_FALSE(outcomes[2].fallbackLabel);
    EXPECT_FALSE(outcomes[2].fallbackAction);
    // The screen opens only when the fallback is run, so `opened` holds this one entry and nothing
    // from the pass itself.
    test::await(outcomes[1].fallbackAction());
    EXPECT_EQ(opened, QStringList{"folderEditor"});
    EXPECT_EQ(summarizeAgentOutcomes({}), "I didn't find anything to do.");
}

TEST_F(AgentConfirmationTest, FailuresThrowsAndMissesAreRecordedTruthfullyAndThePassGoesOn)
{
    // Stored beforehand so that the four mutate calls run without scripted replies.
    prefs.setBool("mirel_mutate_always_allow", true);
    const auto outcomes = runPass({
        {"rename_set", {{"label", "A"}, {"result", "throw"}}},
        {"rename_set", {{"label", "B"}, {"result", "failed"}}},
        {"flag_card", {{"label", "C"}, {"result", "missing"}}},
        {"rename_set", {{"label", "D"}}},
    });
    // D is still done after three calls that went wrong. C did run, but its action reported a
    // missing target, which is kept apart from a failure.
    EXPECT_EQ(statuses(outcomes),
              QStringList({"failed: A", "failed: B", "notFound: C", "done: D"}));
    EXPECT_EQ(outcomes[0].message, "disk full");
    // The failed lines join label and message with a dash, whereas the line for C is the message
    // alone, without its label or a warning sign.
    EXPECT_EQ(summarizeAgentOutcomes(outcomes), "\u26A0\uFE0F A \u2014 disk full\n"
                                                "\u26A0\uFE0F B \u2014 not written\n"
                                                "No card matching \"x\"\n"
                                                "\u2705 D");
}

// The allow for A arrives when the host is already gone, and A still runs because the user agreed
// to it. B is not reached: the pass checks the host before each call and stops without recording
// it.
TEST_F(AgentConfirmationTest, AGoneHostStopsThePassAndAnOpenQuestionCountsAsCancelled)
{
    prompter.unmountOnAsk = true;
    prompter.mutateReplies = {AgentMutateChoice::allow};
    const auto outcomes = runPass({
        {"rename_set", {{"label", "A"}}},
        {"rename_set", {{"label", "B"}}},
    });
    EXPECT_EQ(statuses(outcomes), QStringList{"done: A"});

    // With the host gone from the start, not even the first call leaves an outcome.
    prompter.mounted = false;
    EXPECT_TRUE(runPass({{"rename_set", {{"label", "C"}}}}).isEmpty());
}

TEST(AgentSummaryTest, OneLinePerOutcome)
{
    // The messages are all empty here, so the unmatched call falls back to its label and the
    // failed one ends without a dash.
    AgentRunOutcome done{"Rename \"Bio\" to \"Biology\"", AgentRunStatus::done, {}, {}, {}};
    AgentRunOutcome skipped{"Delete \"Bio\" (permanent)", AgentRunStatus::cancelled, {}, {}, {}};
    AgentRunOutcome question{"How many?", AgentRunStatus::question, {}, {}, {}};
    AgentRunOutcome missing{
        "couldn't find a match for \"X\"", AgentRunStatus::notFound, {}, {}, {}};
    AgentRunOutcome failed{"Nest folder \"A\" inside \"B\"", AgentRunStatus::failed, {}, {}, {}};
    EXPECT_EQ(summarizeAgentOutcomes({done, skipped, question, missing, failed}),
              "\u2705 Rename \"Bio\" to \"Biology\"\n"
              "\u23F8\uFE0F Skipped: Delete \"Bio\" (permanent)\n"
              "\u2753 How many?\n"
              "couldn't find a match for \"X\"\n"
              "\u26A0\uFE0F Nest folder \"A\" inside \"B\"");
}

} // namespace
} // namespace tavora::assistant
