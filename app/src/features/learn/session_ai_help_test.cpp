/*
 * Runs the AI help against a real AI service and repository, with only the remote function
 * replaced by a stub. Tests set the stub's reply, wait for a request and then look at three
 * places: the help's state, the body that was sent and the card in the repository. Replies can
 * also be held back, which lets a test change the card while requests are under way. The number of
 * bodies sent shows whether a follow-up request was made.
 */
#include "session_ai_help.h"

#include <gtest/gtest.h>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/ai_service_fixture.h"

namespace tavora::learn {
namespace {

using test::await;
using test::StubAiFunction;

// Gives each test a set of two cards and an AI help on the default settings, with data sharing
// allowed. No card is shown yet, so a test begins with showCard().
class SessionAiHelpTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        // The base goes first, since start() and the temporary folder come from it.
        FlashRepositoryTest::SetUp();
        FlashRepository& repository = start();
        set = repository.createSet(QStringLiteral("Capitals"));
        first =
            repository.addCardToSet(set->id, QStringLiteral("France?"), QStringLiteral("Paris"));
        second = repository.addCardToSet(set->id, QStringLiteral("Italy?"), QStringLiteral("Rome"));
        preferences = std::make_unique<Preferences>(dir.filePath(QStringLiteral("ai.ini")));
        consent = std::make_unique<AiDataConsentService>(
            *preferences, clock(), [] { return std::optional(QStringLiteral("user-1")); });
        // Without consent the service refuses a request before it reaches the stub.
        await(consent->allow());
        ai = std::make_unique<AiService>(*preferences, clock(), *consent, function.call());
        help = std::make_unique<SessionAiHelp>(*ai, repository, set->id);
    }

    Json lastRequest() const { return Json::parse(function.lastBody().toStdString()); }
    // Reads the repository's card, not the session's copy, to prove that a save went through.
    const FlashCard& stored(const QString& id) { return *repo().getSetById(set->id)->findCard(id); }

    std::shared_ptr<FlashSet> set;
    FlashCard first;
    FlashCard second;
    StubAiFunction function;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AiDataConsentService> consent;
    std::unique_ptr<AiService> ai;
    // Declared last so that it is destroyed first, as it holds a reference to the AI service
    // above.
    std::unique_ptr<SessionAiHelp> help;
};

TEST_F(SessionAiHelpTest, ALateReplyForAnotherCardIsDropped)
{
    help->showCard(first);
    // Holds the replies back, so both requests are still open when the second card is shown.
    function.setSilent(true);
    auto hint = help->requestHint();
    auto grade = help->requestGrade(QStringLiteral(" Paris "));
    help->showCard(second);
    // One body carries the fields of both a hint and a grade, so either request would have had
    // something to store.
    function.answerWaiting(
        HttpReply{200, R"({"hint":"City of light","grade":"correct","rating":"Perfect"})", {}});
    await(std::move(hint));
    await(std::move(grade));
    EXPECT_FALSE(help->state().hint);
    EXPECT_FALSE(help->state().grade);
    // Lowered by showing the second card, not by the dropped reply.
    EXPECT_FALSE(help->state().hintLoading);
    EXPECT_EQ(help->card().id, second.id);

    // Going back to the first card is a new showing too.
    function.setSilent(false);
    function.replyJson(Json{{"hint", "Seine"}});
    help->showCard(first);
    await(help->requestHint());
    EXPECT_EQ(help->state().hint, QStringLiteral("Seine"));
}

TEST_F(SessionAiHelpTest, HintLevelsAndEmptyReplies)
{
    help->showCard(first);
    function.replyJson(Json{{"hint", ""}});
    QList<std::string> levels;
    for (int i = 0; i < 3; ++i) {
        await(help->requestHint());
        levels.append(lastRequest().value("hint_level", std::string()));
    }
    // The level goes up after the first request although no hint came, and then stays at 2.
    EXPECT_EQ(levels, (QList<std::string>{"1", "2", "2"}));
    EXPECT_EQ(help->state().hint, QStringLiteral("No hint available."));
    // The level belongs to the showing, so the next card begins at 1 again.
    help->showCard(second);
    await(help->requestHint());
    EXPECT_EQ(lastRequest().value("hint_level", std::string()), "1");
}

TEST_F(SessionAiHelpTest, AFailedHintExplanationOrMnemonicSaysWhy)
{
    help->showCard(first);
    // The learner reads other words than the server's own, so the checks below also cover that
    // translation.
    function.replyJson(Json{{"error", "AI is not configured on this server"}});
    const QString notSetUp = QStringLiteral("AI isn't set up on this server yet.");
    await(help->requestHint());
    EXPECT_EQ(help->state().hint, notSetUp);
    await(help->requestExplain(QStringLiteral("Paris")));
    EXPECT_FALSE(help->state().explanation);
    EXPECT_EQ(help->state().explainFailure, notSetUp);
    await(help->requestMnemonic());
    EXPECT_FALSE(help->state().mnemonic);
    EXPECT_EQ(help->state().mnemonicFailure, notSetUp);

    // Switched off, nothing is sent and the user reads where to switch it on.
    await(consent->decline());
    // The stub would still give the server error, so the different text shows that the refusal
    // came from the consent setting.
    await(help->requestExplain(QString()));
    EXPECT_EQ(help->state().explainFailure,
              QStringLiteral("AI data sharing is disabled in Settings."));

    // An explanation that comes clears the failure; so does the next card.
    await(consent->allow());
    function.replyJson(Json{{"explanation", "Capital since 508"}});
    await(help->requestExplain(QString()));
    ASSERT_TRUE(help->state().explanation);
    EXPECT_FALSE(help->state().explainFailure);
    help->showCard(second);
    // The explanation that came did not touch this failure, which was set further up; only the new
    // showing can have cleared it.
    EXPECT_FALSE(help->state().mnemonicFailure);
}

TEST_F(SessionAiHelpTest, SavedHintsAccumulateInTheSessionCopy)
{
    help->showCard(first);
    await(help->saveHint(QStringLiteral("Starts with P")));
    await(help->saveHint(QStringLiteral("On the Seine")));
    // The repeat must not add a third entry.
    await(help->saveHint(QStringLiteral("On the Seine")));
    const QStringList expected = {"Starts with P", "On the Seine"};
    EXPECT_EQ(help->card().savedHints, expected);
    EXPECT_EQ(stored(first.id).savedHints, expected);

    // The hints travel with the next request because the fixture leaves sendSavedHints at its
    // default of true.
    function.replyJson(Json{{"hint", "x"}});
    await(help->requestHint());
    EXPECT_EQ(lastRequest()["saved_hints"].size(), 2u);
}

TEST_F(SessionAiHelpTest, GradeWithoutRatingSuggestsBad)
{
    help->showCard(first);
    function.replyJson(Json{{"grade", "partial"}, {"feedback", "Close"}});
    await(help->requestGrade(QStringLiteral("  Pari ")));
    ASSERT_TRUE(help->state().grade);
    // The reply names no rating, so this one is filled in by the service.
    EXPECT_EQ(help->state().grade->rating, "Bad");
    EXPECT_EQ(help->state().grade->grade, AiGrade::partial);
    EXPECT_EQ(lastRequest()["user_answer"], "Pari");
}

TEST_F(SessionAiHelpTest, MnemonicImagesOnlyOffTheStandardTierAndNotForBadOnes)
{
    help->showCard(first);
    function.replyJson(Json{{"mnemonic", "Pa-ris"}, {"image_prompt", "a tower"}});
    await(help->requestMnemonic());
    // A missing quality counts as neutral, which would allow a picture, so the tier alone stops it
    // here.
    EXPECT_EQ(help->state().mnemonic->quality, "neutral");
    EXPECT_EQ(function.bodies().size(), 1); // the standard tier asks for no image

    await(ai->setTier(QStringLiteral("premium")));
    // Now the tier allows pictures and the bad quality alone stops it: one more body, two in
    // total.
    function.replyJson(Json{{"mnemonic", "Pa-ris"}, {"quality", "bad"}, {"image_prompt", "x"}});
    await(help->requestMnemonic());
    EXPECT_EQ(function.bodies().size(), 2);

    // The same reply serves both requests, the mnemonic and then the picture, which takes the
    // count from 2 to 4.
    function.replyJson(Json{{"mnemonic", "Pa-ris"},
                            {"quality", "good"},
                            {"image_prompt", "x"},
                            {"image_url", "https://img.example/p.png"}});
    await(help->requestMnemonic());
    EXPECT_EQ(function.bodies().size(), 4);
    EXPECT_EQ(help->state().imageUrl, QStringLiteral("https://img.example/p.png"));
    EXPECT_TRUE(await(help->saveMnemonicImage()));
    EXPECT_EQ(stored(first.id).mnemonicImageUrl, QStringLiteral("https://img.example/p.png"));
}

} // namespace
} // namespace tavora::learn
