/*
 * Tests the two AI tools of a set and the helpers they rest on. The SetAiTools tests use the
 * fixture's repository and AiService over a stubbed AI function: they prepare cards and a reply,
 * await the tool, then look at the request, the stored verdicts and the current snack bar message.
 * Found duplicates reach a callback that only records them. The tests of FactCheckRun,
 * LocalDuplicateFinder and DuplicateReview work on plain values and need no fixture.
 */
#include "set_ai_tools.h"

#include "fact_check_run.h"
#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_scope.h"
#include "local_duplicate_finder.h"
#include "set_ai_fixture.h"
#include "src/core/engine_context.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

using tavora::test::await;

class SetAiToolsTest : public test::SetAiTest {
protected:
    void SetUp() override
    {
        // Must come first, as it creates the AiService and the repository that the tools refer to.
        SetAiTest::SetUp();
        // Stands in for the review dialog: it keeps the review and finishes at once, so
        // runFindDuplicates goes on to clear its running mark.
        tools = std::make_unique<SetAiTools>(
            *ai, repo(), [this](QWidget*, QString, DuplicateReview review) -> QCoro::Task<> {
                reviews.append(review);
                co_return;
            });
    }

    std::unique_ptr<SetAiTools> tools;
    QList<DuplicateReview> reviews;
};

TEST(FactCheckRunTest, SendsCompleteCardsByTheirPlaceInTheSet)
{
    // Card a has no answer and c no question, so only b and d are sent. They keep their places in
    // the full list, 1 and 3, instead of being numbered anew.
    FlashCard a{.id = u"a"_s, .question = u"France?"_s, .answer = u""_s};
    FlashCard b{.id = u"b"_s, .question = u"Italy?"_s, .answer = u"Rome"_s};
    FlashCard c{.id = u"c"_s, .question = u""_s, .answer = u"Madrid"_s};
    FlashCard d{.id = u"d"_s, .question = u"Peru?"_s, .answer = u"Lima"_s};
    const FactCheckRun run({a, b, c, d});
    ASSERT_EQ(run.items().size(), 2);
    EXPECT_EQ(run.items()[0]["index"], 1);
    EXPECT_EQ(run.items()[0]["prompt"], "Italy?");
    EXPECT_EQ(run.items()[1]["index"], 3);

    // The "correct" verdict for b is dropped, and place 3 comes back as the id of d together with
    // its note.
    const auto verdicts = run.verdicts({{.index = 1, .verdict = u"correct"_s},
                                        {.index = 3, .verdict = u"false"_s, .note = u"n"_s}});
    ASSERT_TRUE(verdicts);
    EXPECT_EQ(*verdicts, (QList<FactCheckVerdict>{{u"d"_s, u"false"_s, u"n"_s}}));
    // Index 2 was never sent (its question is empty), 9 is outside the set.
    EXPECT_FALSE(run.verdicts({{.index = 2, .verdict = u"false"_s}}));
    EXPECT_FALSE(run.verdicts({{.index = 9, .verdict = u"false"_s}}));
}

TEST(FactCheckRunTest, FlaggedMessage)
{
    EXPECT_EQ(FactCheckRun::flaggedMessage(1), u"1 card flagged by AI fact-check."_s);
    EXPECT_EQ(FactCheckRun::flaggedMessage(2), u"2 cards flagged by AI fact-check."_s);
}

TEST_F(SetAiToolsTest, FactCheckStoresTheVerdictsOtherThanCorrect)
{
    addCards({{u"France?"_s, u"Paris"_s}, {u"Italy?"_s, u"Milan"_s}, {u"Spain?"_s, u"Sevilla"_s}});
    const QString first = cards()[0].id;
    // An earlier verdict on the first card shows below that a "correct" answer does not clear it.
    await(repo().updateCardAiVerdict(set->id, first, u"imprecise"_s, u"old"_s));
    function.replyJson(
        Json{{"results", Json::array({Json{{"index", 0}, {"verdict", "correct"}},
                                      Json{{"index", 1}, {"verdict", "false"}, {"note", "Rome"}},
                                      Json{{"index", 2}, {"verdict", "imprecise"}}})}});
    await(tools->runFactCheck(set->id, &window));

    EXPECT_EQ(lastRequest()["action"], "fact_check");
    // Three results came back, but only the two other than "correct" were stored and counted.
    EXPECT_EQ(snack(), u"2 cards flagged by AI fact-check."_s);
    EXPECT_EQ(cards()[0].aiVerdict, u"imprecise"_s); // a "correct" card keeps its old verdict
    EXPECT_EQ(cards()[1].aiVerdict, u"false"_s);
    EXPECT_EQ(cards()[1].aiVerdictNote, u"Rome"_s);
    EXPECT_EQ(cards()[2].aiVerdict, u"imprecise"_s);
    EXPECT_FALSE(tools->isFactChecking(set->id));
}

TEST_F(SetAiToolsTest, VerdictsFollowTheirCardsWhenTheSetChangesMeanwhile)
{
    addCards({{u"France?"_s, u"Paris"_s}, {u"Italy?"_s, u"Milan"_s}});
    const QString italy = cards()[1].id;
    // The stub holds its reply back, so the run stays suspended at the model call and the set can
    // be changed in between.
    function.setSilent(true);
    auto running = tools->runFactCheck(set->id, &window);
    // The task runs up to its first wait as soon as it is called, so the mark is already set here.
    EXPECT_TRUE(tools->isFactChecking(set->id));
    // A second start while the first runs does nothing.
    await(tools->runFactCheck(set->id, &window));
    EXPECT_EQ(function.bodies().size(), 1);

    // A new card on top shifts every place in the list by one.
    repo().addCardToSet(set->id, u"Peru?"_s, u"Lima"_s);
    // Place 1 meant Italy when the request was sent. With Peru on top the order is now Peru,
    // France, Italy, so reading the place against the present list would flag France.
    function.answerWaiting(
        HttpReply{200, R"({"results":[{"index":1,"verdict":"false","note":"Rome"}]})", {}});
    await(std::move(running));
    EXPECT_EQ(repo().getSetById(set->id)->findCard(italy)->aiVerdict, u"false"_s);
    // None of the other cards may have picked up the verdict, France at the present place 1 above
    // all.
    for (const FlashCard& card : cards()) {
        if (card.id != italy) {
            EXPECT_FALSE(card.aiVerdict) << card.question.toStdString();
        }
    }
}

TEST_F(SetAiToolsTest, AFailedFactCheckSaysSoAndAnEmptyOneSaysAllCorrect)
{
    addCards({{u"France?"_s, u"Paris"_s}});
    // A failed call must give the failure message and also clear the running mark, or the set
    // could not be checked again.
    function.failWith(u"Connection refused"_s);
    await(tools->runFactCheck(set->id, &window));
    EXPECT_EQ(snack(), u"Fact-check failed. Please try again."_s);
    EXPECT_FALSE(tools->isFactChecking(set->id));

    // The old message is removed first because snack() reads only the current one.
    snacks->dismissCurrent();
    function.replyJson(
        Json{{"results", Json::array({Json{{"index", 0}, {"verdict", "correct"}}})}});
    await(tools->runFactCheck(set->id, &window));
    EXPECT_EQ(snack(), u"All cards look correct!"_s);

    // An answer naming a card that was never sent is a failure, not a verdict for another.
    snacks->dismissCurrent();
    function.replyJson(Json{{"results", Json::array({Json{{"index", 5}, {"verdict", "false"}}})}});
    await(tools->runFactCheck(set->id, &window));
    EXPECT_EQ(snack(), u"Fact-check failed. Please try again."_s);
    // The rejected answer must leave the only card without a verdict.
    EXPECT_FALSE(cards()[0].aiVerdict);
}

TEST_F(SetAiToolsTest, FactCheckMessagesSpeakTheWindowsLanguage)
{
    // The tools find their language through the anchor: the engine is attached to the window, and
    // its localizations are set to German before the first run.
    EngineContext engine("window", AppPaths::under(dir.filePath(u"engine"_s)));
    engine.attachView(&window);
    engine.service<AppLocalizationsScope>().setLocale(AppLocale(u"de"_s));
    // The expected texts come from the German localization itself, so the test holds when their
    // wording changes.
    const AppLocalizationsDe german;
    addCards({{u"France?"_s, u"Paris"_s}});

    function.failWith(u"Connection refused"_s);
    await(tools->runFactCheck(set->id, &window));
    EXPECT_EQ(snack(), german.factCheckFailed());

    snacks->dismissCurrent();
    function.replyJson(
        Json{{"results", Json::array({Json{{"index", 0}, {"verdict", "correct"}}})}});
    await(tools->runFactCheck(set->id, &window));
    EXPECT_EQ(snack(), german.allCardsLookCorrect());
}

TEST_F(SetAiToolsTest, AFailedDuplicateSearchSaysSo)
{
    // The two questions are too different for the local finder. With no look-alikes to show, the
    // failed model call gives the failure message and no review.
    addCards({{u"France?"_s, u"Paris"_s}, {u"Italy?"_s, u"Rome"_s}});
    function.failWith(u"Connection refused"_s);
    await(tools->runFindDuplicates(set->id, &window));
    EXPECT_EQ(snack(), u"Duplicate check failed. Please try again."_s);
    EXPECT_TRUE(reviews.isEmpty());
    EXPECT_FALSE(tools->isFindingDuplicates(set->id));

    snacks->dismissCurrent();
    // An empty list is a valid answer, so the message is that there are no duplicates, not that
    // the search failed.
    function.replyJson(Json{{"duplicates", Json::array()}});
    await(tools->runFindDuplicates(set->id, &window));
    EXPECT_EQ(snack(), u"No duplicate cards found."_s);
}

TEST_F(SetAiToolsTest, DuplicatesOfTheModelAndOfThisDeviceAreReviewedTogether)
{
    // The second card has no question, so places 0, 2 and 3 of the set are sent as 0, 1 and 2. The
    // model's pair 0 and 1 below thus means France and Italy, while the local finder pairs the two
    // France cards, 0 and 2.
    addCards({{u"Capital of France?"_s, u"Paris"_s},
              {u""_s, u"no question"_s},
              {u"What is the capital of Italy"_s, u"Rome"_s},
              {u"capital of france"_s, u"Paris."_s}});
    function.replyJson(Json{
        {"duplicates",
         Json::array(
             {Json{{"indexA", 0}, {"indexB", 1}, {"similarity", 0.6}, {"category", "related"}}})}});
    await(tools->runFindDuplicates(set->id, &window));
    const Json sent = lastRequest()["cards"];
    ASSERT_EQ(sent.size(), 3u); // the card without a question is left out
    EXPECT_EQ(sent[2]["id"], cards()[3].id.toStdString());
    ASSERT_EQ(reviews.size(), 1);
    const QList<DuplicatePair> pairs = reviews[0].shownPairs();
    // One pair from each finder: first the local one, then the model's "related" one.
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(reviews[0].card(pairs[0].indexA).question, u"Capital of France?"_s);
    EXPECT_EQ(reviews[0].card(pairs[0].indexB).question, u"capital of france"_s);
    EXPECT_EQ(pairs[1].category, u"related"_s);
}

TEST_F(SetAiToolsTest, LookAlikesAreStillShownWhenTheModelFails)
{
    // The questions differ only in case, a double space and the question mark, so the local finder
    // pairs them without the model.
    addCards({{u"Capital of France?"_s, u"Paris"_s}, {u"capital of  France"_s, u"Paris"_s}});
    function.failWith(u"Connection refused"_s);
    await(tools->runFindDuplicates(set->id, &window));
    // Both happen here: the message tells that the model failed, and the review still opens with
    // the local pair.
    EXPECT_EQ(snack(), SetAiTools::localOnlyMessage());
    ASSERT_EQ(reviews.size(), 1);
    EXPECT_EQ(reviews[0].shownPairs().size(), 1);
}

TEST(LocalDuplicateFinderTest, Similarity)
{
    struct Case {
        QString a;
        QString b;
        bool pair;
    };
    // Differences in case and punctuation, or a small change of spelling, still make a pair. One
    // different word or different digits do not, even where the rest of the text is the same.
    const QList<Case> cases{
        {u"Capital of France?"_s, u"capital of france"_s, true},
        {u"Mitochondria function"_s, u"Mitochondrion function"_s, true},
        {u"Capital of France?"_s, u"Capital of Spain?"_s, false},
        {u"2 + 2"_s, u"3 + 3"_s, false},
    };
    for (const Case& c : cases) {
        // Both answers are equal in each case, so the cases without a pair also show that a shared
        // answer alone is not enough.
        const QList<FlashCard> cards{{.id = u"1"_s, .question = c.a, .answer = u"x"_s},
                                     {.id = u"2"_s, .question = c.b, .answer = u"x"_s}};
        EXPECT_EQ(LocalDuplicateFinder::find(cards).size(), c.pair ? 1 : 0)
            << c.a.toStdString() << " / " << c.b.toStdString();
    }
}

TEST(DuplicateReviewTest, LabelsAndShownPairs)
{
    // The share is rounded to whole percent with halves going up: 87.5 becomes 88 and 12.5 becomes
    // 13. A category the label does not know reads like "related".
    EXPECT_EQ(DuplicateReview::label({.similarity = 0.875, .category = u"duplicate"_s}),
              u"⚠ Near-duplicate · 88%"_s);
    EXPECT_EQ(DuplicateReview::label({.similarity = 0.5, .category = u"related"_s}),
              u"~ Similar · 50%"_s);
    EXPECT_EQ(DuplicateReview::label({.similarity = 0.125, .category = u"x"_s}),
              u"~ Similar · 13%"_s);

    const QList<FlashCard> sent{{.id = u"a"_s, .question = u"A"_s},
                                {.id = u"b"_s, .question = u"B"_s},
                                {.id = u"c"_s, .question = u"C"_s}};
    // Three cards were sent, so index 7 points at none and its pair is left out of the shown ones;
    // the other three remain.
    DuplicateReview review({{.indexA = 0, .indexB = 1},
                            {.indexA = 1, .indexB = 2},
                            {.indexA = 0, .indexB = 2},
                            {.indexA = 2, .indexB = 7}},
                           sent);
    EXPECT_EQ(review.title(), u"4 cards flagged"_s);
    EXPECT_EQ(review.shownPairs().size(), 3);
    review.markDeleted(u"b"_s); // in two pairs: both go
    ASSERT_EQ(review.shownPairs().size(), 1);
    // Deleting b hides 0-1 and 1-2 and leaves 0-2. The indices are not renumbered, so c is still
    // 2.
    EXPECT_EQ(review.shownPairs()[0].indexB, 2);
    // The title keeps its first count, however many pairs have been dealt with.
    EXPECT_EQ(review.title(), u"4 cards flagged"_s);
}

} // namespace
} // namespace tavora::sets
