/*
 * Checks that the shared card turns its inputs into the right visible widgets under different
 * backdrops, and that the table widget collects typed cells. The card tests fill an Inputs value,
 * pass it to setInputs with a backdrop id and read the result back through labels, pills and the
 * "verdict" property. Most of them then change the same Inputs and pass it again, so rebuilding is
 * covered too. No widget is shown on screen.
 */
#include "shared_learning_card.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "table_study_widget.h"

namespace tavora::learn {
namespace {

// Uses isVisibleTo instead of isVisible, because the tests never show the card and isVisible would
// then be false for every label.
QStringList texts(const QWidget& root)
{
    QStringList out;
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisibleTo(&root))
            out.append(label->text());
    return out;
}

// The answer has a space on each side while the choice "Paris" has none, so the two match only if
// the card trims before comparing.
SharedLearningCard::Inputs choiceInputs()
{
    SharedLearningCard::Inputs in;
    in.question = QStringLiteral("Capital of France?");
    in.answer = QStringLiteral(" Paris ");
    in.choices = {QStringLiteral("Rome"), QStringLiteral("Paris"), QStringLiteral("Madrid")};
    return in;
}

TEST(SharedLearningCard, ChoicesPickAndJudgeByTrimmedText)
{
    SharedLearningCard card;
    card.resize(700, 600);
    QString picked;
    auto in = choiceInputs();
    in.onChoiceSelected = [&picked](const QString& choice) { picked = choice; };
    card.setInputs(in, QStringLiteral("aurora_mirel"));
    ASSERT_EQ(card.choicePills().size(), 3);
    // The pills follow the order of choices, so index 1 is "Paris". The cast relies on the card
    // building its pills as QPushButton.
    QTest::mouseClick(static_cast<QPushButton*>(card.choicePills()[1]), Qt::LeftButton);
    EXPECT_EQ(picked, "Paris");
    EXPECT_FALSE(card.choicePills()[1]->property("verdict").isValid()); // no verdict yet

    in.isFlipped = true;
    in.selectedChoice = QStringLiteral("Paris");
    card.setInputs(in, QStringLiteral("aurora_mirel"));
    EXPECT_TRUE(texts(card).contains("Correct Answer"));
    EXPECT_TRUE(texts(card).contains("Your Answer"));
    EXPECT_EQ(card.choicePills()[1]->property("verdict"), QVariant(true));
    // A wrong pick: the pill at index 0 has to carry false, which differs from the invalid
    // property of a card not yet judged.
    in.selectedChoice = QStringLiteral("Rome");
    card.setInputs(in, QStringLiteral("aurora_mirel"));
    EXPECT_EQ(card.choicePills()[0]->property("verdict"), QVariant(false));

    // The minimal look lists the choices on the answer side and marks the right one.
    card.setInputs(in, QStringLiteral("mirel_minimal"));
    EXPECT_TRUE(card.choicePills().isEmpty());
    EXPECT_TRUE(texts(card).contains(QStringLiteral("✓  Paris")));
}

TEST(SharedLearningCard, ATableCardShowsItsInputAndNeverTheRackOrAnswerText)
{
    SharedLearningCard card;
    card.resize(700, 600);
    auto in = choiceInputs();
    // An empty table is enough, since only the presence of the optional makes this a table card.
    // The choices stay set to prove that the table wins over them.
    in.table = FlashTable{};
    auto* input = new QLabel(QStringLiteral("table input"));
    auto* correct = new QLabel(QStringLiteral("correct grid"));
    in.answerInput = input;
    in.correctTable = correct;
    card.setInputs(in, QStringLiteral("aurora_mirel"));
    EXPECT_TRUE(card.choicePills().isEmpty());
    EXPECT_TRUE(input->isVisibleTo(&card));

    in.isFlipped = true;
    card.setInputs(in, QStringLiteral("mirel_pure"));
    EXPECT_FALSE(input->isVisibleTo(&card)); // parked, still the host's
    EXPECT_TRUE(texts(card).contains("Correct"));
    EXPECT_FALSE(texts(card).contains(" Paris "));
    EXPECT_EQ(card.look(), CardLook::scroll);
    // Inputs holds the view in a QPointer, which turns null here, so the next setInputs gets no
    // input instead of a dangling pointer.
    delete input;
    card.setInputs(in, QStringLiteral("mirel_pure")); // a deleted view is simply gone
}

TEST(SharedLearningCard, ComparisonWithoutAttemptSaysSo)
{
    SharedLearningCard card;
    card.resize(600, 600);
    SharedLearningCard::Inputs in;
    in.question = QStringLiteral("Q");
    in.answer = QStringLiteral("A");
    in.isFlipped = true;
    in.showComparison = true;
    card.setInputs(in, QString());
    EXPECT_TRUE(texts(card).contains("No answer provided"));
    const QStringList all = texts(card);
    EXPECT_LT(all.indexOf("Your Answer"), all.indexOf("Correct Answer")); // stacked at 600
}

TEST(TableStudyWidget, EmptyCellsTakeAnswersAndANewCardStartsEmpty)
{
    FlashTable table;
    table.rows = 2;
    table.cols = 2;
    // Two of the four cells are stored, which leaves "1,0" and "1,1" as the two fields expected
    // below.
    table.cells.insert(QStringLiteral("0,0"), QStringLiteral("Country"));
    table.cells.insert(QStringLiteral("0,1"), QStringLiteral("  "));
    TableStudyWidget widget;
    TableStudyWidget::Answers seen;
    widget.setOnChanged([&seen](TableStudyWidget::Answers a) { seen = std::move(a); });
    widget.setCard(QStringLiteral("a"), table, {});
    EXPECT_EQ(widget.fieldCount(), 2); // a cell of spaces counts as filled
    QTest::keyClicks(widget.field(QStringLiteral("1,0")), QStringLiteral("Peru"));
    EXPECT_EQ(seen.value(QStringLiteral("1,0")), "Peru");
    // clear() changes the text from code. The letter and the Backspace after it are real key edits
    // that end in empty text, after which the entry has to be gone and not kept as an empty
    // string.
    widget.field(QStringLiteral("1,0"))->clear();
    QTest::keyClick(widget.field(QStringLiteral("1,0")), Qt::Key_A);
    QTest::keyClick(widget.field(QStringLiteral("1,0")), Qt::Key_Backspace);
    EXPECT_FALSE(seen.contains(QStringLiteral("1,0")));

    QTest::keyClicks(widget.field(QStringLiteral("1,1")), QStringLiteral("Lima"));
    // The table is the same and only the id differs, so the id alone has to make the widget drop
    // "Lima".
    widget.setCard(QStringLiteral("b"), table, {});
    EXPECT_EQ(widget.field(QStringLiteral("1,1"))->text(), "");

    FlashTable empty;
    widget.setCard(QStringLiteral("c"), empty, {});
    EXPECT_EQ(widget.fieldCount(), 0);
}

} // namespace
} // namespace tavora::learn
