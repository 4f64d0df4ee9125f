/*
 * Keeps one device's copy of a live quiz in step with the backend, fed by an initial load, the
 * channel's callbacks and a one-second timer. open() subscribes before it loads, so a change made
 * during the load already has a listener. From then on handleSessionUpdated() drives the phases: a
 * new question index loads that question and restarts the countdown, and a step into the result
 * fetches the answers. Host actions only send a request; the view moves when the changed session
 * row comes back. The ObjectGuard checks after a co_await are there because the page can be
 * destroyed while a call is under way.
 */
#include "game_flow.h"

#include <QTimer>
#include <algorithm>
#include <chrono>

#include "multiplayer_service.h"
#include "quiz_errors.h"
#include "src/core/async.h"

namespace tavora::quiz {
namespace {

constexpr auto kSecond = std::chrono::seconds(1);

// Makes two texts comparable regardless of case and outer spaces: "B " and " b" both become "b".
QString folded(const QString& text)
{
    return text.trimmed().toLower();
}

} // namespace

// Touches neither the service nor the clock; nothing is followed until open() runs. A
// totalQuestions of 0 means the count is not known yet, and handleSessionUpdated() then fetches
// it.
GameFlow::GameFlow(MultiplayerService& service, Clock& clock, GameSession session, GamePlayer me,
                   bool isHost, int totalQuestions, QObject* parent)
    : QObject(parent), m_service(service), m_clock(clock), m_session(std::move(session)),
      m_me(std::move(me)), m_isHost(isHost), m_totalQuestions(totalQuestions)
{
}

bool GameFlow::isRunning() const
{
    // A lobby counts as running too, so a host who closes his page there also sends the end. A
    // deleted session does not, as there is nothing left to end.
    return m_isHost && !m_sessionGone && m_session.status != GameStatus::ended;
}

GameFlow::~GameFlow()
{
    // The timer and the channel go first, so neither calls into an object that is being torn down.
    stopCountdown();
    m_service.unsubscribe();
    if (!isRunning())
        return;
    // Counted while under way, so that a quit that closed this page waits for it a moment.
    auto ending = [](MultiplayerService& service, QString id,
                     QPointer<WritesInFlight> writes) -> QCoro::Task<> {
        // The hold lives in the coroutine's frame, so the write counts as under way until
        // endGame() has finished or thrown.
        const WritesInFlight::Hold holding(writes);
        auto sent = service.endGame(std::move(id));
        co_await sent;
    };
    // The coroutine outlives this object, so what it needs is passed as arguments, which its frame
    // keeps; captures would die with the lambda. The service is passed by reference and has to
    // outlive the call.
    detach(ending(m_service, m_session.id, m_writes),
           QStringLiteral("ending the quiz its host left"));
}

QCoro::Task<> GameFlow::open()
{
    const ObjectGuard alive(this);
    auto subscribing = subscribe();
    co_await subscribing;
    if (!alive)
        co_return;
    auto loading = loadInitialState();
    co_await loading;
}

QCoro::Task<> GameFlow::subscribe()
{
    SessionListeners listeners;
    // The channel holds these callbacks and may fire one after the page is gone; the QPointer is
    // null by then and the event is dropped.
    QPointer<GameFlow> self(this);
    listeners.onSessionUpdated = [self](const GameSession& session) {
        // The only handler that is itself a coroutine, so it is detached; the others finish within
        // the callback.
        if (self)
            detach(self->handleSessionUpdated(session), QStringLiteral("following the quiz"));
    };
    listeners.onSessionDeleted = [self] {
        if (self)
            self->handleSessionDeleted();
    };
    listeners.onPlayerJoined = [self](const GamePlayer& player) {
        if (self)
            self->handlePlayerJoined(player);
    };
    listeners.onPlayerUpdated = [self](const GamePlayer& player) {
        if (self)
            self->handlePlayerUpdated(player);
    };
    listeners.onAnswer = [self](const GameAnswer& answer) {
        if (self)
            self->handleAnswer(answer);
    };
    listeners.onQuestionUpdated = [self](const GameQuestion& question) {
        if (self)
            self->handleQuestionUpdated(question);
    };
    try {
        auto subscribing = m_service.subscribeToSession(m_session.id, std::move(listeners));
        co_await subscribing;
    } catch (...) {
        // Without the channel the page still shows what it loads.
    }
}

// Brings a page that opens in the middle of a game to the current phase. A lobby or an ended game
// needs only the players.
QCoro::Task<> GameFlow::loadInitialState()
{
    const ObjectGuard alive(this);
    try {
        auto fetching = m_service.fetchPlayers(m_session.id);
        QList<GamePlayer> players = co_await fetching;
        if (!alive)
            co_return;
        m_players = std::move(players);
        emit changed();
    } catch (...) {
        // Without the players the load stops here, and the question is not fetched either.
        co_return;
    }
    if (m_session.status == GameStatus::question) {
        auto loading = loadQuestion(m_session.currentQuestionIndex);
        co_await loading;
        if (alive)
            startCountdown();
    } else if (m_session.status == GameStatus::result ||
               m_session.status == GameStatus::leaderboard) {
        // The question has to come before the answers, because loadQuestion() empties m_answers.
        auto loading = loadQuestion(m_session.currentQuestionIndex);
        co_await loading;
        if (!alive)
            co_return;
        try {
            auto fetching = m_service.fetchAnswers(m_session.id, m_session.currentQuestionIndex);
            QList<GameAnswer> answers = co_await fetching;
            if (!alive)
                co_return;
            m_answers = std::move(answers);
            emit changed();
        } catch (...) {
        }
    }
}

// Replaces the question and clears everything that belonged to the one before: submission, points,
// typed text, answers and grades. The reset comes after the fetch, so a failed fetch leaves the
// old question and its state as they were.
QCoro::Task<> GameFlow::loadQuestion(int index)
{
    const ObjectGuard alive(this);
    try {
        auto fetching = m_service.fetchQuestion(m_session.id, index);
        std::optional<GameQuestion> question = co_await fetching;
        if (!alive)
            co_return;
        m_question = std::move(question);
        m_submitted = false;
        m_inFlight = false;
        m_myPoints.reset();
        m_answerField.clear();
        m_answers.clear();
        m_selfGradeResult.reset();
        m_selfGrading = false;
        m_hostGrades.clear();
        emit changed();
    } catch (...) {
    }
}

// Works out the time left from the question's start, not from when this device heard of it, so a
// late joiner gets only the rest.
void GameFlow::startCountdown()
{
    // Cancelling first keeps a single timer running; two would count down at double speed.
    stopCountdown();
    m_timeUp = false;
    if (!m_session.questionStartedAt)
        return;
    // Whole seconds, cut off: 5.9 s after the start counts as 5, which leaves 15 of 20.
    const qint64 elapsedSeconds = (m_clock.nowUtc().microsecondsSinceEpoch() -
                                   m_session.questionStartedAt->microsecondsSinceEpoch()) /
                                  1000000;
    // The clamp covers both ends. Opened 25 s into a 20 s question, it gives 0 rather than -5;
    // with a local clock behind the start time, it gives 20 and no more.
    m_remaining =
        int(std::clamp<qint64>(m_session.timerSeconds - elapsedSeconds, 0, m_session.timerSeconds));
    m_countdown = m_clock.schedule(kSecond, this, [this] { tick(); });
    emit changed();
}

// Can be called at any time, also twice in a row: an id of 0 means that no timer is pending.
void GameFlow::stopCountdown()
{
    if (m_countdown)
        m_clock.cancel(m_countdown);
    m_countdown = 0;
}

// Runs once per scheduled second and schedules the next run itself.
void GameFlow::tick()
{
    m_countdown = 0;
    // Time is up one tick after 0 is shown, so the last second is played in full: a 20 s question
    // ends on the 21st tick.
    if (m_remaining < 1) {
        m_timeUp = true;
        // An empty answer is sent for a player who has none in. A host is left out even when he
        // plays.
        if (!m_isHost && !m_submitted)
            detach(submitAnswer(QString()), QStringLiteral("the answer of a question out of time"));
        emit changed();
        // No new timer is scheduled here, which ends the countdown.
        return;
    }
    --m_remaining;
    m_countdown = m_clock.schedule(kSecond, this, [this] { tick(); });
    emit changed();
}

// Takes the session by value, because the coroutine goes on after the channel's callback has
// returned and its reference may be gone.
QCoro::Task<> GameFlow::handleSessionUpdated(GameSession session)
{
    const ObjectGuard alive(this);
    // The old row is kept, since the branches below act on what changed and not on the new status
    // alone.
    const GameSession previous = std::exchange(m_session, std::move(session));
    emit changed();
    // Runs only while the total is unknown. A failure is ignored, and the next update in the
    // question phase tries again.
    if (m_session.status == GameStatus::question && m_totalQuestions == 0) {
        try {
            auto counting = m_service.fetchQuestionCount(m_session.id);
            const int count = co_await counting;
            if (!alive)
                co_return;
            if (count > 0) {
                m_totalQuestions = count;
                emit changed();
            }
        } catch (...) {
        }
    }
    // Compares the index, not the status: the same question sent again, as after a settings
    // change, must not wipe a submitted answer or restart the countdown. From the lobby, -1 to 0
    // counts as a change.
    if (m_session.status == GameStatus::question &&
        m_session.currentQuestionIndex != previous.currentQuestionIndex) {
        auto loading = loadQuestion(m_session.currentQuestionIndex);
        co_await loading;
        if (alive)
            startCountdown();
        co_return;
    }
    // Fetches the question directly instead of through loadQuestion(), which would clear the
    // player's submission and points just when the result shows them.
    if (m_session.status == GameStatus::result && previous.status != GameStatus::result) {
        stopCountdown();
        try {
            // The right answer is out now.
            auto fetchingQuestion =
                m_service.fetchQuestion(m_session.id, m_session.currentQuestionIndex);
            std::optional<GameQuestion> question = co_await fetchingQuestion;
            if (!alive)
                co_return;
            // An empty reply keeps the question already shown.
            if (question)
                m_question = std::move(question);
            auto fetching = m_service.fetchAnswers(m_session.id, m_session.currentQuestionIndex);
            QList<GameAnswer> answers = co_await fetching;
            if (!alive)
                co_return;
            // The fetched list replaces whatever answers came in live.
            m_answers = std::move(answers);
            emit changed();
        } catch (...) {
        }
    }
    if (m_session.status == GameStatus::ended)
        stopCountdown();
}

// The flag set here closes the view, lets the page be left and keeps the destructor from ending a
// session that no longer exists.
void GameFlow::handleSessionDeleted()
{
    stopCountdown();
    m_sessionGone = true;
    emit changed();
}

void GameFlow::handlePlayerJoined(const GamePlayer& player)
{
    // A player can come with the fetched list and again through the channel; the id check keeps
    // him from being listed twice.
    for (const GamePlayer& p : std::as_const(m_players))
        if (p.id == player.id)
            return;
    m_players.append(player);
    emit changed();
}

void GameFlow::handlePlayerUpdated(const GamePlayer& player)
{
    for (GamePlayer& p : m_players)
        if (p.id == player.id)
            p = player;
    // m_me is a copy apart from the list, so it has to be updated as well.
    if (player.id == m_me.id)
        m_me = player;
    emit changed();
}

// Takes answers from the channel and also the graded ones that gradeAnswer() returns. A known id
// is replaced in place, so a changed or regraded answer is not counted twice.
void GameFlow::handleAnswer(const GameAnswer& answer)
{
    // With question 0 on screen, an answer for question 2 is dropped.
    if (answer.questionIndex != m_session.currentQuestionIndex)
        return;
    for (GameAnswer& a : m_answers) {
        if (a.id == answer.id) {
            a = answer;
            emit changed();
            return;
        }
    }
    m_answers.append(answer);
    emit changed();
}

void GameFlow::handleQuestionUpdated(const GameQuestion& question)
{
    if (!m_question || question.questionIndex != m_question->questionIndex)
        return;
    m_question = question;
    emit changed();
}

QCoro::Task<> GameFlow::submitAnswer(QString text)
{
    if (m_submitted || m_inFlight || !m_question)
        co_return;
    const ObjectGuard alive(this);
    // Both flags are set before the first co_await, so a second tap or the last tick cannot send
    // another answer meanwhile.
    m_submitted = true;
    m_inFlight = true;
    emit changed();
    try {
        auto sending = m_service.submitAnswer(m_session.id, m_session.currentQuestionIndex, text);
        const GameAnswer stored = co_await sending;
        if (!alive)
            co_return;
        // Kept apart from m_answers, so resultPoints() has a value before the own answer is in the
        // list.
        m_myPoints = stored.pointsEarned;
    } catch (...) {
        if (!alive)
            co_return;
        // A failed submission opens the input again for another try.
        m_submitted = false;
        m_inFlight = false;
    }
    emit changed();
}

void GameFlow::changeAnswer()
{
    if (m_timeUp)
        return;
    m_submitted = false;
    m_inFlight = false;
    emit changed();
}

// Shared path of the four host buttons, with which as 0 result, 1 leaderboard, 2 next question and
// 3 end. m_session is left alone here on purpose of the row's own update.
QCoro::Task<> GameFlow::hostAction(int which)
{
    const ObjectGuard alive(this);
    m_busy = true;
    m_hostError.clear();
    emit changed();
    try {
        // A copy, because an update may replace m_session while the action is still waiting.
        const QString id = m_session.id;
        QCoro::Task<> action = which == 0   ? m_service.showResult(id)
                               : which == 1 ? m_service.showLeaderboard(id)
                               : which == 2
                                   ? m_service.nextQuestion(id, m_session.currentQuestionIndex + 1)
                                   : m_service.endGame(id);
        co_await action;
    } catch (...) {
        if (alive)
            m_hostError = quizErrorText();
    }
    if (!alive)
        co_return;
    // Reached after success and failure alike, so the buttons come back either way.
    m_busy = false;
    emit changed();
}

QCoro::Task<> GameFlow::hostShowResult()
{
    auto running = hostAction(0);
    co_await running;
}

QCoro::Task<> GameFlow::hostShowLeaderboard()
{
    auto running = hostAction(1);
    co_await running;
}

QCoro::Task<> GameFlow::hostNextQuestion()
{
    auto running = hostAction(2);
    co_await running;
}

QCoro::Task<> GameFlow::hostEndGame()
{
    auto running = hostAction(3);
    co_await running;
}

QCoro::Task<> GameFlow::hostGradeAnswer(GameAnswer answer, bool right)
{
    if (!m_session.questionStartedAt)
        co_return;
    const ObjectGuard alive(this);
    // The grade shows at once through shownCorrect(), before the backend has confirmed it.
    m_hostGrades.insert(answer.id, right);
    emit changed();
    try {
        auto grading = m_service.gradeAnswer(answer.id, right);
        const GameAnswer graded = co_await grading;
        if (alive)
            handleAnswer(graded);
    } catch (...) {
        if (!alive)
            co_return;
        // Takes the grade back, so shownCorrect() returns to the stored value. An earlier grade
        // for the same answer is not restored.
        m_hostGrades.remove(answer.id);
        emit changed();
    }
}

// Unlike the host's grade, the result is set only once the backend has accepted it. m_selfGrading
// turns away a second tap until then.
QCoro::Task<> GameFlow::selfGrade(bool right)
{
    const std::optional<GameAnswer> own = ownAnswer();
    if (!own || m_selfGrading || !m_session.questionStartedAt)
        co_return;
    const ObjectGuard alive(this);
    m_selfGrading = true;
    emit changed();
    try {
        auto grading = m_service.gradeAnswer(own->id, right);
        const GameAnswer graded = co_await grading;
        if (!alive)
            co_return;
        m_selfGradeResult = right;
        handleAnswer(graded);
    } catch (...) {
        if (!alive)
            co_return;
    }
    m_selfGrading = false;
    emit changed();
}

// No value means "not graded by the host here", which differs from a grade of false.
std::optional<bool> GameFlow::hostGrade(const QString& answerId) const
{
    const auto found = m_hostGrades.constFind(answerId);
    if (found == m_hostGrades.constEnd())
        return std::nullopt;
    return *found;
}

GameFlow::View GameFlow::view() const
{
    // Ended before its first question: the host closed the lobby.
    if (m_sessionGone ||
        (m_session.status == GameStatus::ended && m_session.currentQuestionIndex < 0))
        return View::closed;
    switch (m_session.status) {
    case GameStatus::lobby:
        return View::waiting;
    case GameStatus::question:
        return View::question;
    case GameStatus::result:
        return View::result;
    case GameStatus::leaderboard:
    // An ended game that had at least one question stays on the ranking, as the final standings.
    case GameStatus::ended:
        return View::ranking;
    }
    return View::waiting;
}

QList<GamePlayer> GameFlow::nonHostPlayers() const
{
    QList<GamePlayer> out;
    for (const GamePlayer& p : m_players)
        if (!p.isHost)
            out.append(p);
    return out;
}

// With three players this gives 3, or 4 when the host plays too.
int GameFlow::expectedAnswers() const
{
    return int(nonHostPlayers().size()) + (m_session.hostPlays ? 1 : 0);
}

std::optional<GameAnswer> GameFlow::ownAnswer() const
{
    for (const GameAnswer& a : m_answers)
        if (a.playerId == m_me.id)
            return a;
    return std::nullopt;
}

GamePlayer GameFlow::playerOf(const QString& playerId) const
{
    for (const GamePlayer& p : m_players)
        if (p.id == playerId)
            return p;
    // An answer can name a player who is not in the list; the placeholder gives the views
    // something to show.
    return GamePlayer::placeholder();
}

bool GameFlow::isLastQuestion() const
{
    // The index is 0-based, so 2 is the last of 3. An unknown total of 0 also counts as last.
    return m_session.currentQuestionIndex >= m_totalQuestions - 1;
}

bool GameFlow::shownCorrect(const GameAnswer& answer) const
{
    return hostGrade(answer.id).value_or(answer.isCorrect);
}

bool GameFlow::showsAnswerInput() const
{
    if (!m_question)
        return false;
    if (!m_isHost)
        return true;
    // A playing host sees the input until he submits and the live view after that; a host who does
    // not play sees only the live view.
    return m_session.hostPlays && !m_submitted;
}

bool GameFlow::showsSelfGrade() const
{
    return !m_isHost && m_question && !m_question->isMcq() &&
           m_session.correctionMode == CorrectionMode::manual;
}

QList<RankedPlayer> GameFlow::rankings() const
{
    // A host who does not play has no score to rank.
    QList<GamePlayer> sorted;
    for (const GamePlayer& p : m_players)
        if (!p.isHost || m_session.hostPlays)
            sorted.append(p);
    // The stable sort keeps ties in list order. Ranks are plain positions, so 300, 300 and 120
    // points rank 1, 2 and 3.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GamePlayer& a, const GamePlayer& b) {
        return a.totalPoints > b.totalPoints;
    });
    QList<RankedPlayer> out;
    for (qsizetype i = 0; i < sorted.size(); ++i)
        out.append({int(i) + 1, sorted[i], sorted[i].id == m_me.id});
    return out;
}

QList<ChoiceBar> GameFlow::choiceBars() const
{
    QList<ChoiceBar> bars;
    if (!m_question || !m_question->options)
        return bars;
    // Every answer counts towards the total, also an empty one or one that matches no option, so
    // the fractions may add up to less than 1.
    const int total = int(m_answers.size());
    int position = 0;
    for (const QString& option : *m_question->options) {
        ChoiceBar bar;
        bar.option = option;
        bar.position = position++;
        for (const GameAnswer& a : m_answers)
            if (a.answerText == option)
                ++bar.count;
        bar.fraction = total > 0 ? double(bar.count) / total : 0.0;
        // The right option is matched with case and outer spaces ignored, while the count above
        // needs the exact text.
        bar.isRight = m_question->answerText && folded(option) == folded(*m_question->answerText);
        bars.append(bar);
    }
    return bars;
}

int GameFlow::resultPoints() const
{
    // The listed answer comes first because a later grade updates it, while m_myPoints keeps what
    // the submission returned.
    if (const auto own = ownAnswer())
        return own->pointsEarned;
    return m_myPoints.value_or(0);
}

QString GameFlow::progressText() const
{
    return QString::number(m_session.currentQuestionIndex + 1) + u'/' +
           QString::number(m_totalQuestions);
}

double GameFlow::progressValue() const
{
    // Avoids a division by zero while the total is still unknown.
    if (m_totalQuestions < 1)
        return 0.0;
    return std::clamp(double(m_session.currentQuestionIndex + 1) / m_totalQuestions, 0.0, 1.0);
}

QString GameFlow::showResultsLabel() const
{
    return QStringLiteral("Show results  (") + QString::number(m_answers.size()) +
           QStringLiteral(" answered)");
}

QString GameFlow::rankingTitle() const
{
    return m_session.status == GameStatus::ended ? QStringLiteral("Final rankings")
                                                 : QStringLiteral("Leaderboard");
}

QString GameFlow::rankingSubtitle() const
{
    if (m_session.status == GameStatus::ended)
        return {};
    return QStringLiteral("Question ") + QString::number(m_session.currentQuestionIndex + 1) +
           QStringLiteral(" of ") + QString::number(m_totalQuestions);
}

QString GameFlow::rankingActionLabel() const
{
    return isLastQuestion() ? QStringLiteral("End game") : QStringLiteral("Next question");
}

bool GameFlow::canLeave() const
{
    return m_sessionGone || m_session.status == GameStatus::ended;
}

QString GameFlow::rankMarker(int rank)
{
    switch (rank) {
    case 1:
        return QStringLiteral("🥇");
    case 2:
        return QStringLiteral("🥈");
    case 3:
        return QStringLiteral("🥉");
    default:
        return QString::number(rank);
    }
}

double GameFlow::timerFraction(int remaining, int total)
{
    // The cast keeps the division from being cut to whole numbers: 5 of 20 gives 0.25, not 0.
    return total < 1 ? 0.0 : double(remaining) / total;
}

} // namespace tavora::quiz
