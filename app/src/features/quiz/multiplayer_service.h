#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

#include "quiz_records.h"

namespace tavora {
class BackendClient;
class RealtimeChannel;
class RealtimeClient;
} // namespace tavora

namespace tavora::quiz {

// A failure the quiz explains itself ("Game not found: ABC123"); its screens show it as
// "Exception: " followed by the message.
class QuizError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMinTimerSeconds = 5;
inline constexpr int kMaxTimerSeconds = 600;
inline constexpr int kCodeLength = 6;
inline constexpr int kMaxNameLength = 30;

// What a page follows of its session.
struct SessionListeners {
    std::function<void(const GameSession&)> onSessionUpdated;
    std::function<void()> onSessionDeleted;
    std::function<void(const GamePlayer&)> onPlayerJoined;
    std::function<void(const GamePlayer&)> onPlayerUpdated;
    // A new answer, or one changed (answered again, graded).
    std::function<void(const GameAnswer&)> onAnswer;
    // The question's row changed: its right answer is out.
    std::function<void(const GameQuestion&)> onQuestionUpdated;
};

// The only code that touches the quiz tables and the session's channel. The backend computes
// grades, points and totals; this service only asks. One per window: it holds that window's
// one open channel.
class MultiplayerService {
public:
    virtual ~MultiplayerService() = default;

    virtual QCoro::Task<GameSession> createSession(QString deckId, int timerSeconds,
                                                   bool hostPlays, CorrectionMode mode,
                                                   QString hostName) = 0;
    // Throws QuizError with "Game not found: CODE", "This game has already ended." and the
    // other refusals of the backend.
    virtual QCoro::Task<GamePlayer> joinSession(QString code, QString displayName) = 0;
    virtual QCoro::Task<std::optional<GameSession>> fetchSession(QString session) = 0;
    // Newest first.
    virtual QCoro::Task<QList<GamePlayer>> fetchPlayers(QString session) = 0;
    virtual QCoro::Task<std::optional<GameQuestion>> fetchQuestion(QString session, int index) = 0;
    virtual QCoro::Task<int> fetchQuestionCount(QString session) = 0;
    // Newest first; a player gets them once the question's result is out.
    virtual QCoro::Task<QList<GameAnswer>> fetchAnswers(QString session, int index) = 0;

    virtual QCoro::Task<> startGame(QList<QuestionDraft> questions, QString session) = 0;
    virtual QCoro::Task<> nextQuestion(QString session, int index) = 0;
    virtual QCoro::Task<> showResult(QString session) = 0;
    virtual QCoro::Task<> showLeaderboard(QString session) = 0;
    virtual QCoro::Task<> endGame(QString session) = 0;
    virtual QCoro::Task<> deleteSession(QString session) = 0;
    virtual QCoro::Task<> updateCorrectionMode(QString session, CorrectionMode mode) = 0;
    virtual QCoro::Task<> updateTimerSeconds(QString session, int seconds) = 0;
    virtual QCoro::Task<> updateHostPlays(QString session, bool hostPlays) = 0;

    // The answer as stored, its grade unknown (hidden) until the result.
    virtual QCoro::Task<GameAnswer> submitAnswer(QString session, int index, QString text) = 0;
    virtual QCoro::Task<GameAnswer> gradeAnswer(QString answerId, bool correct) = 0;

    // Closes the open channel first; there is at most one.
    virtual QCoro::Task<> subscribeToSession(QString session, SessionListeners listeners) = 0;
    virtual void unsubscribe() = 0;
};

// The service over the backend client and the engine's realtime connection (none: no live
// updates).
class BackendMultiplayerService final : public MultiplayerService {
public:
    BackendMultiplayerService(BackendClient& client, RealtimeClient* realtime);
    ~BackendMultiplayerService() override;

    QCoro::Task<GameSession> createSession(QString deckId, int timerSeconds, bool hostPlays,
                                           CorrectionMode mode, QString hostName) override;
    QCoro::Task<GamePlayer> joinSession(QString code, QString displayName) override;
    QCoro::Task<std::optional<GameSession>> fetchSession(QString session) override;
    QCoro::Task<QList<GamePlayer>> fetchPlayers(QString session) override;
    QCoro::Task<std::optional<GameQuestion>> fetchQuestion(QString session, int index) override;
    QCoro::Task<int> fetchQuestionCount(QString session) override;
    QCoro::Task<QList<GameAnswer>> fetchAnswers(QString session, int index) override;
    QCoro::Task<> startGame(QList<QuestionDraft> questions, QString session) override;
    QCoro::Task<> nextQuestion(QString session, int index) override;
    QCoro::Task<> showResult(QString session) override;
    QCoro::Task<> showLeaderboard(QString session) override;
    QCoro::Task<> endGame(QString session) override;
    QCoro::Task<> deleteSession(QString session) override;
    QCoro::Task<> updateCorrectionMode(QString session, CorrectionMode mode) override;
    QCoro::Task<> updateTimerSeconds(QString session, int seconds) override;
    QCoro::Task<> updateHostPlays(QString session, bool hostPlays) override;
    QCoro::Task<GameAnswer> submitAnswer(QString session, int index, QString text) override;
    QCoro::Task<GameAnswer> gradeAnswer(QString answerId, bool correct) override;
    QCoro::Task<> subscribeToSession(QString session, SessionListeners listeners) override;
    void unsubscribe() override;

private:
    QCoro::Task<> setPhase(QString session, QString status, std::optional<int> index);
    QCoro::Task<> updateSession(QString session, Json values);

    BackendClient& m_client;
    RealtimeClient* m_realtime;
    std::shared_ptr<RealtimeChannel> m_channel;
};

} // namespace tavora::quiz
