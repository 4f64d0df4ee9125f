// Studying as a new user does it, in whole windows against the local backend: a session over
// a set of text, multiple-choice and table cards through keys and buttons, its writes to the
// library and the backend, and the due-card page.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "src/features/cards/attachment_viewer.h"
#include "src/features/cards/drawing_canvas_page.h"
#include "src/features/learn/due_card_page.h"
#include "src/features/learn/learn_screens.h"
#include "src/features/learn/session_celebrations.h"
#include "src/features/learn/session_page.h"
#include "src/features/learn/shared_learning_card.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/review_events.h"
#include "src/shared/widgets/page_stack.h"
#include "whole_window_fixture.h"

namespace tavora::test {
namespace {

using learn::DueCardPage;
using learn::Rating;
using learn::SoloSessionPage;

// One day in microseconds, 86,400,000,000, to match addMicroseconds. The first factor is cast
// because the product does not fit in 32 bits; with the cast, the whole multiplication runs in 64
// bits.
constexpr std::int64_t kDay = std::int64_t(24) * 3600 * 1000 * 1000;

class LearnFlowTest : public WholeWindowTest {
protected:
    std::unique_ptr<Window> signedIn(const QString& name, const QString& email)
    {
        // The window has to exist before signing up, since the account is created through it.
        // Every test passes its own address, so no two of them sign up with the same one.
        auto window = openWindow(name);
        signUp(*window, email);
        return window;
    }

    static FlashRepository& repo(Window& window)
    {
        // The repository comes from the engine of the given window, the same one whose client and
        // clock the tests use. Cards added through it are the ones that the window's pages then
        // show.
        return window.engine->context.service<FlashRepository>();
    }

    // Five cards: three plain, one multiple-choice, one table.
    static QString makeSet(Window& window)
    {
        FlashRepository& repository = repo(window);
        const QString setId = repository.createSet(QStringLiteral("Capitals"))->id;
        // Cells are keyed "row,column" from zero, so "1,1" is Lima in a table of two rows and two
        // columns. Row 0 holds the headings and stays visible, which leaves the Peru row as the
        // part to recall.
        FlashTable table;
        table.rows = 2;
        table.cols = 2;
        table.cells.insert(QStringLiteral("0,0"), QStringLiteral("Country"));
        table.cells.insert(QStringLiteral("0,1"), QStringLiteral("Capital"));
        table.cells.insert(QStringLiteral("1,0"), QStringLiteral("Peru"));
        table.cells.insert(QStringLiteral("1,1"), QStringLiteral("Lima"));
        table.permanentlyVisibleRows.insert(0);
        // The table card has no answer text, attachments or choices; the empty arguments only hold
        // their places so that the table lands in the last parameter.
        repository.addCardToSet(setId, QStringLiteral("Table"), QString(), {}, {}, table);
        // The choices list just the wrong answers. Madrid is given once, as the answer, and is not
        // repeated among them.
        repository.addCardToSet(setId, QStringLiteral("Capital of Spain?"),
                                QStringLiteral("Madrid"), {},
                                {QStringLiteral("Lisbon"), QStringLiteral("Rome")});
        for (const char* q : {"France?", "Italy?", "Japan?"})
            repository.addCardToSet(setId, QString::fromLatin1(q), QStringLiteral("x"));
        return setId;
    }

    // Returns null if the screen that opens is not a SoloSessionPage, so callers assert on the
    // result before using it. Pending events are handled first, which lets the page finish its
    // setup before a test looks at it.
    static SoloSessionPage* openSession(Window& window, const QString& setId)
    {
        QWidget* page = window.app().openScreen(
            screenRequest(QString::fromLatin1(learn::kSpacedRepetitionScreen),
                          QStringLiteral("Spaced repetition"), {{QStringLiteral("setId"), setId}}));
        drainEvents();
        return qobject_cast<SoloSessionPage*>(page);
    }

    // The engines' clocks stand still: each answer takes its two seconds.
    static void key(Window& window, QWidget* page, Qt::Key k)
    {
        // The time must pass before the key is sent, because the answer is timed when the key
        // arrives.
        window.engine->clock->advance(std::chrono::seconds(2));
        QTest::keyClick(page, k, Qt::NoModifier);
        // Waits out the page's work on the answer, so that the next key meets the next card. The
        // cast is unchecked: pass only a SoloSessionPage. The due-card test sends its keys itself
        // for that reason.
        runUntil([page] { return !static_cast<SoloSessionPage*>(page)->isBusy(); });
    }

    // Reads a backend table directly, past the local repository, using the client of the window.
    // The query is a ready-made filter such as "select=id&deck_id=eq." followed by a set id. No
    // order is requested, so callers count, add up or test all rows instead of relying on
    // positions. An empty reply gives an empty list, which suits polling.
    QList<Json> rows(Window& window, const QString& table, const QString& query)
    {
        const HttpReply reply = await(window.engine->client->sendChecked(
            "GET", QStringLiteral("/rest/v1/") + table, QUrlQuery(query)));
        QList<Json> out;
        for (const Json& row : parseJson(reply.body))
            out.append(row);
        return out;
    }
};

// Follows five cards through seven ratings. Bad on the first card and Average on the second bring
// each of them back once, and the other three are done after one showing: 5 + 1 + 1 = 7. The same
// seven are then looked for in the signal, in the library and in the backend.
TEST_F(LearnFlowTest, ASessionWritesEveryRatingAndRecordsTheReviews)
{
    auto window = signedIn(QStringLiteral("main"), QStringLiteral("lea@example.com"));
    const QString setId = makeSet(*window);
    // The new cards reach the backend some time after addCardToSet returns. Waiting for all five
    // rows first keeps a slow upload from being mistaken for a failed review write later.
    ASSERT_TRUE(runUntil(
        [&] {
            return rows(*window, QStringLiteral("cards"),
                        QStringLiteral("select=id&deck_id=eq.") + setId)
                       .size() == 5;
        },
        std::chrono::seconds(20)));
    // Connected before the page opens, so that no review can be missed in the final count.
    QSignalSpy reviewed(&window->engine->context.service<ReviewEvents>(), &ReviewEvents::reviewed);
    SoloSessionPage* page = openSession(*window, setId);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->session().queue().size(), 5);
    page->setFocus();

    // The typed answer takes digits and spaces; they neither rate nor flip.
    const QString first = page->session().current()->id;
    page->answerField()->setFocus();
    // The text holds the keys that would matter most if they leaked to the page: 3 and 1 are
    // ratings, and the space flips the card.
    QTest::keyClicks(page->answerField(), QStringLiteral("3 1"));
    EXPECT_EQ(page->answerField()->toPlainText(), "3 1");
    EXPECT_EQ(page->session().current()->id, first);
    EXPECT_FALSE(page->isFlipped());
    // Hands the focus back to the page, so that the keys from here on act as commands instead of
    // text.
    page->setFocus();

    key(*window, page, Qt::Key_Space);
    EXPECT_TRUE(page->isFlipped());
    key(*window, page, Qt::Key_1); // Bad: comes back at the end
    // An answered card stays in this queue, so the repeat is added on top: five entries become
    // six.
    EXPECT_EQ(page->session().queue().size(), 6);
    key(*window, page, Qt::Key_2); // Average: the final round
    // Five cards less the Bad and the Average one leave three first showings. The button is looked
    // up anew each time, so no pointer is kept across a change of card. A click does not go
    // through key(), so the clock and the wait are repeated here.
    for (int i = 0; i < 3; ++i) {
        auto* knew = page->findChild<QPushButton*>(QStringLiteral("knewThis"));
        ASSERT_TRUE(knew);
        window->engine->clock->advance(std::chrono::seconds(2));
        QTest::mouseClick(knew, Qt::LeftButton);
        runUntil([page] { return !page->isBusy(); });
    }
    // The Average answer and the three clicks make four; the Bad one before them does not count.
    EXPECT_EQ(page->session().streak(), 4);
    // The stamp fades after a moment of real time, which a loaded machine can outlast: its
    // label shows that it was stamped.
    EXPECT_EQ(page->celebrations()->stampLabel(), "3 in a row!");
    // The lapsed card: Perfect schedules one day, not the step it came with.
    EXPECT_EQ(page->session().current()->id, first);
    // The right arrow is a rating too. It answers the lapsed card, and the 3 after it answers the
    // Average card, the last one in the queue.
    key(*window, page, Qt::Key_Right);
    key(*window, page, Qt::Key_3);

    // No AI provider answers the insight: the page closes without a dialog.
    ASSERT_TRUE(runUntil([&] { return window->app().routerView()->navigator()->top() != page; }));
    const auto set = repo(*window).getSetById(setId);
    // Counting matters as well as checking each card: a set that had lost cards would pass the
    // loop, but could not reach five.
    int good = 0;
    for (const FlashCard& card : set->cards) {
        ASSERT_TRUE(card.nextReviewDate) << card.question.toStdString();
        EXPECT_EQ(card.status, CardStatus::good);
        EXPECT_EQ(card.reviewInterval, 1);
        good += card.status == CardStatus::good ? 1 : 0;
    }
    EXPECT_EQ(good, 5);
    EXPECT_EQ(reviewed.count(), 7);
    // Reviews are summed over all progress rows, so it does not matter how they are spread among
    // them. The upload runs in the background, hence the wait for the total of seven.
    ASSERT_TRUE(runUntil(
        [&] {
            int reviews = 0;
            for (const Json& row :
                 rows(*window, QStringLiteral("progress"), QStringLiteral("select=review_count")))
                reviews += int(row.value("review_count", 0));
            return reviews == 7;
        },
        std::chrono::seconds(10)));
    // Another device reads the new statuses from the backend's rows.
    EXPECT_TRUE(runUntil(
        [&] {
            // Checks the same result as in the library, status good and an interval of one day,
            // but in the rows of the backend. A row without an interval counts as 0 and keeps the
            // wait going.
            const auto cards =
                rows(*window, QStringLiteral("cards"),
                     QStringLiteral("select=status,review_interval&deck_id=eq.") + setId);
            return std::all_of(cards.begin(), cards.end(), [](const Json& row) {
                return row.value("status", std::string()) == "good" &&
                       row.value("review_interval", 0) == 1;
            });
        },
        std::chrono::seconds(20)));
}

// The picture belongs to the answer side, so its viewer must be absent on the question side and
// appear with the flip. No image file is created: the test is about the viewer being there, not
// about what it paints.
TEST_F(LearnFlowTest, AStoredPictureIsShownByTheSharedAttachmentViewer)
{
    auto window = signedIn(QStringLiteral("main"), QStringLiteral("pic@example.com"));
    FlashRepository& repository = repo(*window);
    const QString setId = repository.createSet(QStringLiteral("Elements"))->id;
    CardAttachment picture;
    picture.path = setId + QStringLiteral("/card/carbon.jpg");
    // Path and storage key are the same, and the attachment is marked as uploaded, so the card
    // describes a picture held in storage instead of a local file.
    picture.storageKey = picture.path;
    picture.isUploaded = true;
    picture.side = AttachmentSide::answer;
    repository.addCardToSet(setId, QStringLiteral("Carbon"), QStringLiteral("C"), {picture});
    SoloSessionPage* page = openSession(*window, setId);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->findChild<cards::AttachmentViewer*>());
    page->setFocus();
    key(*window, page, Qt::Key_Space);
    ASSERT_TRUE(page->isFlipped());
    EXPECT_TRUE(page->findChild<cards::AttachmentViewer*>());
}

// Opens the canvas twice, first to cancel and then to draw and save. The saved drawing is expected
// on the card only after the rating.
TEST_F(LearnFlowTest, ADrawnAnswerIsLinkedToTheCardWhenItIsRated)
{
    auto window = signedIn(QStringLiteral("main"), QStringLiteral("draw@example.com"));
    FlashRepository& repository = repo(*window);
    const QString setId = repository.createSet(QStringLiteral("Shapes"))->id;
    repository.addCardToSet(setId, QStringLiteral("Draw a triangle"), QStringLiteral("▲"));
    SoloSessionPage* page = openSession(*window, setId);
    ASSERT_TRUE(page);
    auto* brush = page->findChild<QPushButton*>(QStringLiteral("drawButton"));
    ASSERT_TRUE(brush);

    // Cancelled: nothing is kept, and keys meanwhile do not reach the card.
    brush->click();
    auto* canvas = page->findChild<cards::DrawingCanvasPage*>();
    ASSERT_TRUE(canvas);
    // Qt passes a key that a widget does not accept on to its parent. The canvas sits below the
    // page, so a space it let through would flip the card.
    QTest::keyClick(canvas, Qt::Key_Space);
    EXPECT_FALSE(page->isFlipped());
    // The canvas goes away while events are processed, so its pointer must not be used after this
    // and is fetched again for the second round.
    canvas->back();
    drainEvents();
    EXPECT_FALSE(page->findChild<cards::DrawingCanvasPage*>());

    brush->click();
    drainEvents();
    canvas = page->findChild<cards::DrawingCanvasPage*>();
    ASSERT_TRUE(canvas);
    QWidget* area = canvas->area();
    // A canvas without a size could not take the stroke, so the layout is checked before any mouse
    // event is sent.
    ASSERT_FALSE(area->size().isEmpty());
    // One stroke from (20, 20) to (80, 60), in the coordinates of the drawing area. The move
    // between press and release is what makes it a line.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(area, QPoint(80, 60));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(80, 60));
    canvas->save();
    drainEvents();
    ASSERT_FALSE(page->findChild<cards::DrawingCanvasPage*>());

    page->setFocus();
    key(*window, page, Qt::Key_Space);
    key(*window, page, Qt::Key_3);
    ASSERT_TRUE(runUntil([&] {
        const auto set = repository.getSetById(setId);
        // The order of the conditions matters: first() may only be called on a list that has an
        // entry.
        return set && !set->cards.isEmpty() && !set->cards.first().attachments.isEmpty();
    }));
    const CardAttachment drawn = repository.getSetById(setId)->cards.first().attachments.first();
    EXPECT_EQ(drawn.type, AttachmentType::drawing);
    EXPECT_EQ(drawn.side, AttachmentSide::answer);
}

TEST_F(LearnFlowTest, ReversedChoicesSwipesAndGoingBack)
{
    auto window = signedIn(QStringLiteral("main"), QStringLiteral("rev@example.com"));
    FlashRepository& repository = repo(*window);
    const QString setId = repository.createSet(QStringLiteral("Capitals"))->id;
    // Options that hold only wrong choices: the reversed prompt is still the answer.
    repository.addCardToSet(setId, QStringLiteral("Capital of France?"), QStringLiteral("Paris"),
                            {}, {QStringLiteral("Rome"), QStringLiteral("Madrid")});
    repository.addCardToSet(setId, QStringLiteral("Capital of Peru?"), QStringLiteral("Lima"));
    // Opened by hand because openSession passes only the set id, and this session also needs the
    // reversed flag.
    QWidget* opened = window->app().openScreen(screenRequest(
        QString::fromLatin1(learn::kSpacedRepetitionScreen), QStringLiteral("Spaced repetition"),
        {{QStringLiteral("setId"), setId}, {QStringLiteral("reversed"), true}}));
    drainEvents();
    auto* page = qobject_cast<SoloSessionPage*>(opened);
    ASSERT_TRUE(page);
    // The card added last comes first. Reversing changes what the face shows, not the card itself,
    // so question still holds the original question.
    ASSERT_EQ(page->session().current()->question, "Capital of Peru?");
    page->setFocus();
    key(*window, page, Qt::Key_3);
    ASSERT_EQ(page->session().current()->question, "Capital of France?");
    // Gathers the texts of all labels below the card, hidden ones included. The lambda is called
    // on the spot so that the list can be const.
    const QStringList labels = [page] {
        QStringList out;
        for (const QLabel* label : page->card()->findChildren<QLabel*>())
            out.append(label->text());
        return out;
    }();
    EXPECT_TRUE(labels.contains("Paris"));
    // Rome and Madrid are wrong answers to the question, so they make no sense as choices once the
    // answer is the prompt.
    EXPECT_TRUE(page->card()->choicePills().isEmpty());
    EXPECT_EQ(page->card()->findChild<QWidget*>(QStringLiteral("hintPanel")), nullptr);

    // Going back shows the first card again; a short or steep drag on the face rates nothing.
    page->previousCard();
    EXPECT_EQ(page->session().current()->question, "Capital of Peru?");
    QWidget* face = page->card();
    // This drag goes 100 to the right but 120 down. It is steeper than it is wide, so the count
    // stays at the one Perfect from the key.
    QTest::mousePress(face, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseRelease(face, Qt::LeftButton, {}, QPoint(200, 420));
    EXPECT_EQ(page->session().count(Rating::perfect), 1);
    window->engine->clock->advance(std::chrono::seconds(2));
    // The same 100 to the right with only 10 down counts as a swipe and rates the card Perfect.
    QTest::mousePress(face, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::mouseRelease(face, Qt::LeftButton, {}, QPoint(200, 310));
    runUntil([page] { return !page->isBusy(); });
    // Going back did not take away the earlier rating: the Peru card was rated Perfect twice,
    // which gives two.
    EXPECT_EQ(page->session().count(Rating::perfect), 2);
    EXPECT_EQ(page->session().current()->question, "Capital of France?");
}

// The set has a single card, so Bad brings that card back at once and gives it a second showing.
// Each showing gets its own recording, and the later one must not replace the earlier.
TEST_F(LearnFlowTest, AttemptsOfTwoShowingsAreBothLinkedToTheCard)
{
    auto window = signedIn(QStringLiteral("main"), QStringLiteral("att@example.com"));
    FlashRepository& repository = repo(*window);
    const QString setId = repository.createSet(QStringLiteral("Voice"))->id;
    const QString cardId =
        repository.addCardToSet(setId, QStringLiteral("Say hello"), QStringLiteral("Hola")).id;
    SoloSessionPage* page = openSession(*window, setId);
    ASSERT_TRUE(page);
    page->setFocus();
    const auto attempt = [](const QString& name) {
        CardAttachment a;
        a.path = QStringLiteral("/tmp/") + name;
        a.type = AttachmentType::audio;
        a.side = AttachmentSide::answer;
        return a;
    };
    page->addAttempt(cardId, attempt(QStringLiteral("flash_attempt_1.m4a")));
    key(*window, page, Qt::Key_1); // Bad: the same card comes straight back
    ASSERT_EQ(page->session().current()->id, cardId);
    // Rating hands the attempts over to the card and clears them on the page. Otherwise the first
    // recording would be linked again with the second rating.
    EXPECT_TRUE(page->attemptsFor(cardId).isEmpty());
    page->addAttempt(cardId, attempt(QStringLiteral("flash_attempt_2.m4a")));
    key(*window, page, Qt::Key_3);
    const FlashCard* stored = repository.getSetById(setId)->findCard(cardId);
    // Asserted instead of expected, because the next lines index both entries. They are kept in
    // the order they were recorded.
    ASSERT_EQ(stored->attachments.size(), 2);
    EXPECT_EQ(stored->attachments[0].path, "/tmp/flash_attempt_1.m4a");
    EXPECT_EQ(stored->attachments[1].path, "/tmp/flash_attempt_2.m4a");
}

// One of five cards is moved out of the due range, one is rated, and the page is then left with
// three unanswered. Only the rated card may change in the library.
TEST_F(LearnFlowTest, TheDuePageStoresRatedCardsOnlyAndKeepsKeysForTheRecallField)
{
    auto window = signedIn(QStringLiteral("main"), QStringLiteral("dee@example.com"));
    const QString setId = makeSet(*window);
    FlashRepository& repository = repo(*window);
    const auto set = repository.getSetById(setId);
    const QString later = set->cards[0].id;
    const Timestamp now = window->engine->clock->now();
    // Due in three days by the engine's clock, not the system's, so the card is not due today and
    // the page should offer the other four.
    repository.updateCardReview(setId, later, now.addMicroseconds(3 * kDay), 3);
    const QString firstDue = set->cards[1].id;
    // A copy, not a pointer: it has to keep the old values for the comparison at the end, even if
    // the repository changes the card. The last card is chosen because the page is left before
    // reaching it.
    const auto before = *repository.getSetById(setId)->findCard(set->cards[4].id);

    window->app().openScreen(screenRequest(QString::fromLatin1(learn::kStudyDueCardsScreen),
                                           QStringLiteral("Due"),
                                           {{QStringLiteral("setId"), setId}}));
    drainEvents();
    auto* page = qobject_cast<DueCardPage*>(window->app().routerView()->navigator()->top());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->session().cards().size(), 4);

    page->recallField()->setFocus();
    // Here the 3 would rate the card if the page took it, and the queue would drop from four to
    // three.
    QTest::keyClicks(page->recallField(), QStringLiteral("a 3"));
    EXPECT_EQ(page->recallField()->toPlainText(), "a 3");
    EXPECT_EQ(page->session().queue().size(), 4);
    page->setFocus();
    window->engine->clock->advance(std::chrono::seconds(2));
    QTest::keyClick(page, Qt::Key_3);
    // Unlike in the session page, a rated card leaves this queue, so four become three.
    EXPECT_EQ(page->session().queue().size(), 3);
    // Leaves in the middle of the queue, which is the moment when cards not yet rated could be
    // written by mistake.
    QTest::keyClick(page, Qt::Key_Escape);
    drainEvents();
    EXPECT_NE(window->app().routerView()->navigator()->top(), page);

    const FlashCard* rated = repository.getSetById(setId)->findCard(firstDue);
    EXPECT_EQ(rated->status, CardStatus::good);
    EXPECT_EQ(rated->reviewInterval, 1);
    const FlashCard* untouched = repository.getSetById(setId)->findCard(before.id);
    // An equal time of last change shows that the card was not written at all, not even with its
    // old values.
    EXPECT_EQ(untouched->updatedAt, before.updatedAt);
    EXPECT_EQ(untouched->status, CardStatus::neutral);
}

} // namespace
} // namespace tavora::test
