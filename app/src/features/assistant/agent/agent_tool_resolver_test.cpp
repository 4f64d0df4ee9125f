/*
 * Checks how a tool call of the assistant, a name with JSON arguments, becomes a labelled action,
 * and what that action does once run. A test fills the fixture's repository, or the lists of the
 * fake content ops, and passes a call through `resolve`. It compares the labels, primary first,
 * and may then `run` the result and look at the stored data, `content.calls`, `snacks` or
 * `opened`. The host is shared by the whole fixture, so a test that needs a folder, navigation
 * commands or card generation sets them on it before it resolves.
 */
#include "agent_tool_resolver.h"

#include <gtest/gtest.h>

#include "agent_content_ops.h"
#include "agent_name_match.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/agent_editor_context.h"

namespace tavora::assistant {
namespace {

using test::runUntil;

// Notes and maps as the tests list them; records what the actions were asked to do.
class ResolverContentOps final : public AgentContentOps {
public:
    // A test fills these before it resolves; the lookups below read them on each call, and the
    // recorded actions leave them unchanged.
    QList<AgentItemRef> notes;
    QList<AgentItemRef> maps;
    // One line per action, the verb first and then ids and names, as in "renameNote n3 Lab". The
    // id tells which of two items with the same name was acted on.
    QStringList calls;

    QCoro::Task<QList<AgentItemRef>> findNotes(QString query) override
    {
        co_return bestByName(notes, query);
    }
    QCoro::Task<QList<AgentItemRef>> findMindmaps(QString query) override
    {
        co_return bestByName(maps, query);
    }
    QCoro::Task<AgentActionResult> createNoteWithContent(QString folderId, QString title,
                                                         QString) override
    {
        calls << "createNote " + folderId + " " + title;
        co_return AgentActionResult::done();
    }
    QCoro::Task<AgentActionResult> createMindmapWithContent(QString folderId, QString title,
                                                            QString) override
    {
        calls << "createMap " + folderId + " " + title;
        co_return AgentActionResult::done();
    }
    QCoro::Task<AgentActionResult> renameNote(AgentItemRef note, QString newName) override
    {
        calls << "renameNote " + note.id + " " + newName;
        co_return AgentActionResult::done("Renamed");
    }
    QCoro::Task<AgentActionResult> deleteNote(AgentItemRef note) override
    {
        calls << "deleteNote " + note.id;
        co_return AgentActionResult::done();
    }
    QCoro::Task<AgentActionResult> renameMindmap(AgentItemRef map, QString newName) override
    {
        calls << "renameMap " + map.id + " " + newName;
        co_return AgentActionResult::done();
    }
    QCoro::Task<AgentActionResult> deleteMindmap(AgentItemRef map) override
    {
        calls << "deleteMap " + map.id;
        co_return AgentActionResult::done();
    }
    QCoro::Task<AgentActionResult> moveMindmap(AgentItemRef map, QString folderId, QString) override
    {
        calls << "moveMap " + map.id + " " + folderId;
        // Fails for each map, so a test can follow the message from here to the snack bar.
        co_return AgentActionResult::failed("The map could not be read");
    }
    QCoro::Task<AgentActionResult> duplicateMindmap(AgentItemRef map) override
    {
        calls << "duplicateMap " + map.id;
        co_return AgentActionResult::done();
    }

private:
    // May return several items: the query "bio lab" gives both notes of that name, and the
    // resolver has to tell them apart.
    static QList<AgentItemRef> bestByName(const QList<AgentItemRef>& items, const QString& query)
    {
        return bestByNameAll(
            items, [](const AgentItemRef& i) { return i.name; }, query);
    }
};

class AgentToolResolverTest : public test::FlashRepositoryTest {
protected:
    // The base class and `start()` come first, since the home state is made from the engine's
    // context. The wait matters as well: a test that began before `isReady()` could resolve
    // against a home state still loading.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        home = test::makeHomeState(engine->context);
        ASSERT_TRUE(runUntil([&] { return home->isReady(); }));
        host.home = home.get();
        host.repository = &repo();
        host.content = &content;
        host.editor = &editor;
        host.preferences = &engine->context.preferences();
        // Keeps just the screen's name; the rest of the request is not checked by these tests.
        host.openScreen = [this](ScreenRequest request) { opened << request.screen; };
        host.showSnack = [this](QString text, std::chrono::milliseconds) { snacks << text; };
        host.hideSnack = [] {};
        host.isMounted = [] { return true; };
    }
    void TearDown() override
    {
        // The home state was built on the engine's context, so it is disposed and destroyed before
        // the base class takes its own fixture down.
        home->dispose();
        home.reset();
        FlashRepositoryTest::TearDown();
    }

    // The cards get the questions "q0", "q1" and so on, all with the answer "a". The set is read
    // again by id at the end, so the caller gets it as stored after the cards were added.
    std::shared_ptr<FlashSet> addSet(const QString& name, int cards = 0)
    {
        auto set = repo().createSet(name);
        for (int i = 0; i < cards; ++i)
            repo().addCardToSet(set->id, QStringLiteral("q%1").arg(i), QStringLiteral("a"));
        return repo().getSetById(set->id);
    }
    // Creates the folder at the top level and then moves it under `parent`. The pointer returned
    // was obtained before that move, so rely on its id and read the folder again for its parent.
    std::shared_ptr<FlashFolder> addFolder(const QString& name,
                                           std::optional<QString> parent = std::nullopt)
    {
        NewFolderFields fields;
        fields.name = name;
        auto folder = repo().createFolder(fields);
        if (parent) {
            EXPECT_TRUE(repo().moveFolder(folder->id, parent));
        }
        return folder;
    }

    // Waits for the coroutine to finish, so a test reads as plain sequential code. An empty result
    // means that the call was turned down; nothing is run here.
    std::optional<Resolved> resolve(const char* name, Json input)
    {
        return test::await(resolveAgentToolCall(host, AgentToolCall{name, std::move(input)}));
    }
    // The primary label comes first, then the alternates in their order. A call that resolved to
    // nothing gives an empty list, so comparing with {} checks for a refusal. Alternates of
    // alternates are not visited.
    static QStringList labels(const std::optional<Resolved>& r)
    {
        if (!r)
            return {};
        QStringList out{r->label};
        for (const Resolved& alt : r->alternates)
            out << alt.label;
        return out;
    }
    // Leaves `r` usable, so the same action can be run again to see what a repeat or a changed
    // reply does.
    static AgentActionResult run(const Resolved& r) { return test::await(r.run()); }

    ResolverContentOps content;
    AgentEditorContext editor;
    std::unique_ptr<HomeState> home;
    // Points at the members above, and being declared after them it is destroyed before them.
    AgentHost host;
    QStringList opened;
    QStringList snacks;
};

// Spelled out again rather than taken from `kSuffixSeparator`, so a change of the text there makes
// these tests fail.
const QString kSep = QStringLiteral("  \u00B7  ");

// The best kind of match that has a hit decides alone. "bio" equals "Bio", so "Biology" is not
// offered; without "Bio" the prefix match "Biology" wins over "Microbiology"; with neither, all
// names containing it are offered. Last comes a name contained in the query, as "Chemistry" in
// "chemistry set for exam". A blank query matches nothing, and a set with an empty name is no
// candidate although any text contains it.
TEST_F(AgentToolResolverTest, NamesResolveByExactThenPrefixThenContainsThenContained)
{
    struct Row {
        QStringList sets;
        QString query;
        QStringList expected; // set names, the primary first
    };
    const Row rows[] = {
        {{"Biology", "Bio", "Microbiology"}, "bio", {"Bio"}},
        {{"Biology", "Microbiology"}, "bio", {"Biology"}},
        {{"Microbiology", "Cell bio"}, "bio", {"Microbiology", "Cell bio"}},
        {{"Chemistry"}, "chemistry set for exam", {"Chemistry"}},
        {{"SPANISH verbs"}, "  spanish VERBS ", {"SPANISH verbs"}},
        {{"Biology"}, "   ", {}},
        {{"", "History"}, "world history notes", {"History"}},
        {{""}, "anything", {}},
        {{"Spanish", "Spanish 2"}, "spanish", {"Spanish"}},
    };
    // Sets of an earlier row would be candidates for the next one, so each row starts from an
    // empty repository.
    for (const Row& row : rows) {
        for (const auto& set : repo().sets())
            test::await(repo().deleteSet(set->id));
        for (const QString& name : row.sets)
            addSet(name);
        const auto r =
            resolve("rename_set", {{"set_name", row.query.toStdString()}, {"new_name", "New"}});
        // A suffix appears just when there is a choice to make. One match gives the bare label,
        // while two give each label a card count, here "0 cards" as the sets are empty.
        QStringList expected;
        for (const QString& name : row.expected)
            expected << "Rename \"" + name + "\" to \"New\"" +
                            (row.expected.size() > 1 ? kSep + "0 cards" : QString());
        EXPECT_EQ(labels(r), expected) << row.query.toStdString();
    }
}

TEST_F(AgentToolResolverTest, SeveralCandidatesGetSuffixesAndBecomeAlternates)
{
    addSet("Spanish", 12);
    addSet("Spanish 2", 1);
    // "span" is a prefix of both names, so both are offered; the full "spanish" would equal the
    // first and leave the second out. The counts 12 and 1 also cover the plural and the singular
    // noun.
    const auto r = resolve("start_test", {{"set_name", "span"}});
    EXPECT_EQ(labels(r), QStringList({"Start test: \"Spanish\"" + kSep + "12 cards",
                                      "Start test: \"Spanish 2\"" + kSep + "1 card"}));
    ASSERT_TRUE(r);
    // The list of choices is flat: an alternate has no alternates of its own.
    EXPECT_TRUE(r->alternates.first().alternates.isEmpty());

    auto a = addFolder("Archive A");
    addFolder("Archive B");
    // Which set is moved does not matter; it only has to make the two folders' counts differ, 1
    // against 0.
    repo().updateSet(repo().sets().first()->id, SetChanges{.folderId = a->id});
    EXPECT_EQ(labels(resolve("rename_folder", {{"folder_name", "archive"}, {"new_name", "Old"}})),
              QStringList({"Rename folder \"Archive A\" to \"Old\"" + kSep + "1 set",
                           "Rename folder \"Archive B\" to \"Old\"" + kSep + "0 sets"}));
    EXPECT_EQ(labels(resolve("delete_folder", {{"folder_name", "Archive A"}})),
              QStringList({"Delete folder \"Archive A\" \u2014 its 1 set move to Home"}));
    EXPECT_EQ(labels(resolve("delete_folder", {{"folder_name", "Archive B"}})),
              QStringList({"Delete empty folder \"Archive B\""}));
}

TEST_F(AgentToolResolverTest, ArgumentsOfAnotherTypeOrBlankResolveToNothing)
{
    addSet("Biology", 1);
    // The arguments come from a model and can have any JSON type. A number, list, null or boolean
    // where text is expected must end in an empty result, not in an exception or a converted
    // value. The same goes for blank text, a name of 600,000 characters, an unknown tool and
    // arguments that are no object.
    const std::pair<const char*, Json> calls[] = {
        {"rename_set", {{"set_name", "Biology"}, {"new_name", 5}}},
        {"rename_set", {{"set_name", 42}, {"new_name", "X"}}},
        {"rename_set", {{"set_name", "Biology"}, {"new_name", "   "}}},
        {"create_set", {{"name", Json::array({"a"})}}},
        {"create_set", {{"name", std::string(600'000, 'x')}}},
        {"create_card", {{"set_name", "Biology"}, {"question", "Q"}, {"answer", nullptr}}},
        {"delete_card", {{"set_name", "Biology"}, {"card_question", true}}},
        {"edit_cards", {{"set_name", "Biology"}, {"edits", "not a list"}}},
        {"edit_cards", {{"set_name", "Biology"}, {"edits", Json::array()}}},
        {"no_such_tool", {{"set_name", "Biology"}}},
        {"list_items", Json::object()},
        {"start_test", Json::array({1, 2})},
    };
    for (const auto& [name, input] : calls)
        EXPECT_FALSE(resolve(name, input)) << name << " " << input.dump();
}

TEST_F(AgentToolResolverTest, SetsSharedWithTheUserAreNeverCandidates)
{
    backend().user = QStringLiteral("u1");
    FlashSet received;
    received.name = QStringLiteral("Shared Biology");
    received.isShared = true;
    received.sharedMode = QStringLiteral("view");
    received.originSharedId = received.id;
    backend().sharedSets = {received};
    test::await(repo().loadSharedSetsFromCloud());
    // Makes sure the shared set really arrived. Without it the checks below would also pass on an
    // empty repository and prove nothing.
    ASSERT_EQ(repo().sharedSets().size(), 1);
    EXPECT_FALSE(resolve("delete_set", {{"set_name", "Shared Biology"}}));
    EXPECT_FALSE(resolve("rename_set", {{"set_name", "biology"}, {"new_name", "Mine"}}));
}

TEST_F(AgentToolResolverTest, MoveFolderParentsTopLevelWordsUnknownNamesAndCycles)
{
    // The tree is Languages > Spanish > Verbs, with Maths beside Languages at the top level.
    auto top = addFolder("Languages");
    auto child = addFolder("Spanish", top->id);
    auto grandchild = addFolder("Verbs", child->id);
    auto maths = addFolder("Maths");
    struct Row {
        QString folder;
        Json parent;
        QStringList expected;
    };
    // "Root", "Home", empty text and null all mean the top level, whatever the case or outer
    // blanks. An unknown parent such as "Archive" must resolve to nothing instead of falling back
    // to the top level. A folder cannot go into itself or anything below it, since that would cut
    // the branch off in a loop.
    const Row rows[] = {
        {"Spanish", "Root", {"Move folder \"Spanish\" to the top level"}},
        {"Spanish", " HOME ", {"Move folder \"Spanish\" to the top level"}},
        {"Spanish", "", {"Move folder \"Spanish\" to the top level"}},
        {"Spanish", nullptr, {"Move folder \"Spanish\" to the top level"}},
        {"Spanish", "Archive", {}},
        {"Maths", "Verbs", {"Nest folder \"Maths\" inside \"Verbs\""}},
        {"Languages", "Verbs", {}},     // its own grandchild
        {"Languages", "Languages", {}}, // itself
        {"Spanish", "Verbs", {}},
    };
    for (const Row& row : rows) {
        Json input{{"folder_name", row.folder.toStdString()}};
        input["parent_folder_name"] = row.parent;
        EXPECT_EQ(labels(resolve("move_folder", input)), row.expected)
            << row.folder.toStdString() << " " << row.parent.dump();
    }

    const auto nest =
        resolve("move_folder", {{"folder_name", "Maths"}, {"parent_folder_name", "Verbs"}});
    ASSERT_TRUE(nest);
    EXPECT_TRUE(run(*nest).ok);
    // Compares ids, as the label alone would not show that the folder was stored under the right
    // parent.
    EXPECT_EQ(repo().getFolderById(maths->id)->parentId, grandchild->id);
    EXPECT_EQ(snacks.last(), "Moved \"Maths\"");
}

TEST_F(AgentToolResolverTest, MoveSetOffersTheOtherFoldersOrTheOtherSetsWithoutSuffixes)
{
    auto history = addSet("History", 3);
    addSet("History 2");
    auto archive = addFolder("Archive 2024");
    addFolder("Archive 2025");
    // "History" equals one set, so the set is settled and the folders are the choice. The labels
    // already differ by folder name and need no suffix.
    EXPECT_EQ(labels(resolve("move_set", {{"set_name", "History"}, {"folder_name", "archive"}})),
              QStringList({"Move \"History\" into folder \"Archive 2024\"",
                           "Move \"History\" into folder \"Archive 2025\""}));
    // Both parts are ambiguous here, two sets and two folders. Only the sets vary, each with the
    // first folder, which gives two choices and not four.
    EXPECT_EQ(labels(resolve("move_set", {{"set_name", "hist"}, {"folder_name", "archive"}})),
              QStringList({"Move \"History\" into folder \"Archive 2024\"",
                           "Move \"History 2\" into folder \"Archive 2024\""}));
    EXPECT_FALSE(resolve("move_set", {{"set_name", "History"}, {"folder_name", "Physics"}}));

    const auto move = resolve("move_set", {{"set_name", "History"}, {"folder_name", "2024"}});
    ASSERT_TRUE(move);
    EXPECT_TRUE(run(*move).ok);
    EXPECT_EQ(repo().getSetById(history->id)->folderId, archive->id);
}

TEST_F(AgentToolResolverTest, EditListTakesEachCardOnceAndCountsTheMissing)
{
    auto set = repo().createSet("Capitals");
    repo().addCardToSet(set->id, "Capital of France", "Paris");
    repo().addCardToSet(set->id, "Capital of Spain", "Madrid");
    struct Row {
        Json edits;
        QString label;
    };
    // In the first row both edits hit the same card: the first one takes it, and the second is
    // neither applied nor counted as missing. In the second row "italy" has no card, hence 2 edits
    // and 1 not found. In the third no entry is usable, for want of a new text, an object or a
    // question that is text, so the label names no count.
    const Row rows[] = {
        {Json::array({{{"card_question", "capital of france"}, {"new_answer", "Paris!"}},
                      {{"card_question", "capital of france"}, {"new_answer", "Lyon"}}}),
         "Edit card \"Capital of France\" in \"Capitals\""},
        {Json::array({{{"card_question", "france"}, {"new_answer", "P"}},
                      {{"card_question", "spain"}, {"new_question", "Spain?"}},
                      {{"card_question", "italy"}, {"new_answer", "Rome"}}}),
         "Edit 2 cards in \"Capitals\" (1 not found, skipped)"},
        {Json::array({{{"card_question", "france"}},
                      "not an object",
                      {{"card_question", 7}, {"new_answer", "x"}}}),
         "Edit cards in \"Capitals\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(labels(resolve("edit_cards", {{"set_name", "Capitals"}, {"edits", row.edits}})),
                  QStringList{row.label})
            << row.edits.dump();

    const auto edit = resolve("edit_cards", {{"set_name", "Capitals"}, {"edits", rows[1].edits}});
    ASSERT_TRUE(edit);
    EXPECT_TRUE(run(*edit).ok);
    const auto after = repo().getSetById(set->id);
    QStringList cards;
    for (const FlashCard& card : after->cards)
        cards << card.question + "=" + card.answer;
    // The card added last stands first. Each edit changes only the field it names: Spain keeps its
    // answer "Madrid", and France keeps its question.
    EXPECT_EQ(cards, QStringList({"Spain?=Madrid", "Capital of France=P"}));
    EXPECT_EQ(snacks.last(), "Updated 2 cards in \"Capitals\"");

    // A list without one usable edit still resolves, and the miss shows up only when the action
    // runs.
    const auto none = resolve("edit_cards", {{"set_name", "Capitals"}, {"edits", rows[2].edits}});
    ASSERT_TRUE(none);
    const AgentActionResult nothing = run(*none);
    EXPECT_FALSE(nothing.ok);
    EXPECT_TRUE(nothing.notFound);
    EXPECT_EQ(snacks.last(), "None of the cards to edit were found in \"Capitals\"");
}

TEST_F(AgentToolResolverTest, CardCountIsANumberCutAndKeptBetweenOneAndFifty)
{
    addSet("Physics");
    // Fractions are cut, so 2.9 gives 2, and the result is held between 1 and 50. Text holding a
    // number counts as that number; null, other text and booleans give the default 5. 1e300 fits
    // no int, so the upper bound has to be applied before the conversion.
    const std::pair<Json, QString> rows[] = {
        {0, "1 AI card"},       {-4, "1 AI card"},       {80, "50 AI cards"},
        {2.9, "2 AI cards"},    {nullptr, "5 AI cards"}, {"7", "7 AI cards"},
        {"many", "5 AI cards"}, {true, "5 AI cards"},    {1, "1 AI card"},
        {1e300, "50 AI cards"},
    };
    for (const auto& [count, words] : rows) {
        const auto r = resolve("generate_cards_for_set",
                               {{"set_name", "Physics"}, {"topic", "Optics"}, {"count", count}});
        ASSERT_TRUE(r) << count.dump();
        EXPECT_EQ(r->label, "Generate " + words + " about \"Optics\" in \"Physics\"")
            << count.dump();
        EXPECT_TRUE(r->requiresConfirmation);
    }
    // A missing key gives the same default as null.
    EXPECT_EQ(agentCountArg(Json::object(), "count"), 5);
}

TEST_F(AgentToolResolverTest, GeneratedCardsAreStoredAndAFailureIsReported)
{
    auto set = addSet("Physics");
    // The fake generator reads this through a reference when it is called. Empty stands for a
    // failed generation; filling it later lets the same resolved action succeed on its second run.
    std::optional<GenerateCardsResult> reply;
    int asked = 0;
    host.currentTier = []() -> QCoro::Task<QString> { co_return QStringLiteral("basic"); };
    host.generateCards =
        [&](int quantity, QString,
            GenerateCardsOptions options) -> QCoro::Task<std::optional<GenerateCardsResult>> {
        asked = quantity;
        // The tier has to be the one `currentTier` gave, which shows that it is asked before the
        // cards are generated.
        EXPECT_EQ(options.tier, "basic");
        EXPECT_EQ(options.imageMode, "none");
        co_return reply;
    };
    const auto r = resolve("generate_cards_for_set",
                           {{"set_name", "Physics"}, {"topic", "Optics"}, {"count", 1}});
    ASSERT_TRUE(r);
    const AgentActionResult failed = run(*r);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(snacks,
              QStringList({"Generating 1 cards about \"Optics\"\u2026", "Card generation failed"}));
    // A failed generation must leave the set as it was.
    EXPECT_TRUE(repo().getSetById(set->id)->cards.isEmpty());

    GeneratedCard card;
    card.prompt = "Focal length?";
    card.answer = "f";
    reply = GenerateCardsResult{{card}, false};
    EXPECT_TRUE(run(*r).ok);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(repo().getSetById(set->id)->cards.size(), 1);
    EXPECT_EQ(snacks.last(), "Added 1 cards to \"Physics\"");
}

TEST_F(AgentToolResolverTest, CardToolsReportTheirOwnMissesAndNeverLie)
{
    auto bio = repo().createSet("Bio");
    repo().addCardToSet(bio->id, "Cell wall", "plants");
    repo().addCardToSet(bio->id, "Cell membrane", "all");
    repo().addCardToSet(bio->id, "Cell nucleus", "eukaryotes");
    auto chem = repo().createSet("Chem");

    // No card: the generic label, and a miss when run.
    const auto missing =
        resolve("delete_card", {{"set_name", "Bio"}, {"card_question", "Mitosis"}});
    EXPECT_EQ(labels(missing), QStringList{"Delete a card from \"Bio\""});
    const AgentActionResult miss = run(*missing);
    EXPECT_TRUE(miss.notFound);
    EXPECT_EQ(miss.message, "No card matching \"Mitosis\" in \"Bio\"");
    EXPECT_EQ(snacks.last(), "No card matching \"Mitosis\" in \"Bio\"");

    // "cell" is a prefix of all three questions, so there is one primary and two alternates. The
    // primary is "Cell nucleus", the card added last.
    const auto three = resolve("delete_card", {{"set_name", "Bio"}, {"card_question", "cell"}});
    ASSERT_TRUE(three);
    EXPECT_EQ(three->alternates.size(), 2);
    EXPECT_EQ(three->label, "Delete card \"Cell nucleus\" from \"Bio\" (permanent)");

    // Flagging twice leaves the card flagged.
    const auto flag = resolve("flag_card", {{"set_name", "Bio"}, {"card_question", "Cell wall"}});
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->label, "Flag card \"Cell wall\" in \"Bio\"");
    EXPECT_TRUE(run(*flag).ok);
    EXPECT_TRUE(run(*flag).ok);
    // Compares every card, so a flag set on the wrong one fails too. The second run above would
    // clear the flag if the action toggled it.
    for (const FlashCard& card : repo().getSetById(bio->id)->cards)
        EXPECT_EQ(card.isFlagged, card.question == "Cell wall") << card.question.toStdString();

    // Onto the same set: nothing moves, and the outcome says so.
    const auto same =
        resolve("move_card",
                {{"set_name", "Bio"}, {"target_set_name", "Bio"}, {"card_question", "Cell wall"}});
    // The call still resolves and has a normal label; only the run reports that nothing was moved.
    ASSERT_TRUE(same);
    EXPECT_EQ(same->label, "Move card \"Cell wall\" to \"Bio\"");
    EXPECT_FALSE(run(*same).ok);

    const auto copy =
        resolve("copy_card",
                {{"set_name", "Bio"}, {"target_set_name", "Chem"}, {"card_question", "Cell wall"}});
    ASSERT_TRUE(copy);
    EXPECT_TRUE(run(*copy).ok);
    EXPECT_EQ(repo().getSetById(chem->id)->cards.size(), 1);
    EXPECT_EQ(snacks.last(), "Copied card to \"Chem\"");

    // A set deleted after the confirmation was resolved.
    const auto rename = resolve("rename_set", {{"set_name", "Chem"}, {"new_name", "Chemistry"}});
    ASSERT_TRUE(rename);
    test::await(repo().deleteSet(chem->id));
    // The action was resolved while the set existed, so it has to notice at run time that the set
    // is gone and report it as not found.
    const AgentActionResult gone = run(*rename);
    EXPECT_FALSE(gone.ok);
    EXPECT_TRUE(gone.notFound);
}

TEST_F(AgentToolResolverTest, DeleteSetAsksNothingOfItsOwnAndTheSetIsGone)
{
    auto set = addSet("Old notes", 2);
    // "old" is a prefix of "Old notes", and the label gives the stored name, so the user sees what
    // would really be deleted.
    const auto r = resolve("delete_set", {{"set_name", "old"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->label, "Delete \"Old notes\" (permanent)");
    // The run deletes at once, without a question in between; any confirmation has to come before
    // it.
    EXPECT_TRUE(run(*r).ok);
    EXPECT_FALSE(repo().getSetById(set->id));
}

TEST_F(AgentToolResolverTest, CreateSetWithAnExistingNameMustAlwaysBeConfirmed)
{
    addSet("Spanish Verbs");
    // The comparison ignores case, so "spanish verbs" clashes with "Spanish Verbs". The set may
    // still be created, but under a label that says so and with confirmation required.
    const auto again = resolve("create_set", {{"name", "spanish verbs"}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->label, "Create ANOTHER set named \"spanish verbs\" \u2014 one with this name "
                            "already exists");
    EXPECT_TRUE(again->requiresConfirmation);
    const auto fresh = resolve("create_set", {{"name", "French"}});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->label, "Create a new set named \"French\"");
    EXPECT_FALSE(fresh->requiresConfirmation);
    EXPECT_TRUE(run(*fresh).ok);
    // Running the action also opens the set screen.
    EXPECT_EQ(opened.last(), "set");
}

TEST_F(AgentToolResolverTest, ASetMadeFromAFoldersChatGoesIntoThatFolder)
{
    auto folder = addFolder("Languages");
    // Has to be set before resolving, since the label already names the folder.
    host.folderId = folder->id;
    const auto made = resolve("create_set", {{"name", "Spanish"}});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->label, "Create a new set named \"Spanish\" in \"Languages\"");
    ASSERT_TRUE(run(*made).ok);
    // Found by name, because the test never learns the new set's id.
    std::shared_ptr<FlashSet> spanish;
    for (const auto& set : repo().sets())
        if (set->name == QStringLiteral("Spanish"))
            spanish = set;
    ASSERT_TRUE(spanish);
    EXPECT_EQ(spanish->folderId, folder->id);

    // The folder went while the chat was open: the set goes to the top level.
    host.folderId = QStringLiteral("gone");
    const auto top = resolve("create_set", {{"name", "French"}});
    ASSERT_TRUE(top);
    EXPECT_EQ(top->label, "Create a new set named \"French\"");
    ASSERT_TRUE(run(*top).ok);
    // The top level may be stored as no folder id or as an empty one; `value_or` accepts both.
    for (const auto& set : repo().sets())
        if (set->name == QStringLiteral("French"))
            EXPECT_TRUE(set->folderId.value_or(QString()).isEmpty());
}

TEST_F(AgentToolResolverTest, NotesAndMapsAreFoundBeforeTheQuestionAndNamedAsStored)
{
    auto folder = addFolder("Biology");
    // Two notes share the name "Bio lab", one at the top level with an empty folder id and one in
    // Biology. Only the folder can tell them apart, so it becomes the suffix, "Home" for the empty
    // id.
    content.notes = {{"n1", "Microbiology finals", folder->id},
                     {"n2", "Bio lab", QString()},
                     {"n3", "Bio lab", folder->id}};
    content.maps = {{"m1", "Cell map", folder->id}};

    EXPECT_EQ(labels(resolve("delete_note", {{"note_name", "microbio"}})),
              QStringList{"Delete note \"Microbiology finals\" (permanent)"});
    EXPECT_FALSE(resolve("delete_note", {{"note_name", "Chemistry"}}));
    EXPECT_EQ(labels(resolve("rename_note", {{"note_name", "bio lab"}, {"new_name", "Lab"}})),
              QStringList({"Rename note \"Bio lab\" to \"Lab\"" + kSep + "Home",
                           "Rename note \"Bio lab\" to \"Lab\"" + kSep + "Biology"}));

    const auto rename = resolve("rename_note", {{"note_name", "bio lab"}, {"new_name", "Lab"}});
    ASSERT_TRUE(rename);
    // Each alternate acts on its own item: running the second choice renames n3, not n2.
    EXPECT_TRUE(run(rename->alternates.first()).ok);
    EXPECT_EQ(content.calls.last(), "renameNote n3 Lab");
    EXPECT_EQ(snacks.last(), "Renamed");

    EXPECT_EQ(labels(resolve("duplicate_mindmap", {{"mindmap_name", "cell"}})),
              QStringList{"Duplicate mindmap \"Cell map\""});
    // "bio" finds the folder "Biology" by prefix. The fake refuses the move, and its message must
    // reach the snack bar unchanged.
    const auto move = resolve("move_mindmap", {{"mindmap_name", "cell"}, {"folder_name", "bio"}});
    EXPECT_EQ(labels(move), QStringList{"Move mindmap \"Cell map\" to folder \"Biology\""});
    ASSERT_TRUE(move);
    const AgentActionResult moved = run(*move);
    EXPECT_FALSE(moved.ok);
    EXPECT_EQ(snacks.last(), "The map could not be read");
}

TEST_F(AgentToolResolverTest, TheOpenNoteIsRewrittenOnlyWhenThereIsOneAndTheTextIsNotBlank)
{
    EXPECT_FALSE(resolve("update_open_note", {{"markdown", "# Hi"}}));
    // The callbacks use the locals below by reference, so the test can change the title and the
    // refusal between runs. An empty `refusal` means that the text was applied.
    auto handle = std::make_shared<OpenDocHandle>();
    handle->id = "doc1";
    QString title = "Week 1";
    std::optional<QString> refusal = QStringLiteral("The editor shows another note now");
    handle->title = [&] { return title; };
    handle->applyMarkdown = [&](QString) -> QCoro::Task<std::optional<QString>> {
        title = "Week 1 summary";
        co_return refusal;
    };
    editor.setOpenNote(handle);
    EXPECT_FALSE(resolve("update_open_note", {{"markdown", "  \n\t "}}));
    EXPECT_FALSE(resolve("update_open_note", {{"markdown", 12}}));

    const auto r = resolve("update_open_note", {{"markdown", "# Summary"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->label, "Rewrite the open note \"Week 1\"");
    EXPECT_TRUE(r->requiresConfirmation);
    const AgentActionResult refused = run(*r);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "The editor shows another note now");
    refusal.reset();
    EXPECT_TRUE(run(*r).ok);
    // Applying the text changed the title from "Week 1", so the message has to read the title
    // again after the rewrite instead of reusing the one in the label.
    EXPECT_EQ(snacks.last(), "Note \"Week 1 summary\" updated");

    EXPECT_FALSE(resolve("update_open_study_site", {{"config", 3}}));
    // Set on the handle that the editor was already given, so it takes effect without another
    // `setOpenNote`. The config object must arrive as compact JSON text.
    handle->applyStudySiteJson = [](QString json) -> QCoro::Task<std::optional<QString>> {
        EXPECT_EQ(json, "{\"theme\":\"dark\"}");
        co_return std::nullopt;
    };
    const auto site = resolve("update_open_study_site", {{"config", {{"theme", "dark"}}}});
    ASSERT_TRUE(site);
    EXPECT_EQ(site->label, "Redesign the open Study Site \"Week 1 summary\"");
    EXPECT_TRUE(run(*site).ok);
}

TEST_F(AgentToolResolverTest, OpenItemMatchesTheTitleAfterItsKindAndKeepsTheLastOfAName)
{
    QStringList ran;
    // `label` is copied into the command because the command outlives this call, while `ran` is
    // shared so that all commands write to one list.
    const auto command = [&](const QString& label) {
        return AppNavCommand{label, {}, [&ran, label] { ran << label; }, {}, 0};
    };
    host.navCommands = [&] {
        // "bio" is compared with the title after the colon, so it equals both the folder and the
        // set named "Bio". The later entry wins, and no alternates are offered. "biol" equals no
        // title and falls to the prefix match "Biology".
        return QList<AppNavCommand>{command("Open folder: Bio"), command("Open set: Biology"),
                                    command("Open set: Bio"), command("Open note: Physics")};
    };
    EXPECT_EQ(labels(resolve("open_item", {{"query", "bio"}})), QStringList{"Open set: Bio"});
    EXPECT_EQ(labels(resolve("open_item", {{"query", "biol"}})), QStringList{"Open set: Biology"});
    EXPECT_FALSE(resolve("open_item", {{"query", "Chemistry"}}));
    const auto r = resolve("open_item", {{"query", "physics"}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(run(*r).ok);
    EXPECT_EQ(ran, QStringList{"Open note: Physics"});
}

TEST(AgentEllipsizeTest, CutsToOneLessAndAnEllipsis)
{
    // The ellipsis counts towards the limit: 61 characters with a limit of 60 become 59 and the
    // ellipsis, while exactly 60 stay as they are.
    const QString sixtyOne(61, u'x');
    EXPECT_EQ(agentEllipsize(sixtyOne, 60), QString(59, u'x') + QStringLiteral("\u2026"));
    EXPECT_EQ(agentEllipsize(QString(60, u'x'), 60), QString(60, u'x'));
}

} // namespace
} // namespace tavora::assistant
