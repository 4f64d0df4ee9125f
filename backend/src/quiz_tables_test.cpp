#include "rest_test_fixture.h"

namespace tavora::backend::test {
namespace {

constexpr auto kCode = "QZ7K2M";

// A host (Ada) with a session in its lobby, a player (Bob) who joins it, and Cy, who never does.
class QuizTablesTest : public RestTest {
protected:
    void SetUp() override
    {
        RestTest::SetUp();
        m_host = user(QStringLiteral("ada@example.org"));
        m_player = user(QStringLiteral("bob@example.org"));
        m_outsider = user(QStringLiteral("cy@example.org"));
    }

    QString session(const char* query = "") const
    {
        return QStringLiteral("session_id=eq.%1%2").arg(QLatin1String(kCode), QLatin1String(query));
    }

    QJsonObject insertOne(const RestUser& caller, const QString& table, const QByteArray& body)
    {
        const Reply reply = rest("POST", table, caller, body, {m_representation, m_object});
        EXPECT_EQ(reply.status, 201) << table.toStdString() << ' ' << reply.body.toStdString();
        return reply.json;
    }

    // The host's creation: the session row, then his own player row.
    QJsonObject createSession()
    {
        const QJsonObject created = insertOne(
            m_host, QStringLiteral("game_sessions"),
            QStringLiteral(R"({"id":"%1","host_id":"%2","deck_id":"d1","status":"lobby",)"
                           R"("current_question_index":-1,"timer_seconds":30,"host_plays":true,)"
                           R"("correction_mode":"manual"})")
                .arg(QLatin1String(kCode), m_host.id)
                .toUtf8());
        m_hostPlayer = insertOne(m_host, QStringLiteral("game_players"),
                                 QStringLiteral(R"({"session_id":"%1","user_id":"%2",)"
                                                R"("display_name":"Host","is_host":true})")
                                     .arg(QLatin1String(kCode), m_host.id)
                                     .toUtf8())
                           .value(QStringLiteral("id"))
                           .toString();
        return created;
    }

    // The player's join: look the code up, look for his row under that name, else insert it.
    QJsonObject join(const RestUser& caller, const QString& name)
    {
        const QJsonArray found = rows(
            QStringLiteral("game_sessions?id=eq.%1&limit=1").arg(QLatin1String(kCode)), caller);
        EXPECT_EQ(found.size(), 1);
        const QJsonArray mine =
            rows(QStringLiteral("game_players?") + session() + QStringLiteral("&display_name=eq.") +
                     name + QStringLiteral("&is_host=eq.false&limit=1"),
                 caller);
        if (!mine.isEmpty()) {
            return mine[0].toObject();
        }
        return insertOne(caller, QStringLiteral("game_players"),
                         QStringLiteral(R"({"session_id":"%1","user_id":"%2","display_name":"%3",)"
                                        R"("is_host":false})")
                             .arg(QLatin1String(kCode), caller.id, name)
                             .toUtf8());
    }

    QJsonObject answer(const RestUser& caller, const QString& playerId, int question,
                       const QString& text, int points, bool correct)
    {
        return insertOne(
            caller, QStringLiteral("game_answers"),
            QJsonDocument(QJsonObject{{QStringLiteral("session_id"), QLatin1String(kCode)},
                                      {QStringLiteral("player_id"), playerId},
                                      {QStringLiteral("question_index"), question},
                                      {QStringLiteral("answer_text"), text},
                                      {QStringLiteral("answered_at"),
                                       QStringLiteral("2026-03-01T10:00:05.000Z")},
                                      {QStringLiteral("points_earned"), points},
                                      {QStringLiteral("is_correct"), correct}})
                .toJson(QJsonDocument::Compact));
    }

    int count(const char* table)
    {
        return int(
            database()
                ->exec(
                    QStringLiteral("select count(*) as n from public.%1").arg(QLatin1String(table)))
                .integer(0, u"n"));
    }

    RestUser m_host;
    RestUser m_player;
    RestUser m_outsider;
    QString m_hostPlayer;
};

TEST_F(QuizTablesTest, AGameRunsFromLobbyToDeletion)
{
    const QJsonObject created = createSession();
    EXPECT_EQ(created.value(QStringLiteral("host_id")).toString(), m_host.id);
    EXPECT_TRUE(timeOf(created.value(QStringLiteral("created_at"))).isValid());
    EXPECT_TRUE(created.value(QStringLiteral("question_started_at")).isNull());
    ASSERT_FALSE(m_hostPlayer.isEmpty());
    // A taken code fails, so that the host tries another.
    EXPECT_EQ(rest("POST", QStringLiteral("game_sessions"), m_host,
                   QStringLiteral(R"({"id":"%1","host_id":"%2"})")
                       .arg(QLatin1String(kCode), m_host.id)
                       .toUtf8())
                  .status,
              409);
    EXPECT_EQ(rest("PATCH", QStringLiteral("game_players?") + session("&is_host=eq.true"), m_host,
                   R"({"display_name":"Ada"})")
                  .status,
              204);

    const QJsonObject bob = join(m_player, QStringLiteral("Bob"));
    const QString bobId = bob.value(QStringLiteral("id")).toString();
    EXPECT_FALSE(bobId.isEmpty());
    EXPECT_EQ(bob.value(QStringLiteral("total_points")).toInt(-1), 0);
    EXPECT_TRUE(timeOf(bob.value(QStringLiteral("joined_at"))).isValid());
    EXPECT_EQ(join(m_player, QStringLiteral("Bob")).value(QStringLiteral("id")).toString(), bobId);
    const QJsonArray players = rows(
        QStringLiteral("game_players?") + session("&order=joined_at.desc.nullslast"), m_player);
    ASSERT_EQ(players.size(), 2);
    EXPECT_EQ(players[1].toObject().value(QStringLiteral("display_name")).toString(),
              QStringLiteral("Ada"));

    // Another user under the same name gets a row of his own, not Bob's.
    const RestUser namesake = user(QStringLiteral("dan@example.org"));
    const QString namesakeId =
        join(namesake, QStringLiteral("Bob")).value(QStringLiteral("id")).toString();
    EXPECT_FALSE(namesakeId.isEmpty());
    EXPECT_NE(namesakeId, bobId);

    // The host starts: every question in one request, then question 0.
    Reply reply =
        rest("POST", QStringLiteral("game_questions"), m_host,
             QStringLiteral(R"([{"session_id":"%1","question_index":0,"question_text":"Capital?",)"
                            R"("answer_text":"Paris","options":null},)"
                            R"({"session_id":"%1","question_index":1,"question_text":"Pick",)"
                            R"("answer_text":"b","options":["a","b"]}])")
                 .arg(QLatin1String(kCode))
                 .toUtf8());
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    reply =
        rest("PATCH", QStringLiteral("game_sessions?id=eq.%1").arg(QLatin1String(kCode)), m_host,
             R"({"status":"question","current_question_index":0,)"
             R"("question_started_at":"2026-03-01T10:00:00.000Z"})");
    ASSERT_EQ(reply.status, 204) << reply.body.toStdString();
    const QJsonObject started =
        rows(QStringLiteral("game_sessions?id=eq.%1&limit=1").arg(QLatin1String(kCode)),
             m_player)[0]
            .toObject();
    EXPECT_EQ(started.value(QStringLiteral("status")).toString(), QStringLiteral("question"));
    EXPECT_EQ(timeOf(started.value(QStringLiteral("question_started_at"))),
              QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    const QJsonArray question =
        rows(QStringLiteral("game_questions?") + session("&question_index=eq.1&limit=1"), m_player);
    ASSERT_EQ(question.size(), 1);
    EXPECT_EQ(question[0].toObject().value(QStringLiteral("options")).toArray(),
              (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(
        rows(QStringLiteral("game_questions?select=question_index&") + session(), m_player).size(),
        2);

    // Bob answers and keeps his total; the host, who plays too, answers as well.
    const QString bobAnswer = answer(m_player, bobId, 0, QStringLiteral(" paris "), 90, true)
                                  .value(QStringLiteral("id"))
                                  .toString();
    ASSERT_FALSE(bobAnswer.isEmpty());
    EXPECT_EQ(rest("PATCH", QStringLiteral("game_players?id=eq.") + bobId, m_player,
                   R"({"total_points":90})")
                  .status,
              204);
    answer(m_host, m_hostPlayer, 0, QString(), 0, false);
    const QJsonArray answers =
        rows(QStringLiteral("game_answers?") +
                 session("&question_index=eq.0&order=answered_at.desc.nullslast"),
             m_host);
    EXPECT_EQ(answers.size(), 2);

    // The host grades Bob's answer and his total; Bob grades his own in the manual mode.
    reply = rest("PATCH", QStringLiteral("game_answers?id=eq.") + bobAnswer, m_host,
                 R"({"is_correct":false,"points_earned":0})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    reply = rest("PATCH", QStringLiteral("game_players?id=eq.") + bobId, m_host,
                 R"({"total_points":0})");
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    reply = rest("PATCH", QStringLiteral("game_answers?id=eq.") + bobAnswer, m_player,
                 R"({"is_correct":true,"points_earned":50})", {m_representation});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(written(reply)[0].toObject().value(QStringLiteral("points_earned")).toInt(), 50);

    // The host moves the game on and changes its settings.
    const char* moves[] = {R"({"status":"result"})",
                           R"({"status":"leaderboard"})",
                           R"({"correction_mode":"automatic"})",
                           R"({"timer_seconds":20})",
                           R"({"host_plays":false})",
                           R"({"status":"ended"})"};
    for (const char* move : moves) {
        reply = rest("PATCH", QStringLiteral("game_sessions?id=eq.%1").arg(QLatin1String(kCode)),
                     m_host, move);
        EXPECT_EQ(reply.status, 204) << move << ' ' << reply.body.toStdString();
    }
    // A latecomer sees that the game has ended, and cannot join it.
    const QJsonArray ended = rows(
        QStringLiteral("game_sessions?id=eq.%1&limit=1").arg(QLatin1String(kCode)), m_outsider);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended[0].toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("ended"));
    reply = rest("POST", QStringLiteral("game_players"), m_outsider,
                 QStringLiteral(R"({"session_id":"%1","user_id":"%2","display_name":"Cy"})")
                     .arg(QLatin1String(kCode), m_outsider.id)
                     .toUtf8());
    EXPECT_EQ(reply.status, 403) << reply.body.toStdString();

    reply =
        rest("DELETE", QStringLiteral("game_sessions?id=eq.%1").arg(QLatin1String(kCode)), m_host);
    EXPECT_EQ(reply.status, 204) << reply.body.toStdString();
    for (const char* table : {"game_sessions", "game_players", "game_questions", "game_answers"}) {
        EXPECT_EQ(count(table), 0) << table;
    }
}

// What a player or an outsider must not do, each refused without changing a thing.
TEST_F(QuizTablesTest, NobodyActsForAnotherOrReadsAGameHeHasNotJoined)
{
    createSession();
    const QString bobId =
        join(m_player, QStringLiteral("Bob")).value(QStringLiteral("id")).toString();
    ASSERT_EQ(rest("POST", QStringLiteral("game_questions"), m_host,
                   QStringLiteral(R"({"session_id":"%1","question_index":0,"question_text":"Q",)"
                                  R"("answer_text":"A"})")
                       .arg(QLatin1String(kCode))
                       .toUtf8())
                  .status,
              201);
    const QString hostAnswer = answer(m_host, m_hostPlayer, 0, QStringLiteral("A"), 100, true)
                                   .value(QStringLiteral("id"))
                                   .toString();
    const QString bobAnswer = answer(m_player, bobId, 0, QStringLiteral("B"), 0, false)
                                  .value(QStringLiteral("id"))
                                  .toString();
    const QString sessionRow = QStringLiteral("game_sessions?id=eq.%1").arg(QLatin1String(kCode));

    const auto body = [&](const char* json, const QString& a = {}, const QString& b = {}) {
        QString text =
            QString::fromUtf8(json).replace(QStringLiteral("$CODE"), QLatin1String(kCode));
        return text.replace(QStringLiteral("$A"), a).replace(QStringLiteral("$B"), b).toUtf8();
    };
    struct Refused {
        const char* what;
        const RestUser& caller;
        QByteArray method;
        QString path;
        QByteArray body;
        int status; // 200: accepted but touches no row
    };
    const Refused refused[] = {
        {"grade another's answer", m_player, "PATCH",
         QStringLiteral("game_answers?id=eq.") + hostAnswer,
         R"({"is_correct":false,"points_earned":0})", 200},
        {"change another's total", m_player, "PATCH",
         QStringLiteral("game_players?id=eq.") + m_hostPlayer, R"({"total_points":0})", 200},
        {"answer as another", m_player, "POST", QStringLiteral("game_answers"),
         body(R"({"session_id":"$CODE","player_id":"$A","question_index":0,"answer_text":"x"})",
              m_hostPlayer),
         403},
        {"join as another", m_player, "POST", QStringLiteral("game_players"),
         body(R"({"session_id":"$CODE","user_id":"$A","display_name":"Ada2"})", m_host.id), 403},
        {"join as host", m_player, "POST", QStringLiteral("game_players"),
         body(R"({"session_id":"$CODE","user_id":"$A","display_name":"B2","is_host":true})",
              m_player.id),
         403},
        {"join with points", m_player, "POST", QStringLiteral("game_players"),
         body(R"({"session_id":"$CODE","user_id":"$A","display_name":"B3","total_points":500})",
              m_player.id),
         403},
        {"make himself host", m_player, "PATCH", QStringLiteral("game_players?id=eq.") + bobId,
         R"({"is_host":true})", 403},
        {"move his answer", m_player, "PATCH", QStringLiteral("game_answers?id=eq.") + bobAnswer,
         body(R"({"player_id":"$A"})", m_hostPlayer), 403},
        {"move the game", m_player, "PATCH", sessionRow, R"({"status":"ended"})", 200},
        {"delete the game", m_player, "DELETE", sessionRow, {}, 200},
        {"add a question", m_player, "POST", QStringLiteral("game_questions"),
         body(R"({"session_id":"$CODE","question_index":5,"question_text":"Q","answer_text":"A"})"),
         403},
        {"host in another's name", m_player, "POST", QStringLiteral("game_sessions"),
         body(R"({"id":"ZZZ999","host_id":"$A"})", m_host.id), 403},
        {"take over the code", m_host, "PATCH", sessionRow, R"({"id":"NEW111"})", 403},
        {"answer for a player", m_outsider, "POST", QStringLiteral("game_answers"),
         body(R"({"session_id":"$CODE","player_id":"$A","question_index":0,"answer_text":"x"})",
              bobId),
         403},
        {"grade from outside", m_outsider, "PATCH", QStringLiteral("game_answers?") + session(),
         R"({"is_correct":true,"points_earned":100})", 200},
    };
    for (const Refused& r : refused) {
        const Reply reply = rest(r.method, r.path, r.caller, r.body, {m_representation});
        EXPECT_EQ(reply.status, r.status) << r.what << ' ' << reply.body.toStdString();
        if (r.status == 200) {
            EXPECT_TRUE(written(reply).isEmpty()) << r.what << ' ' << reply.body.toStdString();
        }
    }

    // Cy may look the code up, but sees nothing inside the game.
    EXPECT_EQ(rows(sessionRow, m_outsider).size(), 1);
    for (const char* table : {"game_players", "game_questions", "game_answers"}) {
        EXPECT_TRUE(
            rows(QLatin1String(table) + QStringLiteral("?") + session(), m_outsider).isEmpty())
            << table;
    }
    EXPECT_EQ(rest("GET", QStringLiteral("game_sessions"), RestUser{}).status, 403);

    // Everything is as the host and Bob left it.
    const QJsonArray answers = rows(
        QStringLiteral(
            "game_answers?select=id,points_earned,is_correct,player_id&order=points_earned.desc&") +
            session(),
        m_player);
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(answers[0].toObject().value(QStringLiteral("id")).toString(), hostAnswer);
    EXPECT_EQ(answers[0].toObject().value(QStringLiteral("points_earned")).toInt(), 100);
    EXPECT_EQ(answers[1].toObject().value(QStringLiteral("player_id")).toString(), bobId);
    EXPECT_EQ(rows(QStringLiteral("game_players?") + session(), m_host).size(), 2);
    EXPECT_EQ(rows(sessionRow, m_host)[0].toObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("lobby"));
}

TEST_F(QuizTablesTest, DeletingAnAccountRemovesWhatHeHeldInGames)
{
    createSession();
    const QString bobId =
        join(m_player, QStringLiteral("Bob")).value(QStringLiteral("id")).toString();
    answer(m_player, bobId, 0, QStringLiteral("B"), 0, false);
    answer(m_host, m_hostPlayer, 0, QStringLiteral("A"), 0, false);

    database()->exec(QStringLiteral("delete from auth.users where id = $1"), {m_player.id});
    EXPECT_EQ(count("game_players"), 1);
    EXPECT_EQ(count("game_answers"), 1);
    EXPECT_EQ(count("game_sessions"), 1);
    database()->exec(QStringLiteral("delete from auth.users where id = $1"), {m_host.id});
    for (const char* table : {"game_sessions", "game_players", "game_answers"}) {
        EXPECT_EQ(count(table), 0) << table;
    }
}

} // namespace
} // namespace tavora::backend::test
