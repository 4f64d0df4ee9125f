/*
 * Plays live quizzes through GameFlow against a fake service and a clock that moves only when a
 * test advances it. The fixture's open() builds a flow and waits for its subscription and first
 * load; the tests then call the handlers directly, as the channel would. Expectations read the
 * flow's getters and service.calls, the fake's log of requests. A host action alone does not
 * change the phase, so a test has to hand in the new session row itself.
 */
#include "game_flow.h"

#include <gtest/gtest.h>

#include "fake_multiplayer_service.h"
#include "src/core/writes_in_flight.h"
#include "tests/support/test_support.h"

namespace tavora::quiz {
namespace {

using quiz::test::FakeService;
using tavora::test::await;

// Both the fake clock and the sessions' question starts are set from this one moment, which makes
// the remaining seconds exact.
const Timestamp kStart = Timestamp::fromParts(2026, 3, 1, 10, 0, 0, 0, 0, true);

GamePlayer player(const QString& id, int points, bool host = false)
{
    GamePlayer p;
    p.id = id;
    p.displayName = id.toUpper();
    p.totalPoints = points;
    p.isHost = host;
    return p;
}

// The defaults describe an answer that earned nothing, so a test names only what it needs.
GameAnswer answer(const QString& id, const QString& playerId, int index, const QString& text,
                  bool correct = false, int points = 0)
{
    GameAnswer a;
    a.id = id;
    a.playerId = playerId;
    a.questionIndex = index;
    a.answerText = text;
    a.isCorrect = correct;
    a.pointsEarned = points;
    return a;
}

// Builds a session row as the backend would send it. With startedSecondsAgo at 5, the question
// began 5 s before kStart and a 20 s timer has 15 left.
GameSession sessionAt(GameStatus status, int index, int startedSecondsAgo = 0, int timer = 20)
{
    GameSession s;
    s.id = QStringLiteral("ABC234");
    s.status = status;
    s.currentQuestionIndex = index;
    s.timerSeconds = timer;
    // A lobby has no question start. The cast to qint64 comes before the multiplication, which
    // would overflow an int beyond 2147 s.
    if (status != GameStatus::lobby)
        s.questionStartedAt = kStart.addMicroseconds(-qint64(startedSecondsAgo) * 1000000);
    return s;
}

class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: open() takes entry 0 as the host and entry 1 as the viewing player.
        service.players = {player(QStringLiteral("host"), 0, true), player(QStringLiteral("me"), 0),
                           player(QStringLiteral("eve"), 0), player(QStringLiteral("dan"), 0)};
        for (int i = 0; i < 3; ++i) {
            GameQuestion q;
            q.questionIndex = i;
            q.questionText = QStringLiteral("Q%1").arg(i);
            // Only question 1 is multiple choice. The space in "B " lets a test tell exact
            // matching from folded matching.
            if (i == 1)
                q.options =
                    QStringList{QStringLiteral("a"), QStringLiteral("B "), QStringLiteral("c")};
            service.questions.insert(i, q);
        }
        service.questionCount = 3;
    }

    // A total of 0 stands for a page that does not know the question count yet. The returned flow
    // has already finished its first load.
    std::unique_ptr<GameFlow> open(GameSession session, bool host = false, int total = 3)
    {
        auto flow =
            std::make_unique<GameFlow>(service, clock, std::move(session),
                                       host ? service.players[0] : service.players[1], host, total);
        await(flow->open());
        return flow;
    }

    // The flow keeps references to both, so they live in the fixture, which outlasts each test's
    // local flow.
    FakeService service;
    FakeClock clock{kStart};
};

// One player's game: each step is an event and what the page shows after it.
TEST_F(GameFlowTest, APlayerFollowsTheSessionFromLobbyToTheEnd)
{
    // Index -1 means that no question has started, so the update to index 0 below counts as a new
    // question.
    auto flow = open(sessionAt(GameStatus::lobby, -1), false, 0);
    EXPECT_EQ(service.subscriptions, 1);
    EXPECT_EQ(flow->view(), GameFlow::View::waiting);
    EXPECT_EQ(flow->nonHostPlayers().size(), 3);
    EXPECT_EQ(flow->totalQuestions(), 0);

    // Question 0 starts: the real count arrives, the question loads, the countdown runs.
    await(flow->handleSessionUpdated(sessionAt(GameStatus::question, 0)));
    EXPECT_EQ(flow->view(), GameFlow::View::question);
    EXPECT_EQ(flow->totalQuestions(), 3);
    EXPECT_EQ(flow->progressText(), QStringLiteral("1/3"));
    ASSERT_TRUE(flow->question());
    EXPECT_EQ(flow->remaining(), 20);
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(flow->remaining(), 17);

    // The same index again (a settings change) reloads nothing and keeps counting.
    const qsizetype loads = service.calls.size();
    await(flow->handleSessionUpdated(sessionAt(GameStatus::question, 0)));
    EXPECT_EQ(service.calls.size(), loads);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(flow->remaining(), 16);

    await(flow->submitAnswer(QStringLiteral("paris")));
    EXPECT_TRUE(flow->isSubmitted());
    EXPECT_EQ(service.calls.last(), QStringLiteral("submit 0 'paris'"));
    // Turned away by the flags of the first submission, so the log still ends with that one.
    await(flow->submitAnswer(QStringLiteral("twice")));
    EXPECT_EQ(service.calls.last(), QStringLiteral("submit 0 'paris'")) << "one submission";
    flow->changeAnswer();
    EXPECT_FALSE(flow->isSubmitted());
    // Makes the next service call fail, once only: the same answer goes through right after.
    service.failNext = true;
    await(flow->submitAnswer(QStringLiteral("london")));
    EXPECT_FALSE(flow->isSubmitted()) << "a failed submission shows the input again";
    EXPECT_FALSE(flow->isInFlight());
    await(flow->submitAnswer(QStringLiteral("london")));
    EXPECT_TRUE(flow->isSubmitted());
    EXPECT_TRUE(flow->canChangeAnswer());

    // Time runs out: the answer stands and can no longer be changed.
    clock.advance(std::chrono::seconds(16));
    // 20 s less the 3, 1 and 16 advanced. Showing 0 is not yet the end; the tick after it sets
    // isTimeUp().
    EXPECT_EQ(flow->remaining(), 0);
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(flow->isTimeUp());
    EXPECT_FALSE(flow->canChangeAnswer());
    // Does nothing now, so the answer stays submitted.
    flow->changeAnswer();
    EXPECT_TRUE(flow->isSubmitted());

    // The result: answers of the question load; another's grade arrives live.
    service.answers = {answer("a-0", "me", 0, "london", false, 0),
                       answer("e-0", "eve", 0, "paris", true, 90)};
    await(flow->handleSessionUpdated(sessionAt(GameStatus::result, 0)));
    EXPECT_EQ(flow->view(), GameFlow::View::result);
    EXPECT_EQ(flow->answers().size(), 2);
    ASSERT_TRUE(flow->ownAnswer());
    EXPECT_FALSE(flow->ownAnswer()->isCorrect);
    // The same id as the loaded answer, so it is replaced and the count stays 2. The points now
    // come from this row and not from the submission.
    flow->handleAnswer(answer("a-0", "me", 0, "london", true, 70));
    EXPECT_EQ(flow->answers().size(), 2);
    EXPECT_EQ(flow->resultPoints(), 70);
    flow->handleAnswer(answer("x-9", "me", 2, "later")); // another question's
    EXPECT_EQ(flow->answers().size(), 2);

    // The leaderboard follows the players' rows.
    flow->handlePlayerUpdated(player(QStringLiteral("me"), 70));
    flow->handlePlayerUpdated(player(QStringLiteral("eve"), 90));
    await(flow->handleSessionUpdated(sessionAt(GameStatus::leaderboard, 0)));
    EXPECT_EQ(flow->view(), GameFlow::View::ranking);
    EXPECT_EQ(flow->rankingTitle(), QStringLiteral("Leaderboard"));
    EXPECT_EQ(flow->rankingSubtitle(), QStringLiteral("Question 1 of 3"));
    ASSERT_EQ(flow->rankings().size(), 3) << "the host does not play";
    // By points eve has 90, me 70 and dan 0, which puts the viewer second.
    EXPECT_EQ(flow->rankings()[1].player.id, QStringLiteral("me"));
    EXPECT_TRUE(flow->rankings()[1].isMe);
    EXPECT_EQ(flow->me().totalPoints, 70);

    // Question 1 loads fresh: the viewer can answer again.
    await(flow->handleSessionUpdated(sessionAt(GameStatus::question, 1)));
    // Loading the new question is what cleared the submission and the answers of question 0.
    EXPECT_FALSE(flow->isSubmitted());
    EXPECT_TRUE(flow->answers().isEmpty());
    EXPECT_TRUE(flow->question()->isMcq());
    EXPECT_FALSE(flow->canLeave());

    await(flow->handleSessionUpdated(sessionAt(GameStatus::ended, 1)));
    EXPECT_EQ(flow->rankingTitle(), QStringLiteral("Final rankings"));
    // The final ranking has no "Question 1 of 3" line.
    EXPECT_TRUE(flow->rankingSubtitle().isEmpty());
    EXPECT_TRUE(flow->canLeave());
}

TEST_F(GameFlowTest, TheCountdownStartsFromTheQuestionsStartAndSubmitsAnEmptyAnswerAtTheEnd)
{
    // Each row gives the seconds shown on opening and the tick that sends the empty answer. That
    // tick is one more than the seconds shown, as 0 is shown for a second too: 15 left means the
    // 16th.
    const struct {
        const char* what;
        int startedAgo;
        bool host;
        bool hostPlays;
        int firstShown;
        int ticksToSubmit; // -1: never
    } cases[] = {
        {"fresh question", 0, false, false, 20, 21},
        {"opened 5 s in", 5, false, false, 15, 16},
        {"opened after the end", 25, false, false, 0, 1},
        {"host", 25, true, false, 0, -1},
        {"playing host", 25, true, true, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flow before this one may have logged its own empty answer, which would spoil the
        // checks below.
        service.calls.clear();
        GameSession s = sessionAt(GameStatus::question, 0, c.startedAgo);
        s.hostPlays = c.hostPlays;
        auto flow = open(s, c.host);
        EXPECT_EQ(flow->remaining(), c.firstShown);
        // A host must never send one, so his cases run 30 ticks, well past the end of the
        // question.
        const int ticks = c.ticksToSubmit < 0 ? 30 : c.ticksToSubmit;
        // Stops one tick short to prove that the answer is not sent early; the next second has to
        // bring it.
        clock.advance(std::chrono::seconds(ticks - 1));
        EXPECT_FALSE(service.calls.contains(QStringLiteral("submit 0 ''")));
        clock.advance(std::chrono::seconds(1));
        EXPECT_EQ(service.calls.contains(QStringLiteral("submit 0 ''")), c.ticksToSubmit >= 0);
        // sessionAt() counts back from kStart, so the clock has to return there for the next case.
        clock.setNow(kStart);
    }
}

TEST_F(GameFlowTest, TheHostSeesAnswersComeInGradesAndMovesTheGameOn)
{
    auto flow = open(sessionAt(GameStatus::question, 0), true);
    EXPECT_FALSE(flow->showsAnswerInput());
    flow->handleAnswer(answer("a1", "me", 0, "x"));
    flow->handleAnswer(answer("a2", "eve", 0, ""));
    flow->handleAnswer(answer("a2", "eve", 0, "y")); // answered again: replaced
    EXPECT_EQ(flow->answers().size(), 2);
    // The three players other than the host; he does not play here and is not counted.
    EXPECT_EQ(flow->expectedAnswers(), 3);
    EXPECT_EQ(flow->showResultsLabel(), QStringLiteral("Show results  (2 answered)"));
    // No player has this id, so the lookup falls back to the placeholder.
    flow->handleAnswer(answer("a9", "ghost", 0, "z"));
    EXPECT_EQ(flow->playerOf(QStringLiteral("ghost")).displayName, QStringLiteral("?"));

    await(flow->hostShowResult());
    EXPECT_EQ(service.calls.last(), QStringLiteral("result"));
    EXPECT_EQ(flow->view(), GameFlow::View::question) << "only the row's change moves the view";

    service.answers = {answer("a1", "me", 0, "x", true, 80)};
    // The fetched list replaces the three live answers with a single one, so first() below is a1.
    await(flow->handleSessionUpdated(sessionAt(GameStatus::result, 0)));
    const GameAnswer a1 = flow->answers().first();
    await(flow->hostGradeAnswer(a1, false));
    EXPECT_EQ(flow->hostGrade(QStringLiteral("a1")), false);
    // The host's grade decides over the stored one, which was right with 80 points before.
    EXPECT_FALSE(flow->shownCorrect(flow->answers().first()));
    EXPECT_EQ(flow->answers().first().pointsEarned, 0);
    service.failNext = true;
    await(flow->hostGradeAnswer(a1, true));
    // The failed second grade also removes the first one, so no grade of the host is left for this
    // answer.
    EXPECT_FALSE(flow->hostGrade(QStringLiteral("a1")).has_value())
        << "a failed grade is withdrawn";

    // Next question; a failure is shown and the button comes back.
    await(flow->handleSessionUpdated(sessionAt(GameStatus::leaderboard, 0)));
    EXPECT_EQ(flow->rankingActionLabel(), QStringLiteral("Next question"));
    service.failNext = true;
    await(flow->hostNextQuestion());
    EXPECT_EQ(flow->hostError(), QStringLiteral("Exception: refused"));
    EXPECT_FALSE(flow->isBusy());
    // The next attempt clears the old error text. It asks for question 1, as the session is still
    // at index 0.
    await(flow->hostNextQuestion());
    EXPECT_EQ(service.calls.last(), QStringLiteral("next 1"));
    EXPECT_TRUE(flow->hostError().isEmpty());
    // Index 2 is the last of three questions, which changes the button's label.
    await(flow->handleSessionUpdated(sessionAt(GameStatus::leaderboard, 2)));
    EXPECT_EQ(flow->rankingActionLabel(), QStringLiteral("End game"));

    // Closing the host's page before the end ends the game for everyone.
    flow.reset();
    EXPECT_EQ(service.calls.last(), QStringLiteral("end"));
    EXPECT_EQ(service.unsubscriptions, 1);
}

TEST_F(GameFlowTest, APlayerGradesHisOwnFreeTextAnswerInManualMode)
{
    // Opened straight into the result, so the answer to grade comes from the first load and not
    // from an update.
    GameSession s = sessionAt(GameStatus::result, 0);
    s.correctionMode = CorrectionMode::manual;
    service.answers = {answer("m0", "me", 0, "Paris-ish")};
    auto flow = open(s);
    EXPECT_TRUE(flow->showsSelfGrade());
    // The refused grade must leave no result behind and must release the busy flag, or the second
    // try would be turned away.
    service.failNext = true;
    await(flow->selfGrade(true));
    EXPECT_FALSE(flow->selfGradeResult().has_value())
        << "a failed self-grade shows the buttons again";
    EXPECT_FALSE(flow->isSelfGrading());
    await(flow->selfGrade(true));
    EXPECT_EQ(flow->selfGradeResult(), true);
    EXPECT_EQ(service.calls.last(), QStringLiteral("grade m0 1"));

    // A multiple-choice question keeps the automatic result card.
    GameSession mcq = sessionAt(GameStatus::result, 1);
    mcq.correctionMode = CorrectionMode::manual;
    // Same mode, but question 1 has options, and that alone rules out the self-grade card.
    auto choice = open(mcq);
    EXPECT_FALSE(choice->showsSelfGrade());
}

TEST_F(GameFlowTest, RankingsAndChoiceBars)
{
    // open() takes entry 1 as the viewer, so here the flow belongs to b and not to the player
    // named "me". Two players share 300 points to test the tie.
    service.players = {player(QStringLiteral("a"), 300), player(QStringLiteral("b"), 120),
                       player(QStringLiteral("me"), 300), player(QStringLiteral("c"), 0)};
    GameQuestion q = service.questions.value(1);
    // Differs from the option "B " in case and spaces, so it is the right one only after folding.
    q.answerText = QStringLiteral(" b");
    service.questions.insert(1, q);
    // Four answers, but the last one, "b", equals no option exactly and lands in no bar.
    service.answers = {answer("1", "a", 1, "a"), answer("2", "b", 1, "B "),
                       answer("3", "c", 1, "B "), answer("4", "me", 1, "b")};
    auto flow = open(sessionAt(GameStatus::result, 1));
    QStringList order;
    QStringList markers;
    for (const RankedPlayer& r : flow->rankings()) {
        order << r.player.id;
        markers << GameFlow::rankMarker(r.rank);
    }
    EXPECT_EQ(order, (QStringList{"a", "me", "b", "c"})) << "ties keep the list's order";
    EXPECT_EQ(markers, (QStringList{"🥇", "🥈", "🥉", "4"}));

    const QList<ChoiceBar> bars = flow->choiceBars();
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[1].count, 2) << "counted by exact text";
    // Two of the four answers; the one without a bar still counts in the total.
    EXPECT_DOUBLE_EQ(bars[1].fraction, 0.5);
    EXPECT_TRUE(bars[1].isRight);
    EXPECT_FALSE(bars[0].isRight);
    EXPECT_EQ(bars[2].count, 0);

    EXPECT_DOUBLE_EQ(GameFlow::timerFraction(5, 0), 0.0);
    // Never opened: this checks only the label while the total is 0, where index 0 already counts
    // as the last question.
    GameFlow empty(service, clock, sessionAt(GameStatus::leaderboard, 0), service.players[0], true,
                   0);
    EXPECT_EQ(empty.rankingActionLabel(), QStringLiteral("End game"));
}

TEST_F(GameFlowTest, AClosedLobbyLetsThePlayersLeave)
{
    auto flow = open(sessionAt(GameStatus::lobby, -1));
    EXPECT_FALSE(flow->canLeave());
    // Ended while the index is still -1, so there is no ranking to show and the view closes.
    await(flow->handleSessionUpdated(sessionAt(GameStatus::ended, -1)));
    EXPECT_EQ(flow->view(), GameFlow::View::closed);
    EXPECT_TRUE(flow->canLeave());
    // Closing by deletion leads to the same view as closing by status.
    flow->handleSessionDeleted();
    EXPECT_EQ(flow->view(), GameFlow::View::closed);
}

// A quit closes the host's page first and then waits for the writes under way: the game's end
// has to be one of them until the backend has it, and only a running game sends one.
TEST_F(GameFlowTest, AHostClosingARunningGameCountsItsEndUntilItArrives)
{
    // The field ends says whether closing the page has to send the game's end, which takes a host
    // and a game that has not ended.
    struct Case {
        GameStatus status;
        bool host;
        bool ends;
    };
    for (const Case& c :
         {Case{GameStatus::question, true, true}, Case{GameStatus::leaderboard, true, true},
          Case{GameStatus::ended, true, false}, Case{GameStatus::question, false, false}}) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << " status " << int(c.status));
        service.calls.clear();
        // Holds the fake's reply back, so the end stays under way until the test completes it.
        service.endArrives.emplace();
        WritesInFlight writes;
        auto flow = open(sessionAt(c.status, 0), c.host);
        flow->setWritesInFlight(&writes);
        // Runs the destructor, which starts the write and returns without waiting for it.
        flow.reset();
        EXPECT_EQ(service.calls.contains(QStringLiteral("end")), c.ends);
        EXPECT_EQ(writes.isIdle(), !c.ends) << "under way until it arrives";
        service.endArrives->complete(true);
        // Lets the waiting coroutine finish and drop its hold, although the flow that started it
        // is long gone.
        QCoreApplication::processEvents();
        EXPECT_TRUE(writes.isIdle());
    }
}

} // namespace
} // namespace tavora::quiz
