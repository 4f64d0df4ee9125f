/*
 * Plays the quiz service against the account fixture with two accounts, a host and a player, each
 * with its own service and so its own channel. The first test walks one game from a refused
 * creation through join, question, answer, result, regrade and end; later steps reuse the ids and
 * lists gathered by earlier ones, so their order matters. Calls are awaited in turn, while pushed
 * changes land in lists through the listeners and are waited for with runUntil. The second test
 * deletes a lobby before the player tries to join.
 */
#include "multiplayer_service.h"

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/realtime_channel.h"

namespace tavora::quiz {
namespace {

using tavora::test::AccountDataTest;
using tavora::test::await;
using tavora::test::errorOf;
using tavora::test::kAda;
using tavora::test::kBob;
using tavora::test::runUntil;

class MultiplayerServiceTest : public AccountDataTest {
protected:
    // The service keeps the client by reference, so the account has to outlive it; the tests
    // declare the accounts first for that reason. A null realtime connection would mean no live
    // updates, and the runUntil waits below need them.
    std::unique_ptr<BackendMultiplayerService> serviceFor(tavora::test::Account& account)
    {
        return std::make_unique<BackendMultiplayerService>(
            account.client(), account.context().optionalService<RealtimeClient>());
    }
};

// The host's and a player's service on two devices, through one game.
TEST_F(MultiplayerServiceTest, AHostAndAPlayerPlayAGameLive)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    auto host = serviceFor(*ada);
    auto player = serviceFor(*bob);

    // Zero lies under kMinTimerSeconds, so creation is refused with a text that names both limits.
    EXPECT_EQ(await(errorOf(host->createSession(QString(), 0, false, CorrectionMode::automatic,
                                                QStringLiteral("Ada")))),
              QStringLiteral("The time per question must lie between 5 and 600 seconds."));
    const GameSession session =
        await(host->createSession(QStringLiteral("d1"), 20, false, CorrectionMode::manual, "Ada"));
    // The session's id doubles as the code a player types: it has kCodeLength characters and goes
    // straight into joinSession below.
    EXPECT_EQ(session.id.size(), kCodeLength);
    EXPECT_EQ(session.correctionMode, CorrectionMode::manual);
    EXPECT_EQ(session.status, GameStatus::lobby);

    QList<GamePlayer> joined;
    QList<GameSession> hostSees;
    SessionListeners hostListeners;
    hostListeners.onPlayerJoined = [&](const GamePlayer& p) { joined.append(p); };
    hostListeners.onSessionUpdated = [&](const GameSession& s) { hostSees.append(s); };
    // Subscribing before Bob joins lets his join arrive as an event.
    await(host->subscribeToSession(session.id, hostListeners));

    // The code comes back in capitals, so the service does not depend on the case typed; the next
    // call uses this by sending the id in lower case.
    EXPECT_EQ(await(errorOf(player->joinSession(QStringLiteral("zzzzzz"), "Bob"))),
              QStringLiteral("Game not found: ZZZZZZ"));
    const GamePlayer bobRow = await(player->joinSession(session.id.toLower(), "Bob"));
    EXPECT_FALSE(bobRow.isHost);
    // A second join from the same account, even under a new name, yields the existing player row,
    // not another one.
    EXPECT_EQ(await(player->joinSession(session.id, "Bobby")).id, bobRow.id);
    // The host's own row may still be on its way when the host subscribes: wait for Bob's.
    ASSERT_TRUE(runUntil([&] {
        return std::any_of(joined.cbegin(), joined.cend(),
                           [&](const GamePlayer& p) { return p.id == bobRow.id; });
    }));

    QList<GameSession> bobSees;
    QList<GameAnswer> bobAnswers;
    QList<GamePlayer> bobPlayers;
    SessionListeners bobListeners;
    bobListeners.onSessionUpdated = [&](const GameSession& s) { bobSees.append(s); };
    bobListeners.onAnswer = [&](const GameAnswer& a) { bobAnswers.append(a); };
    bobListeners.onPlayerUpdated = [&](const GamePlayer& p) { bobPlayers.append(p); };
    await(player->subscribeToSession(session.id, bobListeners));
    // Questions are stored when the game starts: the count is 0 here and 2 after startGame.
    EXPECT_EQ(await(player->fetchQuestionCount(session.id)), 0);

    await(host->startGame({{QStringLiteral("Capital?"), QStringLiteral("Paris"), std::nullopt},
                           {QStringLiteral("Pick"), QStringLiteral("b"),
                            QStringList{QStringLiteral("b"), QStringLiteral("a")}}},
                          session.id));
    ASSERT_TRUE(runUntil([&] { return !bobSees.isEmpty(); }));
    EXPECT_EQ(bobSees.last().status, GameStatus::question);
    EXPECT_EQ(bobSees.last().currentQuestionIndex, 0);
    EXPECT_TRUE(bobSees.last().questionStartedAt);
    EXPECT_EQ(await(player->fetchQuestionCount(session.id)), 2);
    const std::optional<GameQuestion> q0 = await(player->fetchQuestion(session.id, 0));
    ASSERT_TRUE(q0);
    // While the question is open the player's copy lacks the right answer; the same fetch after
    // showResult returns "Paris".
    EXPECT_FALSE(q0->answerText);

    // The leading space and small letter are deliberate input: the answer is still graded correct
    // against "Paris" once the result is out.
    const GameAnswer sent = await(player->submitAnswer(session.id, 0, QStringLiteral(" paris")));
    EXPECT_EQ(sent.playerId, bobRow.id);
    // The same fetch depends on who asks: before the result the player gets nothing, while the
    // host already sees the one answer.
    EXPECT_TRUE(await(player->fetchAnswers(session.id, 0)).isEmpty());
    EXPECT_EQ(await(host->fetchAnswers(session.id, 0)).size(), 1);

    await(host->showResult(session.id));
    ASSERT_TRUE(runUntil([&] { return bobSees.last().status == GameStatus::result; }));
    EXPECT_EQ(await(player->fetchQuestion(session.id, 0))->answerText, QStringLiteral("Paris"));
    const QList<GameAnswer> out = await(player->fetchAnswers(session.id, 0));
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out.first().isCorrect);
    EXPECT_GE(out.first().pointsEarned, 90);
    // The new total comes as an event of the player's row, apart from the session's change to
    // result, so it needs its own wait.
    ASSERT_TRUE(
        runUntil([&] { return !bobPlayers.isEmpty() && bobPlayers.last().totalPoints > 0; }));

    // The host's grade reaches the player: the answer and the total.
    await(host->gradeAnswer(out.first().id, false));
    // An event from before the regrade may already be in the list, so the wait looks at the newest
    // answer's grade and not just for a non-empty list.
    ASSERT_TRUE(runUntil([&] { return !bobAnswers.isEmpty() && !bobAnswers.last().isCorrect; }));
    ASSERT_TRUE(runUntil([&] { return bobPlayers.last().totalPoints == 0; }));

    await(host->showLeaderboard(session.id));
    await(host->nextQuestion(session.id, 1));
    // Question 1 is now current, so an answer to question 0 is refused even though its text is
    // right.
    EXPECT_EQ(await(errorOf(player->submitAnswer(session.id, 0, "Paris"))),
              QStringLiteral("This question is closed."));
    await(host->endGame(session.id));
    ASSERT_TRUE(runUntil([&] { return bobSees.last().status == GameStatus::ended; }));
    EXPECT_EQ(await(errorOf(player->joinSession(session.id, "Bob"))),
              QStringLiteral("This game has already ended."));
    // The listeners write into lists of this test, which are destroyed before the services
    // declared above them; closing the channels first keeps late events from reaching dead lists.
    host->unsubscribe();
    player->unsubscribe();
}

TEST_F(MultiplayerServiceTest, AClosedLobbyIsGoneForLateJoiners)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    auto host = serviceFor(*ada);
    const GameSession session =
        await(host->createSession(QString(), 45, false, CorrectionMode::automatic, "Ada"));
    await(host->updateTimerSeconds(session.id, 180));
    // Nobody subscribed in this test, so the change from 45 to 180 is read back with a fetch.
    EXPECT_EQ(await(host->fetchSession(session.id))->timerSeconds, 180);
    await(host->deleteSession(session.id));
    // A deleted session answers like an unknown code, unlike an ended one, which is still found
    // and reports that the game has ended.
    EXPECT_EQ(await(errorOf(serviceFor(*bob)->joinSession(session.id, "Bob"))),
              QStringLiteral("Game not found: ") + session.id);
}

} // namespace
} // namespace tavora::quiz
