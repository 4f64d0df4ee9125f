/*
 * Stands in for the multiplayer backend by serving public fields that a test fills beforehand and
 * reads afterwards. Many of the calls add a short line to `calls`, so a test can compare the order
 * and arguments of what the flow asked. Some of them then pass through fail(), which lets a test
 * have one request refused. Apart from endGame, which can be held open, no method waits for
 * anything.
 */
#pragma once

// A multiplayer service for the quiz's tests: it answers at once from what the test put in
// and records what it was asked.

#include <QHash>
#include <QStringList>

#include "multiplayer_service.h"
#include "src/core/async.h"

namespace tavora::quiz::test {

// Answers at once from what the test put in; records what the flow asked for.
class FakeService final : public MultiplayerService {
public:
    QList<GamePlayer> players;
    QHash<int, GameQuestion> questions;
    QList<GameAnswer> answers; // of every question
    int questionCount = 0;
    // Stays set until a method that uses fail() is called; fetchQuestion, for example, leaves it
    // armed.
    bool failNext = false;
    QStringList calls;
    // A test can preset the fields that submitAnswer doesn't overwrite, and they come back in its
    // reply.
    GameAnswer submitted;
    // When set, ending a game stays under way until the test completes it.
    std::optional<Completer<bool>> endArrives;

    // Resets the flag before throwing, so one refusal is followed by success and a retry can be
    // tested. Thrown inside a coroutine, the error reaches the caller when it awaits the task.
    void fail()
    {
        if (std::exchange(failNext, false))
            throw QuizError("refused");
    }

    std::optional<GameSession> session; // what fetchSession answers, and createSession makes
    SessionListeners listeners;          // of the last subscription

    QCoro::Task<GameSession> createSession(QString, int seconds, bool, CorrectionMode,
                                           QString name) override
    {
        // Logged before fail(), so a refused request shows up in `calls` as well.
        calls << QStringLiteral("create %1 %2").arg(seconds).arg(name);
        fail();
        // Without a preset session this makes a default one. `session` itself is not changed, so
        // fetchSession goes on answering none.
        GameSession made = session.value_or(GameSession{});
        co_return made;
    }
    QCoro::Task<GamePlayer> joinSession(QString code, QString name) override
    {
        calls << QStringLiteral("join %1 %2").arg(code, name);
        fail();
        co_return GamePlayer{};
    }
    QCoro::Task<std::optional<GameSession>> fetchSession(QString) override
    {
        std::optional<GameSession> copy = session;
        co_return copy;
    }
    QCoro::Task<QList<GamePlayer>> fetchPlayers(QString) override
    {
        QList<GamePlayer> copy = players; // a member named in co_return would be moved from
        co_return copy;
    }
    QCoro::Task<std::optional<GameQuestion>> fetchQuestion(QString, int index) override
    {
        calls << QStringLiteral("question %1").arg(index);
        // An index the test did not fill in is answered with no question rather than an error.
        if (!questions.contains(index))
            co_return std::nullopt;
        co_return questions.value(index);
    }
    QCoro::Task<int> fetchQuestionCount(QString) override { co_return questionCount; }
    QCoro::Task<QList<GameAnswer>> fetchAnswers(QString, int index) override
    {
        QList<GameAnswer> out;
        // Picks out one question's answers and keeps the order in which the test listed them.
        for (const GameAnswer& a : answers)
            if (a.questionIndex == index)
                out.append(a);
        co_return out;
    }
    QCoro::Task<> startGame(QList<QuestionDraft>, QString) override { co_return; }
    QCoro::Task<> nextQuestion(QString, int index) override
    {
        calls << QStringLiteral("next %1").arg(index);
        fail();
        co_return;
    }
    QCoro::Task<> showResult(QString) override
    {
        calls << QStringLiteral("result");
        co_return;
    }
    QCoro::Task<> showLeaderboard(QString) override
    {
        calls << QStringLiteral("leaderboard");
        co_return;
    }
    QCoro::Task<> endGame(QString) override
    {
        calls << QStringLiteral("end");
        // "end" is logged before the wait, so a test can see the request while the game is still
        // ending. Without a completer the call finishes at once.
        if (endArrives)
            co_await endArrives->wait();
    }
    QCoro::Task<> deleteSession(QString id) override
    {
        calls << QStringLiteral("delete ") + id;
        co_return;
    }
    QCoro::Task<> updateCorrectionMode(QString, CorrectionMode) override { co_return; }
    QCoro::Task<> updateTimerSeconds(QString, int) override { co_return; }
    QCoro::Task<> updateHostPlays(QString, bool) override { co_return; }
    QCoro::Task<GameAnswer> submitAnswer(QString, int index, QString text) override
    {
        // The quotes keep an empty answer visible in the log, as in: submit 2 ''.
        calls << QStringLiteral("submit %1 '%2'").arg(index).arg(text);
        fail();
        // The id follows from the index, so question 3 gives "a-3". The answer is not added to
        // `answers`; a test that wants it fetched or graded puts it there.
        submitted.id = QStringLiteral("a-") + QString::number(index);
        submitted.questionIndex = index;
        submitted.answerText = text;
        GameAnswer copy = submitted;
        co_return copy;
    }
    QCoro::Task<GameAnswer> gradeAnswer(QString answerId, bool correct) override
    {
        calls << QStringLiteral("grade %1 %2").arg(answerId, correct ? QStringLiteral("1") : QStringLiteral("0"));
        fail();
        // Changes the stored answer, so a later fetchAnswers returns the grade too. An unknown id
        // yields a default answer and no error.
        for (GameAnswer& a : answers)
            if (a.id == answerId) {
                a.isCorrect = correct;
                // Fixed points, whatever the speed or question: 80 when correct, 0 when not.
                a.pointsEarned = correct ? 80 : 0;
                GameAnswer copy = a;
                co_return copy;
            }
        co_return GameAnswer{};
    }
    QCoro::Task<> subscribeToSession(QString, SessionListeners given) override
    {
        ++subscriptions;
        // Kept so that a test can call them itself and play the server's events; a new
        // subscription replaces the earlier ones.
        listeners = std::move(given);
        co_return;
    }
    // Just counts. The listeners stay in place, so a test can still send an event after the flow
    // has unsubscribed.
    void unsubscribe() override { ++unsubscriptions; }
    int subscriptions = 0;
    int unsubscriptions = 0;
};

} // namespace tavora::quiz::test
