/*
 * Drives a SoloTestPage through its named buttons, keys and labels, the way a learner would. Time
 * comes from the fixture's clock, so the title's ticks, the fade of a burst and the delay before
 * closing pass only when a test advances it. The fixture opens the page with callbacks that count
 * close and leave requests, and the tests compare those counters with the labels and the page's
 * SoloTest. Widgets are looked up by name after each press, because a press can replace the ones
 * on screen.
 */
#include "solo_test_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "completion_overlay.h"
#include "score_sparkles.h"
#include "src/providers/home_state.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"

using namespace std::chrono_literals;

namespace tavora::learn {
namespace {

// The page's callbacks write to these members and its look comes from home. Each test holds its
// page in a local variable, so the page is destroyed before the fixture it points into.
class SoloTestPageTest : public test::FlashRepositoryTest {
protected:
    // The base fixture is set up first because home is built from its engine.
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        home = test::makeHomeState(engine->context);
    }

    // Ids and texts carry the card's position, counted from 0, so the third card reads Q2 and A2.
    // Options and tables stay unset for the tests that need them.
    static QList<FlashCard> cards(int n)
    {
        QList<FlashCard> out;
        for (int i = 0; i < n; ++i) {
            FlashCard c;
            c.id = QString::number(i);
            c.question = QStringLiteral("Q%1").arg(i);
            c.answer = QStringLiteral("A%1").arg(i);
            out.append(c);
        }
        return out;
    }

    std::unique_ptr<SoloTestPage> open(QList<FlashCard> list)
    {
        SoloTestPage::Options options;
        options.cards = std::move(list);
        options.onClose = [this] { ++closed; };
        // Takes the place of the dialog and keeps the answer callback without calling it, so a
        // test can reply at once, late, or not at all.
        options.confirmLeave = [this](QWidget*, std::function<void(bool)> answer) {
            ++asked;
            pendingAnswer = std::move(answer);
        };
        auto page = std::make_unique<SoloTestPage>(home->look(), clock(), std::move(options));
        // Clicks and the visibility checks need a page that has a size and is shown.
        page->resize(800, 900);
        page->show();
        return page;
    }

    static QPushButton* button(const SoloTestPage& page, const QString& name)
    {
        return page.findChild<QPushButton*>(name);
    }
    // A missing button fails the test, but the assertion returns only from this helper; the
    // calling test runs on.
    static void click(const SoloTestPage& page, const QString& name)
    {
        QPushButton* target = button(page, name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // The placeholder lets a comparison with a missing label fail readably instead of reading
    // through a null pointer.
    static QString label(const SoloTestPage& page, const QString& name)
    {
        auto* found = page.findChild<QLabel*>(name);
        return found ? found->text() : QStringLiteral("<none>");
    }

    std::unique_ptr<HomeState> home;
    int closed = 0;
    int asked = 0;
    std::function<void(bool)> pendingAnswer;
};

TEST_F(SoloTestPageTest, FinishPressedTwiceShowsOneOverlayAndClosesOnce)
{
    auto page = open(cards(2));
    click(*page, QStringLiteral("reviewLater"));
    click(*page, QStringLiteral("reviewLater"));
    ASSERT_TRUE(page->test().inReview());
    // The number in the button's name is the card's index, so this marks the second card and lifts
    // the score from 0 to 1.
    click(*page, QStringLiteral("finalCorrect_1"));
    EXPECT_EQ(label(*page, QStringLiteral("scoreBadge")), "Score: 1 / 2");

    click(*page, QStringLiteral("finishTest"));
    // 600 + 499 stops 1 ms short of 1100. If the second press restarted the delay, the page would
    // close at 1700 instead.
    clock().advance(600ms);
    click(*page, QStringLiteral("finishTest"));
    EXPECT_TRUE(page->overlay()->isVisible());
    EXPECT_EQ(page->overlay()->scoreLine(), "Score 1 / 2");
    clock().advance(499ms);
    EXPECT_EQ(closed, 0); // 1100 ms after the first press, not the second
    clock().advance(1ms);
    EXPECT_EQ(closed, 1);
    page->confirmExit(); // a late back request
    // Long enough for a second close to show up if the late request had scheduled one.
    clock().advance(5s);
    EXPECT_EQ(closed, 1);
}

TEST_F(SoloTestPageTest, TheClockMovesEverySecondThroughTheReviewAndIntoHours)
{
    auto page = open(cards(1));
    EXPECT_EQ(page->titleText(), "Solo test • 00:00");
    clock().advance(1s);
    // Reads the label itself, since titleText() alone would not show that the tick reached the
    // widget.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("testTitle"))->text(), "Solo test • 00:01");
    click(*page, QStringLiteral("reviewNow"));
    click(*page, QStringLiteral("markCorrect"));
    ASSERT_TRUE(page->test().inReview());
    // Added to the second already spent, this gives 59:59 only if entering the review neither
    // stops nor resets the clock.
    clock().advance(59min + 58s);
    EXPECT_EQ(page->titleText(), "Solo test • 59:59");
    clock().advance(1s);
    EXPECT_EQ(page->titleText(), "Solo test • 01:00:00");
}

TEST_F(SoloTestPageTest, LeavingAsksDuringThePassAndNotInTheReview)
{
    auto page = open(cards(2));
    click(*page, QStringLiteral("reviewNow"));
    // The answer field belongs to the question side only.
    EXPECT_EQ(page->findChild<QPlainTextEdit*>(QStringLiteral("typedAnswer")), nullptr);
    QTest::keyClick(page.get(), Qt::Key_Escape);
    // Stops here on failure, because calling an empty pendingAnswer below would throw.
    ASSERT_EQ(asked, 1);
    pendingAnswer(false); // keep going
    EXPECT_EQ(closed, 0);
    // Declining leaves the card as it was: still the first one, with its answer showing.
    EXPECT_TRUE(page->test().isRevealed());
    EXPECT_EQ(page->test().current()->index, 0);

    // One grade and one saved card end the first pass; from then on an exit request closes without
    // asking, so asked stays at 1.
    click(*page, QStringLiteral("markWrong"));
    click(*page, QStringLiteral("reviewLater"));
    ASSERT_TRUE(page->test().inReview());
    page->confirmExit();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(page->overlay()->isVisible());
    pendingAnswer(true); // a stale dialog answer closes nothing more
    EXPECT_EQ(closed, 1);
}

TEST_F(SoloTestPageTest, TheReviewShowsWhatTheLearnerAnswered)
{
    QList<FlashCard> list = cards(3);
    // Gives the second card a choice to pick from, which replaces the typed field; the other two
    // stay plain.
    list[1].options = {QStringLiteral("B1")};
    auto page = open(list);
    auto* field = page->findChild<QPlainTextEdit*>(QStringLiteral("typedAnswer"));
    ASSERT_NE(field, nullptr);
    // Typing and then erasing records an empty answer, which the review treats differently from a
    // card that was never typed on.
    QTest::keyClicks(field, QStringLiteral("x"));
    field->clear();
    click(*page, QStringLiteral("reviewLater"));
    EXPECT_EQ(page->findChild<QPlainTextEdit*>(QStringLiteral("typedAnswer")), nullptr);
    click(*page, QStringLiteral("reviewLater")); // a choice card without a pick
    click(*page, QStringLiteral("reviewNow"));
    click(*page, QStringLiteral("markCorrect"));
    ASSERT_TRUE(page->test().inReview());
    EXPECT_EQ(label(*page, QStringLiteral("reviewHeading")),
              "Review your answers. Mark each card as correct or wrong.");
    const auto typed = page->findChildren<QLabel*>(QStringLiteral("typedAttempt"));
    // Only the first card can supply this label: the second has choices and the third was graded
    // in the pass, so it is not under review.
    ASSERT_EQ(typed.size(), 1); // the erased answer still shows, empty
    EXPECT_EQ(typed.first()->text(), QString());
    bool noAnswer = false;
    for (QLabel* l : page->findChildren<QLabel*>())
        noAnswer = noAnswer || l->text() == QStringLiteral("No answer provided");
    EXPECT_TRUE(noAnswer);
    EXPECT_EQ(label(*page, QStringLiteral("scoreBadge")), "Score: 1 / 3");
    // Grading the third card may already have set off a burst, so the count is compared with this
    // starting point.
    const int bursts = page->sparkles()->burstCount();
    click(*page, QStringLiteral("finalCorrect_0"));
    click(*page, QStringLiteral("finalCorrect_1"));
    EXPECT_EQ(label(*page, QStringLiteral("scoreBadge")), "Score: 3 / 3");
    // Two cards went from wrong to correct, and each rise adds one burst.
    EXPECT_EQ(page->sparkles()->burstCount(), bursts + 2);
    click(*page, QStringLiteral("finalWrong_0"));
    EXPECT_EQ(label(*page, QStringLiteral("scoreBadge")), "Score: 2 / 3");
    // By 450 ms after the last press the sparkles have been told to fade out.
    clock().advance(450ms);
    EXPECT_EQ(page->sparkles()->targetOpacity(), 0);
}

TEST_F(SoloTestPageTest, TheGradingButtonsOfALongAnswerStayInView)
{
    QList<FlashCard> list = cards(1);
    // Eight lines make the answer tall enough to compete with the buttons for room.
    list[0].answer = QStringList(8, QStringLiteral("a line of the answer")).join(u'\n');
    auto page = open(list);
    click(*page, QStringLiteral("reviewNow"));
    // Lets pending layout work run before the geometry is read.
    QCoreApplication::processEvents();
    for (const QString& name : {QStringLiteral("markCorrect"), QStringLiteral("markWrong")}) {
        QPushButton* target = button(*page, name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        // Clipped by the card's own scroll area, the buttons would be cut or hidden.
        EXPECT_EQ(target->visibleRegion().boundingRect(), target->rect()) << name.toStdString();
    }
}

TEST_F(SoloTestPageTest, TableEntriesSurviveRebuildsAndFillTheAttempt)
{
    QList<FlashCard> list = cards(2);
    FlashTable table;
    table.rows = 2;
    table.cols = 2;
    table.cells.insert(FlashTable::cellKey(0, 0), QStringLiteral("Head"));
    table.cells.insert(FlashTable::cellKey(1, 1), QStringLiteral("Secret"));
    // This cell is shown from the start, so of the four cells three become line edits. The
    // "Secret" cell is one of them and starts blank.
    table.permanentlyVisibleCells.insert(FlashTable::cellKey(0, 0));
    list[0].table = table;
    list[1].table = table;
    auto page = open(list);
    EXPECT_EQ(page->findChildren<QLineEdit*>().size(), 3); // the visible cell is fixed text
    auto* cell = page->findChild<QLineEdit*>(QStringLiteral("cell_1,1"));
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, QStringLiteral("Mine"));
    click(*page, QStringLiteral("reviewNow"));
    // Collects the texts afresh on each call, since the labels change with the side shown.
    const auto shown = [&page] {
        QStringList out;
        for (QLabel* l : page->findChildren<QLabel*>())
            out.append(l->text());
        return out;
    };
    // The revealed side shows the learner's entry as well as the table's own value.
    EXPECT_TRUE(shown().contains(QStringLiteral("Mine")));
    EXPECT_TRUE(shown().contains(QStringLiteral("Secret")));
    click(*page, QStringLiteral("reviewLater"));
    click(*page, QStringLiteral("reviewLater")); // the second card saved before any entry
    ASSERT_TRUE(page->test().inReview());
    // Values exist although nothing was typed on this card: the visible cell is filled in and the
    // hidden one is blank.
    const auto* second = page->test().tableValuesIfAny(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value(FlashTable::cellKey(0, 0)), "Head");
    EXPECT_EQ(second->value(FlashTable::cellKey(1, 1)), QString());
    // Both cards were given the same table, yet each keeps its own entries.
    EXPECT_EQ(page->test().tableValuesIfAny(0)->value(FlashTable::cellKey(1, 1)), "Mine");
}

TEST_F(SoloTestPageTest, NoSavedCardsLeavesOnlyFinish)
{
    auto page = open(cards(1));
    click(*page, QStringLiteral("reviewNow"));
    // A wrong grade in the pass is final and does not save the card, so the review has nothing to
    // mark.
    click(*page, QStringLiteral("markWrong"));
    EXPECT_EQ(label(*page, QStringLiteral("reviewHeading")),
              "No cards were saved for later. Nice work!");
    EXPECT_NE(button(*page, QStringLiteral("finishTest")), nullptr);
    EXPECT_EQ(button(*page, QStringLiteral("finalCorrect_0")), nullptr);
    EXPECT_EQ(label(*page, QStringLiteral("scoreBadge")), "Score: 0 / 1");
}

TEST_F(SoloTestPageTest, AnEmptySetShowsOnlyTheHint)
{
    auto page = open({});
    EXPECT_EQ(label(*page, QStringLiteral("emptyTest")),
              "🗂\nAdd some cards to this deck first.");
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("testTitle")), nullptr);
    // Without cards the page has no overlay, so code that uses overlay() must allow for null.
    EXPECT_EQ(page->overlay(), nullptr);
    // With no test under way there is nothing to lose, so Escape closes at once.
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(closed, 1);
}

} // namespace
} // namespace tavora::learn
