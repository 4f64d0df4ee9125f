#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "quiz_records.h"
#include "src/core/clock.h"
#include "src/core/writes_in_flight.h"

namespace tavora::quiz {

class MultiplayerService;

// One player's line on the leaderboard.
struct RankedPlayer {
    int rank = 0; // 1-based
    GamePlayer player;
    bool isMe = false;
};

// One option's bar in the result of a multiple-choice question.
struct ChoiceBar {
    QString option;
    int position = 0;
    int count = 0;
    double fraction = 0.0;
    bool isRight = false;
};

// One live quiz on one device, for the host or a player, without widgets: the page's state,
// how it follows the session row's phases, the countdown, answers and grades. Every change
// of state emits changed(). The host's buttons change the session row; this follows only what
// arrives back, the host's own view included.
class GameFlow : public QObject {
    Q_OBJECT
public:
    enum class View { waiting, question, result, ranking, closed };

    GameFlow(MultiplayerService& service, Clock& clock, GameSession session, GamePlayer me,
             bool isHost, int totalQuestions, QObject* parent = nullptr);
    // Leaves the channel; a host who closes a running game ends it for everyone.
    ~GameFlow() override;
    // Where the engine counts the backend writes under way: quitting gives a host's closing
    // of the game a moment to reach the backend.
    void setWritesInFlight(WritesInFlight* writes) { m_writes = writes; }

    // Follows the session and loads what is there already.
    QCoro::Task<> open();

    // ---- State
    const GameSession& session() const { return m_session; }
    const GamePlayer& me() const { return m_me; }
    bool isHost() const { return m_isHost; }
    int totalQuestions() const { return m_totalQuestions; }
    const QList<GamePlayer>& players() const { return m_players; }
    const QList<GameAnswer>& answers() const { return m_answers; }
    const std::optional<GameQuestion>& question() const { return m_question; }
    bool isSubmitted() const { return m_submitted; }
    bool isInFlight() const { return m_inFlight; }
    std::optional<int> myPoints() const { return m_myPoints; }
    const QString& answerField() const { return m_answerField; }
    void setAnswerField(const QString& text) { m_answerField = text; }
    std::optional<bool> selfGradeResult() const { return m_selfGradeResult; }
    bool isSelfGrading() const { return m_selfGrading; }
    std::optional<bool> hostGrade(const QString& answerId) const;
    int remaining() const { return m_remaining; }
    // The question's countdown has run out: an answer can no longer be changed.
    bool isTimeUp() const { return m_timeUp; }
    // "Change answer" is offered: an answer is in and there is still time to change it.
    bool canChangeAnswer() const { return m_submitted && !m_timeUp; }
    bool isBusy() const { return m_busy; }
    // The text of the last failed host action, until the next one.
    const QString& hostError() const { return m_hostError; }
    // The host deleted the session (closed his lobby).
    bool isSessionGone() const { return m_sessionGone; }

    // ---- What the views show
    View view() const;
    QList<GamePlayer> nonHostPlayers() const;
    int expectedAnswers() const;
    std::optional<GameAnswer> ownAnswer() const;
    GamePlayer playerOf(const QString& playerId) const;
    bool isLastQuestion() const;
    // The host's grade when given, else the stored one.
    bool shownCorrect(const GameAnswer& answer) const;
    // The answer input shows (else the host's live view).
    bool showsAnswerInput() const;
    // A player's result shows the self-grade card rather than the automatic result.
    bool showsSelfGrade() const;
    // The players by points, ties in list order; the host only when he plays.
    QList<RankedPlayer> rankings() const;
    QList<ChoiceBar> choiceBars() const;
    // Points of the own answer, else of the last submission, else 0.
    int resultPoints() const;
    QString progressText() const;
    double progressValue() const;
    QString showResultsLabel() const;
    QString rankingTitle() const;
    QString rankingSubtitle() const; // empty when ended
    // "Next question" or "End game".
    QString rankingActionLabel() const;
    // The page may be left by the back action.
    bool canLeave() const;
    static QString rankMarker(int rank);
    // Fraction of the time left, 0 when the total is below 1.
    static double timerFraction(int remaining, int total);

    // ---- Realtime, as the channel hands them on
    QCoro::Task<> handleSessionUpdated(GameSession session);
    void handleSessionDeleted();
    void handlePlayerJoined(const GamePlayer& player);
    void handlePlayerUpdated(const GamePlayer& player);
    void handleAnswer(const GameAnswer& answer);
    void handleQuestionUpdated(const GameQuestion& question);

    // ---- Actions
    QCoro::Task<> submitAnswer(QString text);
    // Shows the input again; nothing once the time is up.
    void changeAnswer();
    QCoro::Task<> hostShowResult();
    QCoro::Task<> hostShowLeaderboard();
    QCoro::Task<> hostNextQuestion();
    QCoro::Task<> hostEndGame();
    QCoro::Task<> hostGradeAnswer(GameAnswer answer, bool right);
    QCoro::Task<> selfGrade(bool right);

signals:
    void changed();

private:
    // The host's game has not ended yet.
    bool isRunning() const;
    QCoro::Task<> subscribe();
    QCoro::Task<> loadInitialState();
    QCoro::Task<> loadQuestion(int index);
    void startCountdown();
    void stopCountdown();
    void tick();
    QCoro::Task<> hostAction(int which);

    MultiplayerService& m_service;
    QPointer<WritesInFlight> m_writes;
    Clock& m_clock;
    GameSession m_session;
    GamePlayer m_me;
    bool m_isHost = false;
    int m_totalQuestions = 0;
    QList<GamePlayer> m_players;
    QList<GameAnswer> m_answers;
    std::optional<GameQuestion> m_question;
    bool m_submitted = false;
    bool m_inFlight = false;
    std::optional<int> m_myPoints;
    QString m_answerField;
    std::optional<bool> m_selfGradeResult;
    bool m_selfGrading = false;
    QHash<QString, bool> m_hostGrades;
    Clock::TimerId m_countdown = 0;
    int m_remaining = 0;
    bool m_timeUp = false;
    bool m_busy = false;
    QString m_hostError;
    bool m_sessionGone = false;
};

} // namespace tavora::quiz
