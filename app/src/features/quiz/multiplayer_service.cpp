/*
 * Turns the actions and queries of a live quiz into backend requests and passes changed rows on to
 * listeners. Starting, joining, phase changes, answers and grades go through server functions,
 * while reads and the settings of a session address the tables directly. A refusal meant for the
 * user is thrown as QuizError, an answer of the wrong shape as a runtime error. At most one
 * realtime channel is held at a time: subscribing first drops the previous one, and the destructor
 * drops the last.
 */
#include "multiplayer_service.h"

#include <QUrlQuery>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/realtime_channel.h"
#include "src/shared/data/rest_requests.h"

namespace tavora::quiz {

using rest_requests::addParam;
using rest_requests::callRpc;
using rest_requests::eq;
using rest_requests::selectRows;

namespace {

// Builds the query string from a braced list, so each request can state its filters in place. Keys
// are Latin-1 literals; values may be any text.
QUrlQuery query(std::initializer_list<std::pair<const char*, QString>> params)
{
    QUrlQuery q;
    for (const auto& [key, value] : params)
        addParam(q, QString::fromLatin1(key), value);
    return q;
}

// Guards the step from a server function's answer to fromMap(): a missing answer, a JSON null or a
// list all throw here, with a message such as "the backend answered no session", before a field is
// read. What passes is an object, though its fields are not checked.
Json required(const std::optional<Json>& answer, const char* what)
{
    if (!answer || !answer->is_object())
        throw std::runtime_error(std::string("the backend answered no ") + what);
    return *answer;
}

// Translates the error codes of a refused join into text for the user. A code not listed here ends
// in the general sentence, so a new one on the server still gives a readable message.
QString joinRefusal(const QString& error, const QString& code)
{
    if (error == QLatin1String("not_found"))
        return QStringLiteral("Game not found: ") + code;
    if (error == QLatin1String("ended"))
        return QStringLiteral("This game has already ended.");
    if (error == QLatin1String("rate_limited"))
        return QStringLiteral("Too many attempts to join. Wait a minute and try again.");
    if (error == QLatin1String("hosting"))
        return QStringLiteral("You are the host of this game.");
    if (error == QLatin1String("full"))
        return QStringLiteral("This game is full.");
    return QStringLiteral("The game could not be joined.");
}

// A listener's row read and handed on; a row that cannot be read is logged, the channel stays.
template <typename Row>
std::function<void(const RowChange&)> reading(std::function<void(const Row&)> callback,
                                              QString what)
{
    return [callback = std::move(callback), what = std::move(what)](const RowChange& change) {
        // A listener may be left unset; calling an empty std::function would throw.
        if (!callback)
            return;
        // Covers the reading of the row and the listener's own work alike: an exception from
        // either is logged under the given prefix and does not travel into the channel's delivery.
        try {
            callback(Row::fromMap(change.newRow));
        } catch (...) {
            logLine(LogKind::Failure, what + rest_requests::caughtErrorText());
        }
    };
}

} // namespace

// The realtime client may be null; subscribeToSession() then ends without a channel and the
// requests work as usual.
BackendMultiplayerService::BackendMultiplayerService(BackendClient& client,
                                                     RealtimeClient* realtime)
    : m_client(client), m_realtime(realtime)
{
}

// The leaving started here is a detached task that holds the channel itself, so it can finish
// after this object is gone.
BackendMultiplayerService::~BackendMultiplayerService()
{
    unsubscribe();
}

QCoro::Task<GameSession> BackendMultiplayerService::createSession(QString deckId,
                                                                  int timerSeconds,
                                                                  bool hostPlays,
                                                                  CorrectionMode mode,
                                                                  QString hostName)
{
    // The formula divides by the time: none is refused here as on the server.
    if (timerSeconds < kMinTimerSeconds || timerSeconds > kMaxTimerSeconds)
        throw QuizError(QStringLiteral("The time per question must lie between %1 and %2 seconds.")
                            .arg(kMinTimerSeconds)
                            .arg(kMaxTimerSeconds)
                            .toStdString());
    // The host's name is cut to the permitted length instead of being refused, unlike a time out
    // of range.
    Json arguments{{"p_deck_id", toJson(deckId)},
                   {"p_timer_seconds", timerSeconds},
                   {"p_host_plays", hostPlays},
                   {"p_correction_mode", toJson(correctionModeName(mode))},
                   {"p_display_name", toJson(hostName.left(kMaxNameLength))}};
    auto pending = callRpc(m_client, QStringLiteral("create_game_session"), std::move(arguments));
    const std::optional<Json> answer = co_await pending;
    co_return GameSession::fromMap(required(answer, "session"));
}

// A refusal arrives as an ordinary answer with an "error" field, not as a failed request, so that
// field is tested before the player is looked for. An answer with neither counts as a malformed
// reply.
QCoro::Task<GamePlayer> BackendMultiplayerService::joinSession(QString code, QString displayName)
{
    // Codes are sent in capitals, so a typed "abc12" goes out as "ABC12"; the refusal text quotes
    // that form too.
    const QString upper = code.toUpper();
    Json arguments{{"p_code", toJson(upper)}, {"p_display_name", toJson(displayName)}};
    auto pending = callRpc(m_client, QStringLiteral("join_game_session"), std::move(arguments));
    const Json answer = required(co_await pending, "join answer");
    if (const auto error = looseString(answer, "error"))
        throw QuizError(joinRefusal(*error, upper).toStdString());
    const Json* player = optObject(answer, "player");
    if (!player)
        throw std::runtime_error("the backend answered no player");
    co_return GamePlayer::fromMap(*player);
}

// An unknown session is a normal result here and gives an empty optional; a request that fails
// throws instead.
QCoro::Task<std::optional<GameSession>> BackendMultiplayerService::fetchSession(QString session)
{
    auto pending = selectRows(m_client, QStringLiteral("game_sessions"),
                              query({{"select", "*"}, {"id", eq(session)}, {"limit", "1"}}));
    const QList<Json> rows = co_await pending;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return GameSession::fromMap(rows.first());
}

// The latest to join come first, and rows without a join time go to the end.
QCoro::Task<QList<GamePlayer>> BackendMultiplayerService::fetchPlayers(QString session)
{
    auto pending =
        selectRows(m_client, QStringLiteral("game_players"),
                   query({{"select", "*"},
                          {"session_id", eq(session)},
                          {"order", "joined_at.desc.nullslast"}}));
    const QList<Json> rows = co_await pending;
    QList<GamePlayer> players;
    for (const Json& row : rows)
        players.append(GamePlayer::fromMap(row));
    co_return players;
}

// Empty when the session has no question with this index, which the caller must tell apart from a
// failed request.
QCoro::Task<std::optional<GameQuestion>> BackendMultiplayerService::fetchQuestion(QString session,
                                                                                  int index)
{
    auto pending = selectRows(m_client, QStringLiteral("game_questions"),
                              query({{"select", "*"},
                                     {"session_id", eq(session)},
                                     {"question_index", eq(QString::number(index))},
                                     {"limit", "1"}}));
    const QList<Json> rows = co_await pending;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return GameQuestion::fromMap(rows.first());
}

// Counts the rows on this side and asks for a single column, so the question texts are not
// transferred. A session without questions gives 0.
QCoro::Task<int> BackendMultiplayerService::fetchQuestionCount(QString session)
{
    auto pending =
        selectRows(m_client, QStringLiteral("game_questions"),
                   query({{"select", "question_index"}, {"session_id", eq(session)}}));
    const QList<Json> rows = co_await pending;
    co_return int(rows.size());
}

// Limited to one question of the session, with the latest answer first and rows without a time
// last.
QCoro::Task<QList<GameAnswer>> BackendMultiplayerService::fetchAnswers(QString session, int index)
{
    auto pending = selectRows(m_client, QStringLiteral("game_answers"),
                              query({{"select", "*"},
                                     {"session_id", eq(session)},
                                     {"question_index", eq(QString::number(index))},
                                     {"order", "answered_at.desc.nullslast"}}));
    const QList<Json> rows = co_await pending;
    QList<GameAnswer> answers;
    for (const Json& row : rows)
        answers.append(GameAnswer::fromMap(row));
    co_return answers;
}

// Sends all questions in a single call, in the order of the list, together with the session they
// belong to.
QCoro::Task<> BackendMultiplayerService::startGame(QList<QuestionDraft> questions, QString session)
{
    Json list = Json::array();
    for (const QuestionDraft& q : questions) {
        // Stays JSON null for a question without choices. With choices it is made an array
        // explicitly, so even an empty list goes out as [] and not as null.
        Json options;
        if (q.options) {
            options = Json::array();
            for (const QString& option : *q.options)
                options.push_back(toJson(option));
        }
        list.push_back(Json{{"question_text", toJson(q.questionText)},
                            {"answer_text", toJson(q.answerText)},
                            {"options", options}});
    }
    Json arguments{{"p_session_id", toJson(session)}, {"p_questions", std::move(list)}};
    auto pending = callRpc(m_client, QStringLiteral("start_game"), std::move(arguments));
    co_await pending;
}

// The common path of the four phase methods below. The index is optional: without it the argument
// is left out altogether, not sent as null.
QCoro::Task<> BackendMultiplayerService::setPhase(QString session, QString status,
                                                  std::optional<int> index)
{
    Json arguments{{"p_session_id", toJson(session)}, {"p_status", toJson(status)}};
    if (index)
        arguments["p_question_index"] = *index;
    auto pending = callRpc(m_client, QStringLiteral("set_game_phase"), std::move(arguments));
    co_await pending;
}

// The only phase change that names a question; the same call serves any index the caller passes.
QCoro::Task<> BackendMultiplayerService::nextQuestion(QString session, int index)
{
    auto pending = setPhase(std::move(session), QStringLiteral("question"), index);
    co_await pending;
}

// Names no question, as the result belongs to the one already running.
QCoro::Task<> BackendMultiplayerService::showResult(QString session)
{
    auto pending = setPhase(std::move(session), QStringLiteral("result"), std::nullopt);
    co_await pending;
}

QCoro::Task<> BackendMultiplayerService::showLeaderboard(QString session)
{
    auto pending = setPhase(std::move(session), QStringLiteral("leaderboard"), std::nullopt);
    co_await pending;
}

// Marks the session as ended and keeps its row, in contrast to deleteSession(), which removes it.
QCoro::Task<> BackendMultiplayerService::endGame(QString session)
{
    auto pending = setPhase(std::move(session), QStringLiteral("ended"), std::nullopt);
    co_await pending;
}

// The id filter confines the deletion to this one session. Subscribers learn of it through the
// remove event registered in subscribeToSession().
QCoro::Task<> BackendMultiplayerService::deleteSession(QString session)
{
    auto pending = rest_requests::deleteRows(m_client, QStringLiteral("game_sessions"),
                                             query({{"id", eq(session)}}));
    co_await pending;
}

// A PATCH changes only the columns named in values, so each setting can be updated without knowing
// the others. The Prefer header asks the server not to send the row back, since nobody reads it
// here.
QCoro::Task<> BackendMultiplayerService::updateSession(QString session, Json values)
{
    auto pending = m_client.sendChecked("PATCH", QStringLiteral("/rest/v1/game_sessions"),
                                        query({{"id", eq(session)}}),
                                        QByteArray::fromStdString(dumpJson(values)),
                                        {{"Prefer", "return=minimal"}});
    co_await pending;
}

QCoro::Task<> BackendMultiplayerService::updateCorrectionMode(QString session, CorrectionMode mode)
{
    auto pending = updateSession(std::move(session),
                                 Json{{"correction_mode", toJson(correctionModeName(mode))}});
    co_await pending;
}

// Keeps to the same limits as createSession(); a value outside them throws before a request is
// made, while both limits themselves are accepted.
QCoro::Task<> BackendMultiplayerService::updateTimerSeconds(QString session, int seconds)
{
    if (seconds < kMinTimerSeconds || seconds > kMaxTimerSeconds)
        throw QuizError("The time per question is out of range.");
    auto pending = updateSession(std::move(session), Json{{"timer_seconds", seconds}});
    co_await pending;
}

QCoro::Task<> BackendMultiplayerService::updateHostPlays(QString session, bool hostPlays)
{
    auto pending = updateSession(std::move(session), Json{{"host_plays", hostPlays}});
    co_await pending;
}

// Returns the answer as the backend reports it, so the caller works with the stored row and its id
// instead of the text it sent. The index goes along to say which question is meant.
QCoro::Task<GameAnswer> BackendMultiplayerService::submitAnswer(QString session, int index,
                                                                QString text)
{
    Json arguments{{"p_session_id", toJson(session)},
                   {"p_question_index", index},
                   {"p_answer_text", toJson(text)}};
    auto pending = callRpc(m_client, QStringLiteral("submit_game_answer"), std::move(arguments));
    const std::optional<Json> answer = co_await pending;
    co_return GameAnswer::fromMap(required(answer, "answer"));
}

// The answer's id alone identifies what is graded; the returned row carries the state after
// grading.
QCoro::Task<GameAnswer> BackendMultiplayerService::gradeAnswer(QString answerId, bool correct)
{
    Json arguments{{"p_answer_id", toJson(answerId)}, {"p_correct", correct}};
    auto pending = callRpc(m_client, QStringLiteral("grade_game_answer"), std::move(arguments));
    const std::optional<Json> answer = co_await pending;
    co_return GameAnswer::fromMap(required(answer, "answer"));
}

// Registers the listeners on a channel of the session's own and then joins it. The old channel is
// dropped first, even when no realtime client exists; in that case the call ends without an error
// and no live changes arrive.
QCoro::Task<> BackendMultiplayerService::subscribeToSession(QString session,
                                                            SessionListeners listeners)
{
    unsubscribe();
    if (!m_realtime)
        co_return;
    std::shared_ptr<RealtimeChannel> channel = m_realtime->channel(QStringLiteral("game-") + session);
    const QString bySession = QStringLiteral("session_id=eq.") + session;
    // Captures by reference, which holds because it is used only before the first wait, while the
    // channel is a local of this coroutine.
    const auto on = [&](const char* table, RowChangeEvent event, QString filter,
                        std::function<void(const RowChange&)> callback) {
        channel->onRowChange(RowChangeFilter{QStringLiteral("public"), QString::fromLatin1(table),
                                             event, std::move(filter)},
                             std::move(callback));
    };
    // The sessions table is filtered by its own id, the other tables by session_id.
    on("game_sessions", RowChangeEvent::update, QStringLiteral("id=eq.") + session,
       reading<GameSession>(listeners.onSessionUpdated,
                            QStringLiteral("game_sessions update error: ")));
    // A deletion has no new row to read, so this listener bypasses reading() and is called without
    // data.
    on("game_sessions", RowChangeEvent::remove, QStringLiteral("id=eq.") + session,
       [deleted = listeners.onSessionDeleted](const RowChange&) {
           if (deleted)
               deleted();
       });
    on("game_players", RowChangeEvent::insert, bySession,
       reading<GamePlayer>(listeners.onPlayerJoined, QStringLiteral("game_players insert error: ")));
    on("game_players", RowChangeEvent::update, bySession,
       reading<GamePlayer>(listeners.onPlayerUpdated, QStringLiteral("game_players update error: ")));
    // New and changed answers reach the same listener, so it sees one answer again when its text
    // or grade changes and has to replace it by id instead of only adding.
    on("game_answers", RowChangeEvent::insert, bySession,
       reading<GameAnswer>(listeners.onAnswer, QStringLiteral("game_answers insert error: ")));
    on("game_answers", RowChangeEvent::update, bySession,
       reading<GameAnswer>(listeners.onAnswer, QStringLiteral("game_answers update error: ")));
    on("game_questions", RowChangeEvent::update, bySession,
       reading<GameQuestion>(listeners.onQuestionUpdated,
                             QStringLiteral("game_questions update error: ")));
    // Held before the join completes, so that a newer subscription replaces this one.
    m_channel = channel;
    // The filters are all registered by now, so the join covers them. The local pointer keeps the
    // channel alive during the wait even if unsubscribe() empties m_channel meanwhile.
    auto join = channel->subscribe();
    co_await join;
}

// Returns at once and lets the channel be left in the background. The member is emptied first, so
// a second call finds nothing to do, and a new subscription can take its place right away.
void BackendMultiplayerService::unsubscribe()
{
    std::shared_ptr<RealtimeChannel> held = std::exchange(m_channel, nullptr);
    if (!held)
        return;
    // The channel is passed as a parameter, which the coroutine frame keeps until leaving is
    // complete; a capture would end with this function.
    auto leave = [](std::shared_ptr<RealtimeChannel> channel) -> QCoro::Task<> {
        auto left = channel->unsubscribe();
        co_await left;
    };
    detach(leave(std::move(held)), QStringLiteral("leaving the quiz channel"));
}

} // namespace tavora::quiz
