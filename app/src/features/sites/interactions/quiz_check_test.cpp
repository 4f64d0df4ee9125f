#include "quiz_check.h"

#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

using studysite::StudySiteWidgetOption;

QList<StudySiteWidgetOption> quizOptions(std::initializer_list<std::pair<const char*, bool>> list)
{
    QList<StudySiteWidgetOption> out;
    for (const auto& [label, correct] : list)
        out.append(StudySiteWidgetOption{QString::fromUtf8(label), correct});
    return out;
}

constexpr char kRight[] = "Correct — nice work.";
constexpr char kWrong[] = "Not quite. Try the next one after reviewing the explanation.";

TEST(QuizCheck, FirstTapIsJudgedByItsOwnMark)
{
    const struct {
        const char* name;
        QList<StudySiteWidgetOption> options;
        std::vector<int> taps;
        std::optional<int> selected;
        const char* feedback;
        QuizCheck::Look look;
    } cases[] = {
        {"right option",
         quizOptions({{"A", false}, {"B", true}}),
         {1},
         1,
         kRight,
         QuizCheck::Look::right},
        {"wrong option",
         quizOptions({{"A", false}, {"B", true}}),
         {0},
         0,
         kWrong,
         QuizCheck::Look::wrong},
        {"either of two correct",
         quizOptions({{"A", true}, {"B", true}}),
         {0},
         0,
         kRight,
         QuizCheck::Look::right},
        {"the other of two correct",
         quizOptions({{"A", true}, {"B", true}}),
         {1},
         1,
         kRight,
         QuizCheck::Look::right},
        {"no option marked",
         quizOptions({{"A", false}, {"B", false}}),
         {0},
         0,
         kWrong,
         QuizCheck::Look::wrong},
        {"no retry after a wrong answer",
         quizOptions({{"A", false}, {"B", true}}),
         {0, 1},
         0,
         kWrong,
         QuizCheck::Look::wrong},
        {"no change after a right answer",
         quizOptions({{"A", false}, {"B", true}}),
         {1, 0},
         1,
         kRight,
         QuizCheck::Look::right},
        {"taps beside the options",
         quizOptions({{"A", true}}),
         {-1, 1, 7},
         std::nullopt,
         "",
         QuizCheck::Look::unanswered},
        {"no options: never any feedback", {}, {0}, std::nullopt, "", QuizCheck::Look::unanswered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuizCheck quiz(c.options);
        for (const int tap : c.taps)
            quiz.choose(tap);
        EXPECT_EQ(quiz.selectedOption(), c.selected);
        EXPECT_EQ(quiz.feedback(), QString::fromUtf8(c.feedback));
        for (int i = 0; i < c.options.size(); ++i)
            EXPECT_EQ(quiz.lookOf(i), c.selected == i ? c.look : QuizCheck::Look::unanswered)
                << i; // the right option is never revealed after a wrong answer
    }
}

TEST(QuizCheck, RebuiltOptionsNeverInheritAnotherAnswer)
{
    const auto base = quizOptions({{"A", false}, {"B", true}, {"C", false}});
    const struct {
        const char* name;
        QList<StudySiteWidgetOption> after;
        bool kept;
    } cases[] = {
        {"same options", base, true},
        {"an option added at the end",
         quizOptions({{"A", false}, {"B", true}, {"C", false}, {"D", true}}), true},
        {"answered option removed", quizOptions({{"A", false}}), false},
        {"another option at the same place", quizOptions({{"A", false}, {"X", true}}), false},
        {"answered option's mark changed", quizOptions({{"A", false}, {"B", false}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuizCheck quiz(base);
        ASSERT_TRUE(quiz.choose(1));
        quiz.setOptions(c.after);
        EXPECT_EQ(quiz.isAnswered(), c.kept);
        if (!c.kept) {
            EXPECT_TRUE(quiz.feedback().isEmpty());
        }
    }
}

TEST(QuizCheck, DeckChoiceMatchesTheTrimmedAnswerAsWritten)
{
    const struct {
        const char* choice;
        const char* answer;
        bool right;
    } cases[] = {
        {"Paris", "Paris", true},  {"Paris", "  Paris\t", true},
        {"paris", "Paris", false}, {"Par is", "Paris", false},
        {"", "   ", true},         {"Rome", "Paris", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isRightChoice(QString::fromUtf8(c.choice), QString::fromUtf8(c.answer)), c.right)
            << c.choice << " / " << c.answer;
}

} // namespace
} // namespace tavora::sites
