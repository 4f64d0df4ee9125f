/*
 * Checks the row readers with complete, sparse and broken JSON, and then the small helpers that
 * tidy codes, names, questions and links. The row tests pin down which gaps are filled with
 * defaults and which make a row throw. The helper tests mostly work through tables or pairs of
 * input and expected text.
 */
#include "quiz_records.h"

#include <gtest/gtest.h>

#include "quiz_pages.h"
#include "tests/support/test_support.h"

namespace tavora::quiz {
namespace {

TEST(QuizRecordsTest, RowsReadWithTheirDefaults)
{
    // Neither "dancing" nor the upper-case "MANUAL" is a known value, so both fall back instead of
    // throwing; the absent columns show the plain defaults.
    const GameSession bare = GameSession::fromMap(
        parseJson(R"({"id":"ABC234","host_id":"h","deck_id":"","status":"dancing",)"
                  R"("correction_mode":"MANUAL","created_at":"2026-03-01T10:00:00Z"})"));
    EXPECT_EQ(bare.status, GameStatus::lobby);
    EXPECT_EQ(bare.currentQuestionIndex, -1);
    EXPECT_EQ(bare.timerSeconds, 45);
    EXPECT_FALSE(bare.hostPlays);
    EXPECT_EQ(bare.correctionMode, CorrectionMode::automatic);
    EXPECT_FALSE(bare.questionStartedAt);

    const GameSession a = GameSession::fromMap(
        parseJson(R"({"id":"X","host_id":"h","deck_id":"d","status":"result",)"
                  R"("question_started_at":"2026-03-01T10:00:00Z","created_at":"2026-03-01T10:00:00Z"})"));
    // 12:00 at +02:00 is 10:00 UTC, so both sessions must hold the same instant.
    const GameSession b = GameSession::fromMap(
        parseJson(R"({"id":"X","host_id":"h","deck_id":"d","status":"result",)"
                  R"("question_started_at":"2026-03-01T12:00:00+02:00","created_at":"2026-03-01T10:00:00Z"})"));
    EXPECT_EQ(a.status, GameStatus::result);
    EXPECT_EQ(a.questionStartedAt->microsecondsSinceEpoch(),
              b.questionStartedAt->microsecondsSinceEpoch());

    const GameQuestion empty = GameQuestion::fromMap(parseJson(
        R"({"session_id":"X","question_index":0,"question_text":"Q","answer_text":null,"options":[]})"));
    EXPECT_FALSE(empty.isMcq());
    // An empty list differs from no list: the options are set, yet the question is not multiple
    // choice.
    EXPECT_TRUE(empty.options);
    EXPECT_FALSE(empty.answerText);
    const GameAnswer hidden = GameAnswer::fromMap(parseJson(
        R"({"id":"a","session_id":"X","player_id":"p","question_index":0,"answer_text":"",)"
        R"("points_earned":null,"is_correct":null})"));
    EXPECT_EQ(hidden.pointsEarned, 0);
    EXPECT_FALSE(hidden.isCorrect);

    // Each row has a single fault: a number as id, a time that does not parse, and a timer given
    // as text. The faults raise different exception types, so any throw is accepted.
    for (const char* broken :
         {R"({"id":1,"host_id":"h","deck_id":"","created_at":"2026-03-01T10:00:00Z"})",
          R"({"id":"X","host_id":"h","deck_id":"","created_at":"yesterday"})",
          R"({"id":"X","host_id":"h","deck_id":"","timer_seconds":"45","created_at":"2026-03-01T10:00:00Z"})"}) {
        EXPECT_ANY_THROW(GameSession::fromMap(parseJson(broken))) << broken;
    }
    EXPECT_ANY_THROW(GameQuestion::fromMap(parseJson(
        R"({"session_id":"X","question_index":0,"question_text":"Q","options":["a",2]})")));
}

TEST(QuizRecordsTest, CodesNamesQuestionsAndLinks)
{
    // Letters become upper case, the hyphen, space and accented letter drop out, and what remains
    // is cut to six characters.
    const struct {
        const char* typed;
        const char* code;
    } codes[] = {{"ab12cd", "AB12CD"}, {"ab-1 2é", "AB12"}, {"abcdefgh", "ABCDEF"}, {"", ""}};
    for (const auto& c : codes)
        EXPECT_EQ(normaliseCode(QString::fromUtf8(c.typed)), QString::fromLatin1(c.code)) << c.typed;

    EXPECT_EQ(defaultDisplayName(parseJson(R"({"full_name":" Ada L "})"), "a@x.org"), "Ada L");
    // Without a full name, the part of the address before the @ serves; without either, the name
    // is empty.
    EXPECT_EQ(defaultDisplayName(Json::object(), QStringLiteral("ada.l@x.org")), "ada.l");
    EXPECT_EQ(defaultDisplayName(Json::object(), QString()), QString());

    FlashCard plain;
    plain.question = QStringLiteral("Capital?");
    plain.answer = QStringLiteral("Paris");
    FlashCard choice;
    choice.question = QStringLiteral("Pick");
    choice.answer = QStringLiteral("b");
    choice.options = {QStringLiteral("a"), QStringLiteral("c")};
    const QList<QuestionDraft> asked = questionsOf({plain, choice}, false);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_FALSE(asked[0].options);
    ASSERT_TRUE(asked[1].options);
    // With no shuffle given, the right answer stands first, followed by the card's other options.
    EXPECT_EQ(asked[1].options->first(), QStringLiteral("b"));
    const QList<QuestionDraft> shuffled =
        questionsOf({choice}, false, [](QStringList& list) { std::reverse(list.begin(), list.end()); });
    // The options start as b, a, c; reversing stands in for a random shuffle and gives c, a, b.
    EXPECT_EQ(*shuffled[0].options, (QStringList{"c", "a", "b"}));
    const QList<QuestionDraft> reversed = questionsOf({choice}, true);
    EXPECT_EQ(reversed[0].questionText, QStringLiteral("b"));
    EXPECT_EQ(reversed[0].answerText, QStringLiteral("Pick"));
    // Swapping question and answer drops the options, because they were choices for the old
    // answer.
    EXPECT_FALSE(reversed[0].options);

    // The slash at the end of the base address must not be doubled in the link.
    EXPECT_EQ(joinLink(QUrl(QStringLiteral("https://tavora.test/")), QStringLiteral("ABC234")),
              QStringLiteral("https://tavora.test/join/ABC234"));
}

} // namespace
} // namespace tavora::quiz
