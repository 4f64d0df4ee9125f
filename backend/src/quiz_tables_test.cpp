/*
 * Plays quiz games through the REST interface and checks what the host, the players and strangers
 * may read, write and call in each phase. createSession stores the new session's code in m_code,
 * and the other helpers build their paths and arguments from it, so it has to run first; join,
 * start, submit and phase then follow in the order of a real game. Where a test needs a certain
 * start time, or a table's contents whoever may see them, it goes past REST to the database
 * itself.
 */
#include "rest_test_fixture.h"

#include <QRegularExpression>

namespace tavora::backend::test {
namespace {

// A host (Ada) who makes a session, a player (Bob) who joins it, and Cy, who never does.
class QuizTablesTest : public RestTest {
protected:
    void SetUp() override
    {
        RestTest::SetUp();
        m_host = user(QStringLiteral("ada@example.org"));
        m_player = user(QStringLiteral("bob@example.org"));
        m_outsider = user(QStringLiteral("cy@example.org"));
    }

    // The filter that picks this session's rows in a child table. Further conditions must bring
    // their own ampersand: with the code ABCDEF, session("&question_index=eq.0") gives
    // session_id=eq.ABCDEF&question_index=eq.0.
    QString session(const char* query = "") const
    {
        return QStringLiteral("session_id=eq.%1%2").arg(m_code, QLatin1String(query));
    }
    QString sessionRow() const { return QStringLiteral("game_sessions?id=eq.") + m_code; }

    Reply call(const char* name, const QJsonObject& arguments, const RestUser& caller)
    {
        return rpc(QLatin1String(name), arguments, caller);
    }

    // Replaces m_code, so every helper afterwards speaks of the newest session. A test that needs
    // an earlier one has to copy m_code before the next call.
    QJsonObject createSession(int seconds = 30, const char* mode = "automatic",
                              bool hostPlays = false)
    {
        const Reply reply = call("create_game_session",
                                 {{"p_deck_id", "d1"},
                                  {"p_timer_seconds", seconds},
                                  {"p_host_plays", hostPlays},
                                  {"p_correction_mode", mode},
                                  {"p_display_name", "Ada"}},
                                 m_host);
        // ASSERT cannot be used in a function that returns a value, so a failed creation is only
        // noted here and the test runs on with whatever id came back.
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        m_code = reply.json.value(QStringLiteral("id")).toString();
        return reply.json;
    }

    // Expects status 200 even for a refused join, because a refusal comes as an object with an
    // "error" text and not as an HTTP error. An empty code stands for the current session.
    QJsonObject join(const RestUser& caller, const QString& name, const QString& code = {})
    {
        const Reply reply =
            call("join_game_session",
                 {{"p_code", code.isEmpty() ? m_code : code}, {"p_display_name", name}}, caller);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        return reply.json;
    }
    // Gives an empty string when the join was refused, since the answer then has no "player"
    // object to read the id from.
    QString joinedId(const RestUser& caller, const QString& name)
    {
        return join(caller, name)
            .value(QStringLiteral("player"))
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }

    // The ASSERT leaves only this helper; the calling test goes on after a failed start.
    void start(const QJsonArray& questions)
    {
        const Reply reply =
            call("start_game", {{"p_session_id", m_code}, {"p_questions", questions}}, m_host);
        ASSERT_EQ(reply.status, 204) << reply.body.toStdString();
    }
    // The first question is free text, the second has choices, so one game covers both kinds.
    QJsonArray twoQuestions() const
    {
        return {QJsonObject{{"question_text", "Capital?"}, {"answer_text", "Paris"}},
                QJsonObject{{"question_text", "Pick"},
                            {"answer_text", "b"},
                            {"options", QJsonArray{"a", "b"}}}};
    }

    // A negative index leaves p_question_index out of the call altogether, and without a caller
    // the host is the one who asks. The reply is returned unchecked because tests use this for
    // refused moves too.
    Reply phase(const char* status, int index = -1, const RestUser* caller = nullptr)
    {
        QJsonObject arguments{{"p_session_id", m_code}, {"p_status", status}};
        if (index >= 0)
            arguments.insert(QStringLiteral("p_question_index"), index);
        return call("set_game_phase", arguments, caller ? *caller : m_host);
    }

    Reply submit(const RestUser& caller, int index, const QString& text)
    {
        return call(
            "submit_game_answer",
            {{"p_session_id", m_code}, {"p_question_index", index}, {"p_answer_text", text}},
            caller);
    }

    Reply grade(const RestUser& caller, const QString& answerId, bool right)
    {
        return call("grade_game_answer", {{"p_answer_id", answerId}, {"p_correct", right}}, caller);
    }

    // Moves the open question's start back, as if it had started `ms` ago.
    void startedAgo(int index, int ms)
    {
        // Sets the start outright instead of shifting it: 6000 followed by 15000 leaves the
        // question 15 s old, not 21 s. The time is taken from the database's own now(), so the
        // clock of the test process plays no part.
        database()->exec(
            QStringLiteral("update public.game_questions set started_at = now() - $3 * "
                           "interval '1 millisecond' where session_id = $1 and "
                           "question_index = $2::int"),
            {m_code, QString::number(index), QString::number(ms)});
    }

    // Read from the table itself, so the result does not depend on what a caller may see at that
    // moment.
    int total(const QString& playerId)
    {
        return int(database()
                       ->exec(QStringLiteral("select total_points as n from public.game_players "
                                             "where id = $1"),
                              {playerId})
                       .integer(0, u"n"));
    }

    int count(const char* table)
    {
        // A table name cannot be a bound parameter, so it is put into the text; the callers pass
        // fixed names.
        return int(
            database()
                ->exec(
                    QStringLiteral("select count(*) as n from public.%1").arg(QLatin1String(table)))
                .integer(0, u"n"));
    }

    RestUser m_host;
    RestUser m_player;
    RestUser m_outsider;
    // Code of the session made last, which is also its id; empty until createSession has run.
    QString m_code;
};

// One whole game in manual correction: joining, answering, closing, regrading, the next question,
// the end and the deletion. Each step builds on the state the one before it left, so the order of
// the blocks matters.
TEST_F(QuizTablesTest, AGameRunsFromLobbyToTheEndWithTheServerKeepingTheScore)
{
    const QJsonObject created = createSession(30, "manual");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{6}$")).match(m_code).hasMatch())
        << m_code.toStdString();
    EXPECT_EQ(created.value(QStringLiteral("host_id")).toString(), m_host.id);
    EXPECT_EQ(created.value(QStringLiteral("status")).toString(), QStringLiteral("lobby"));
    // The host has a row among the players although this session was made with p_host_plays false.
    const QJsonArray hostRows = rows(QStringLiteral("game_players?") + session(), m_host);
    ASSERT_EQ(hostRows.size(), 1);
    EXPECT_TRUE(hostRows[0].toObject().value(QStringLiteral("is_host")).toBool());
    EXPECT_EQ(hostRows[0].toObject().value(QStringLiteral("display_name")).toString(), "Ada");

    // Joining by the code in small letters; again under another name, the same row.
    const QString bobId = joinedId(m_player, QStringLiteral("Bob"));
    ASSERT_FALSE(bobId.isEmpty());
    const QJsonObject again = join(m_player, QStringLiteral("Bobby"), m_code.toLower());
    EXPECT_EQ(
        again.value(QStringLiteral("player")).toObject().value(QStringLiteral("id")).toString(),
        bobId);
    // Another user under Bob's name gets a row of his own.
    const RestUser namesake = user(QStringLiteral("dan@example.org"));
    // Dan uses the very name Bob gave at his second join, which shows that a player is told apart
    // by account and not by name.
    const QString danId = joinedId(namesake, QStringLiteral("Bobby"));
    EXPECT_FALSE(danId.isEmpty());
    EXPECT_NE(danId, bobId);
    EXPECT_EQ(join(m_outsider, QStringLiteral("Cy"), QStringLiteral("ZZZZZZ")),
              (QJsonObject{{"error", "not_found"}}));
    // A host cannot also join his own session as a player.
    EXPECT_EQ(join(m_host, QStringLiteral("Ada")), (QJsonObject{{"error", "hosting"}}));

    start(twoQuestions());
    // Read as Bob while the question is open: the text is there, the right answer is null.
    const QJsonObject question =
        rows(QStringLiteral("game_questions?") + session("&question_index=eq.0"), m_player)[0]
            .toObject();
    EXPECT_EQ(question.value(QStringLiteral("question_text")).toString(), "Capital?");
    EXPECT_TRUE(question.value(QStringLiteral("answer_text")).isNull()) << "answer shown early";
    const QJsonObject started = rows(sessionRow(), m_player)[0].toObject();
    EXPECT_EQ(started.value(QStringLiteral("status")).toString(), QStringLiteral("question"));
    EXPECT_EQ(started.value(QStringLiteral("current_question_index")).toInt(), 0);
    EXPECT_TRUE(timeOf(started.value(QStringLiteral("question_started_at"))).isValid());

    // Bob answers wrongly, changes to the right answer 15 s in: one row, 75 points.
    startedAgo(0, 6000);
    Reply reply = submit(m_player, 0, QStringLiteral("Lyon"));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The reply to a player holds neither points nor verdict while the question is open, or he
    // could try answers until one is right.
    EXPECT_TRUE(reply.json.value(QStringLiteral("points_earned")).isNull());
    EXPECT_TRUE(reply.json.value(QStringLiteral("is_correct")).isNull());
    startedAgo(0, 15000);
    // Differs from "Paris" in case and outer spaces and still has to count as right.
    reply = submit(m_player, 0, QStringLiteral("  pARIS "));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    const QString bobAnswer = reply.json.value(QStringLiteral("id")).toString();
    // An empty answer is accepted and stored, which makes two rows: Bob's single changed one and
    // Dan's.
    ASSERT_EQ(submit(namesake, 0, QString()).status, 200);
    EXPECT_EQ(count("game_answers"), 2);
    // While the question is open the host sees the answers and players none, their own neither.
    const QJsonArray hostView =
        rows(QStringLiteral("game_answers?") + session("&order=answered_at.desc"), m_host);
    ASSERT_EQ(hostView.size(), 2);
    // Newest first, so Dan's answer is at 0 and Bob's at 1. Bob answered after 15 of 30 seconds:
    // 100 - 50 * 15 / 30 = 75.
    EXPECT_EQ(hostView[1].toObject().value(QStringLiteral("points_earned")).toInt(), 75);
    EXPECT_TRUE(rows(QStringLiteral("game_answers?") + session(), m_player).isEmpty());
    // The points already stand in the answer's row, but the total must not give them away before
    // the question closes.
    EXPECT_EQ(total(bobId), 0);

    // Closing the question reveals the right answer and all answers to the players, adds the
    // points to the totals and ends the taking of answers.
    ASSERT_EQ(phase("result").status, 204);
    EXPECT_EQ(rows(QStringLiteral("game_questions?") + session("&question_index=eq.0"), m_player)[0]
                  .toObject()
                  .value(QStringLiteral("answer_text"))
                  .toString(),
              "Paris");
    EXPECT_EQ(rows(QStringLiteral("game_answers?") + session(), m_player).size(), 2);
    EXPECT_EQ(total(bobId), 75);
    EXPECT_EQ(total(danId), 0);
    EXPECT_EQ(submit(m_player, 0, QStringLiteral("Paris")).status, 400) << "answered after close";

    // The host marks Bob wrong, then right again: the speed of the answer stays.
    ASSERT_EQ(grade(m_host, bobAnswer, false).status, 200);
    EXPECT_EQ(total(bobId), 0);
    // Back to 75 and not to 100: marking an answer right again brings back the points its speed
    // had earned.
    reply = grade(m_host, bobAnswer, true);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json.value(QStringLiteral("points_earned")).toInt(), 75);
    EXPECT_EQ(total(bobId), 75);
    // In manual correction Dan marks his own free-text answer, not Bob's.
    const QString danAnswer =
        rows(QStringLiteral("game_answers?") + session("&player_id=eq.") + danId, namesake)[0]
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    // Dan's empty answer may be marked right by himself, since the session was created with
    // "manual"; the same call is refused to Bob in the test of the automatic mode.
    EXPECT_EQ(grade(namesake, danAnswer, true).status, 200);
    EXPECT_EQ(grade(namesake, bobAnswer, false).status, 403);
    EXPECT_EQ(total(bobId), 75);

    ASSERT_EQ(phase("leaderboard").status, 204);
    ASSERT_EQ(phase("question", 1).status, 204);
    EXPECT_EQ(submit(m_player, 0, QStringLiteral("Paris")).status, 400) << "earlier question";
    ASSERT_EQ(submit(m_player, 1, QStringLiteral("b")).status, 200);
    ASSERT_EQ(phase("result").status, 204);
    // The second answer comes almost at once. At 30 s it earns 100 points below 300 ms and 99
    // below 900 ms, so the bound allows for a slow test run.
    EXPECT_GE(total(bobId), 75 + 99);
    ASSERT_EQ(phase("ended").status, 204);
    EXPECT_EQ(join(m_outsider, QStringLiteral("Cy")), (QJsonObject{{"error", "ended"}}));

    reply = rest("DELETE", sessionRow(), m_host);
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    // Deleting the session as its host has to take its players, questions and answers along.
    for (const char* table : {"game_sessions", "game_players", "game_questions", "game_answers"})
        EXPECT_EQ(count(table), 0) << table;
}

// What a player or an outsider must not do, each refused without changing a thing.
TEST_F(QuizTablesTest, PlayersReadAQuestionFromItsStartAndTheHostReadsThemAll)
{
    createSession();
    joinedId(m_player, QStringLiteral("Bob"));
    // Three questions, so that after the second has started there is still one that must stay
    // hidden.
    start({QJsonObject{{"question_text", "Capital?"}, {"answer_text", "Paris"}},
           QJsonObject{{"question_text", "Pick a letter"},
                       {"answer_text", "b"},
                       {"options", QJsonArray{"a", "b"}}},
           QJsonObject{{"question_text", "Last"}, {"answer_text", "z"}}});
    // What a reader of the table gets of each question, in order.
    const auto shown = [&](const RestUser& reader) {
        QStringList texts;
        for (const QJsonValue& row :
             rows(QStringLiteral("game_questions?") + session("&order=question_index"), reader)) {
            // One text per question, such as Pick a letter|["a","b"]. Null options turn into an
            // empty array here, so a hidden list and a missing one look alike.
            texts.append(
                row[u"question_text"].toString() + u'|' +
                QString::fromUtf8(
                    QJsonDocument(row[u"options"].toArray()).toJson(QJsonDocument::Compact)));
        }
        return texts;
    };
    // Every question is there to count, only the open one to read, for the host as well.
    const QStringList first{QStringLiteral("Capital?|[]"), QStringLiteral("|[]"),
                            QStringLiteral("|[]")};
    EXPECT_EQ(shown(m_player), first);
    EXPECT_EQ(shown(m_host), first);
    // Asks for the raw value, because shown() cannot tell null from an empty list. This question
    // does have choices, and they must come as null until it starts.
    EXPECT_EQ(
        rows(QStringLiteral("game_questions?select=options&") + session("&question_index=eq.1"),
             m_player)[0][u"options"],
        QJsonValue(QJsonValue::Null));

    // The host reads them whole, right answers too; nobody else does.
    const QJsonObject asks{{"p_session_id", m_code}};
    Reply reply = call("get_game_questions", asks, m_host);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The procedure answers with a list, while Reply::json holds an object, so the body is parsed
    // again here.
    const QJsonArray all = QJsonDocument::fromJson(reply.body).array();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[1][u"question_text"].toString(), QStringLiteral("Pick a letter"));
    EXPECT_EQ(all[1][u"options"].toArray(), (QJsonArray{"a", "b"}));
    EXPECT_EQ(all[1][u"answer_text"].toString(), QStringLiteral("b"));
    // A question stored without choices gives null, not an empty list.
    EXPECT_TRUE(all[0][u"options"].isNull());
    for (const RestUser* other : {&m_player, &m_outsider}) {
        EXPECT_EQ(call("get_game_questions", asks, *other).status, 403);
    }

    // Its start brings the next one, choices and all; the one after still waits.
    ASSERT_EQ(phase("result").status, 204);
    // The open question has to be closed first; going straight from question 0 to question 1 is
    // refused with 400, as the next test checks.
    ASSERT_EQ(phase("question", 1).status, 204);
    // The question already played stays readable, and the third is still blank.
    const QStringList second{QStringLiteral("Capital?|[]"),
                             QStringLiteral("Pick a letter|[\"a\",\"b\"]"), QStringLiteral("|[]")};
    EXPECT_EQ(shown(m_player), second);
    const QJsonArray later =
        QJsonDocument::fromJson(call("get_game_questions", asks, m_host).body).array();
    // The host's list does not depend on the phase: the third question is complete in it before
    // its start.
    ASSERT_EQ(later.size(), 3);
    EXPECT_EQ(later[1][u"options"].toArray(), (QJsonArray{"a", "b"}));
    EXPECT_EQ(later[2][u"question_text"].toString(), QStringLiteral("Last"));
}

// Tries what a player, an outsider or the host must not do, first by writing to the tables and
// then by calling the procedures, and checks at the end that the game stands where it stood.
TEST_F(QuizTablesTest, PlayersCannotForgeScoresPeekOrMoveTheGame)
{
    createSession(30, "automatic");
    const QString bobId = joinedId(m_player, QStringLiteral("Bob"));
    // A second player whose answer is right, so that there is something for Bob to peek at.
    const RestUser eve = user(QStringLiteral("eve@example.org"));
    const QString eveId = joinedId(eve, QStringLiteral("Eve"));
    start(twoQuestions());
    ASSERT_EQ(submit(m_player, 0, QStringLiteral("Lyon")).status, 200);
    ASSERT_EQ(submit(eve, 0, QStringLiteral("Paris")).status, 200);
    // The ids are fetched as the host, since players see no answers while the question is open.
    const QString eveAnswer =
        rows(QStringLiteral("game_answers?") + session("&player_id=eq.") + eveId, m_host)[0]
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    const QString bobAnswer =
        rows(QStringLiteral("game_answers?") + session("&player_id=eq.") + bobId, m_host)[0]
            .toObject()
            .value(QStringLiteral("id"))
            .toString();

    // One forbidden write to a table, with the caller, the request and the status it must meet.
    struct Refused {
        const char* what;
        const RestUser& caller;
        QByteArray method;
        QString path;
        QByteArray body;
        int status; // 200: accepted but touches no row
    };
    const Refused refused[] = {
        {"write his points", m_player, "PATCH", QStringLiteral("game_answers?id=eq.") + bobAnswer,
         R"({"is_correct":true,"points_earned":100})", 403},
        {"write his total", m_player, "PATCH", QStringLiteral("game_players?id=eq.") + bobId,
         R"({"total_points":900})", 403},
        {"insert an answer", m_player, "POST", QStringLiteral("game_answers"),
         QStringLiteral(R"({"session_id":"%1","player_id":"%2","question_index":0,)"
                        R"("answer_text":"Paris","points_earned":100,"is_correct":true})")
             .arg(m_code, bobId)
             .toUtf8(),
         403},
        {"change the phase", m_player, "PATCH", sessionRow(), R"({"status":"result"})", 403},
        {"change the index", m_player, "PATCH", sessionRow(), R"({"current_question_index":1})",
         403},
        {"host moves the phase by hand", m_host, "PATCH", sessionRow(), R"({"status":"result"})",
         403},
        {"make a session by hand", m_player, "POST", QStringLiteral("game_sessions"),
         QStringLiteral(R"({"id":"AAAAAA","host_id":"%1"})").arg(m_player.id).toUtf8(), 403},
        {"join by hand", m_outsider, "POST", QStringLiteral("game_players"),
         QStringLiteral(R"({"session_id":"%1","user_id":"%2","display_name":"Cy"})")
             .arg(m_code, m_outsider.id)
             .toUtf8(),
         403},
        {"add a question", m_player, "POST", QStringLiteral("game_questions"),
         QStringLiteral(R"({"session_id":"%1","question_index":5,"question_text":"Q"})")
             .arg(m_code)
             .toUtf8(),
         403},
        {"delete the game", m_player, "DELETE", sessionRow(), {}, 200},
        {"timer of a running game", m_host, "PATCH", sessionRow(), R"({"timer_seconds":600})", 400},
    };
    for (const Refused& r : refused) {
        // Asks for the touched rows back. A deletion that matches no visible row still answers
        // 200, and only the empty list proves that nothing was deleted.
        const Reply reply = rest(r.method, r.path, r.caller, r.body, {m_representation});
        EXPECT_EQ(reply.status, r.status) << r.what << ' ' << reply.body.toStdString();
        if (r.status == 200) {
            EXPECT_TRUE(written(reply).isEmpty()) << r.what << ' ' << reply.body.toStdString();
        }
    }
    // The calls run while this array is filled, from top to bottom and before the first check, so
    // all of them must be refused for the later ones to meet question 0 still open.
    const struct {
        const char* what;
        Reply reply;
        int status;
    } procedures[] = {
        {"player shows the result", phase("result", -1, &m_player), 403},
        {"player starts a question", phase("question", 1, &m_player), 403},
        {"player grades himself in automatic mode", grade(m_player, bobAnswer, true), 403},
        {"outsider answers", submit(m_outsider, 0, QStringLiteral("Paris")), 403},
        {"answer to a later question", submit(m_player, 1, QStringLiteral("b")), 400},
        {"host skips a question", phase("question", 1), 400},
        {"a 0-second timer",
         call("create_game_session",
              {{"p_deck_id", ""},
               {"p_timer_seconds", 0},
               {"p_host_plays", false},
               {"p_correction_mode", "automatic"},
               {"p_display_name", "Ada"}},
              m_host),
         400},
    };
    for (const auto& p : procedures)
        EXPECT_EQ(p.reply.status, p.status) << p.what << ' ' << p.reply.body.toStdString();

    // Nobody reads another player's answer or the right one while the question is open.
    EXPECT_TRUE(rows(QStringLiteral("game_answers?id=eq.") + eveAnswer, m_player).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("game_answers?") + session(), m_player).isEmpty());
    // The row itself is visible to Bob, only its right answer is null.
    EXPECT_TRUE(rows(QStringLiteral("game_questions?select=answer_text&") + session(), m_player)[0]
                    .toObject()
                    .value(QStringLiteral("answer_text"))
                    .isNull());
    // Sessions are listed to their host and players only.
    EXPECT_TRUE(rows(QStringLiteral("game_sessions"), m_outsider).isEmpty());
    EXPECT_EQ(rows(QStringLiteral("game_sessions"), m_player).size(), 1);
    EXPECT_TRUE(rows(QStringLiteral("game_players?") + session(), m_outsider).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("game_questions?") + session(), m_outsider).isEmpty());

    // Everything is as it was: no totals, the question open.
    EXPECT_EQ(total(bobId), 0);
    EXPECT_EQ(rows(sessionRow(), m_host)[0].toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("question"));
    // The host's attempt at 600 seconds during the game left the 30 from the creation.
    EXPECT_EQ(
        rows(sessionRow(), m_host)[0].toObject().value(QStringLiteral("timer_seconds")).toInt(),
        30);
}

// Checks the points formula by itself with exact numbers, then the same formula through real
// submissions whose start is moved back.
TEST_F(QuizTablesTest, PointsFollowTheServerTimeOfTheAnswer)
{
    // 100 - round(50 * elapsed / time), elapsed clamped to the time; halves round up.
    const struct {
        qint64 elapsedMs;
        int seconds;
        int points;
    } formula[] = {
        {0, 30, 100},     {-5000, 30, 100}, {200, 30, 100},  {300, 30, 99},
        {15000, 30, 75},  {29400, 30, 51},  {30000, 30, 50}, {31000, 30, 50},
        {600000, 30, 50}, {5000, 20, 87},   {1, 5, 100},     {599999, 600, 50},
    };
    auto admin = database();
    for (const auto& f : formula) {
        EXPECT_EQ(admin
                      ->exec(QStringLiteral("select quiz.speed_points($1::bigint, $2::int) as n"),
                             {QString::number(f.elapsedMs), QString::number(f.seconds)})
                      .integer(0, u"n"),
                  f.points)
            << f.elapsedMs << " ms of " << f.seconds << " s";
    }

    // Answers timed by the server: each answer's start is moved back, the times lie in the
    // middle of a point's step (600 ms at 30 s) so that the test's own delay does not count.
    createSession(30);
    const QString bobId = joinedId(m_player, QStringLiteral("Bob"));
    start(twoQuestions());
    // 9000 ms gives 15 off, so 85, and holds until 9300 ms, which leaves 300 ms for the test's own
    // delay. At 31000 ms, just past the time, an answer is still taken for 50 points; at 32500 ms
    // it is refused.
    const struct {
        int agoMs;
        int status;
        int points;
    } answers[] = {{0, 200, 100},    {9000, 200, 85},  {15000, 200, 75},
                   {29400, 200, 51}, {31000, 200, 50}, {32500, 400, 0}};
    for (const auto& a : answers) {
        // Each round sets the start anew and overwrites Bob's one answer, so row 0 below is the
        // answer just given.
        startedAgo(0, a.agoMs);
        const Reply reply = submit(m_player, 0, QStringLiteral("Paris"));
        EXPECT_EQ(reply.status, a.status) << a.agoMs << ' ' << reply.body.toStdString();
        // A refused answer has no points of its own to compare.
        if (a.status != 200)
            continue;
        EXPECT_EQ(rows(QStringLiteral("game_answers?select=points_earned&") + session(), m_host)[0]
                      .toObject()
                      .value(QStringLiteral("points_earned"))
                      .toInt(),
                  a.points)
            << a.agoMs;
    }
    // The late answer left the last one standing.
    ASSERT_EQ(phase("result").status, 204);
    // The 50 points of the answer at 31000 ms, the last one accepted.
    EXPECT_EQ(total(bobId), 50);
}

TEST_F(QuizTablesTest, JoinsAreLimitedAndOldSessionsExpire)
{
    createSession();
    const QString first = m_code;
    // Ten unknown codes, each tried twice: 20 failed joins are still answered with not_found.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(join(m_outsider, QStringLiteral("Cy"), QStringLiteral("AAAAA%1").arg(i % 10)),
                  (QJsonObject{{"error", "not_found"}}));
    // The 21st try is refused although its code is right, while Bob, who has not tried yet, gets
    // in below.
    EXPECT_EQ(join(m_outsider, QStringLiteral("Cy")), (QJsonObject{{"error", "rate_limited"}}));
    EXPECT_TRUE(join(m_player, QStringLiteral("Bob")).contains(QStringLiteral("player")));

    // An ended game lasts an hour, an idle one six.
    createSession();
    const QString second = m_code;
    createSession();
    const QString third = m_code;
    auto admin = database();
    // Idle for 7 hours and not ended, so past the limit of six.
    admin->exec(QStringLiteral("update public.game_sessions set last_activity_at = now() - "
                               "interval '7 hours' where id = $1"),
                {first});
    // Ended 61 minutes ago, so just past the hour.
    admin->exec(QStringLiteral("update public.game_sessions set status = 'ended', "
                               "last_activity_at = now() - interval '61 minutes' where id = $1"),
                {second});
    // Idle for 2 hours: more than an ended game would get, but this one has not ended and must
    // stay.
    admin->exec(QStringLiteral("update public.game_sessions set last_activity_at = now() - "
                               "interval '2 hours' where id = $1"),
                {third});
    // The check comes after one more session is made, and m_code then names that fourth one.
    createSession();
    QStringList left;
    const SqlResult ids = admin->exec(QStringLiteral("select id from public.game_sessions"));
    for (int i = 0; i < ids.rowCount(); ++i)
        left << ids.text(i, u"id");
    EXPECT_FALSE(left.contains(first));
    EXPECT_FALSE(left.contains(second));
    EXPECT_TRUE(left.contains(third));
    EXPECT_TRUE(left.contains(m_code));
}

TEST_F(QuizTablesTest, DeletingAnAccountRemovesWhatHeHeldInGames)
{
    // The host plays here, which lets him submit an answer and leaves rows of his own to be
    // removed.
    createSession(30, "automatic", true);
    joinedId(m_player, QStringLiteral("Bob"));
    start(twoQuestions());
    ASSERT_EQ(submit(m_player, 0, QStringLiteral("B")).status, 200);
    ASSERT_EQ(submit(m_host, 0, QStringLiteral("A")).status, 200);

    // Bob's player row and answer go with his account; the session and the host's rows stay, hence
    // one of each.
    database()->exec(QStringLiteral("delete from auth.users where id = $1"), {m_player.id});
    EXPECT_EQ(count("game_players"), 1);
    EXPECT_EQ(count("game_answers"), 1);
    EXPECT_EQ(count("game_sessions"), 1);
    // Without its host the session goes too, and the remaining rows with it.
    database()->exec(QStringLiteral("delete from auth.users where id = $1"), {m_host.id});
    for (const char* table : {"game_sessions", "game_players", "game_answers"})
        EXPECT_EQ(count(table), 0) << table;
}

} // namespace
} // namespace tavora::backend::test
