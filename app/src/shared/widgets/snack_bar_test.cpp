/*
 * Covers the queue by itself, then the host widget on a real window with a FakeClock. Time passes
 * only through advance(), so a timeout can be pinned to the millisecond without waiting. The host
 * tests read the label and button and record the closed signal, whose two arguments are the
 * message id and the reason.
 */
#include "src/shared/widgets/snack_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tavora {
namespace {

SnackBarMessage msg(const char* text)
{
    return SnackBarMessage{.text = QString::fromLatin1(text)};
}

TEST(SnackBarQueueTest, OneAtATimeInArrivalOrder)
{
    SnackBarQueue queue;
    EXPECT_EQ(queue.current(), nullptr);
    const auto a = queue.enqueue(msg("a"));
    const auto b = queue.enqueue(msg("b"));
    const auto c = queue.enqueue(msg("c"));
    ASSERT_NE(queue.current(), nullptr);
    EXPECT_EQ(queue.current()->id, a);
    EXPECT_EQ(queue.waiting(), 2);

    // Removing a waiting entry does not touch the current one.
    EXPECT_FALSE(queue.remove(b));
    EXPECT_EQ(queue.current()->id, a);
    EXPECT_EQ(queue.waiting(), 1);

    // With b gone, closing a brings up c.
    const auto ended = queue.closeCurrent();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->message.text, "a");
    EXPECT_EQ(queue.current()->id, c);

    EXPECT_TRUE(queue.remove(c));
    EXPECT_EQ(queue.current(), nullptr);
    EXPECT_FALSE(queue.closeCurrent());
    EXPECT_FALSE(queue.remove(12345));
    EXPECT_NE(queue.enqueue(msg("d")), a); // ids are not reused
}

// `clock` is declared before `window` so that it is destroyed after it: the host is the window's
// child and keeps a reference to the clock. The window also deletes the host.
struct SnackBarFixture : ::testing::Test {
    SnackBarFixture()
    {
        window.resize(500, 400);
        host = new SnackBarHost(&window, clock);
        window.show();
    }
    FakeClock clock;
    QWidget window;
    SnackBarHost* host;
};

TEST_F(SnackBarFixture, ShowsInTurnAndTimesOutOnTheClock)
{
    QSignalSpy closed(host, &SnackBarHost::closed);
    const auto first = host->showMessage(SnackBarMessage{.text = "Saved", .duration = 3000ms});
    const auto second = host->showMessage("Synced");
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->textLabel()->text(), "Saved");
    // Asks about the button's own state, whatever that of the window.
    EXPECT_FALSE(host->actionButton()->isVisibleTo(host));
    // No theme was applied, so the light one's large spacing of 16 holds. QRect::bottom() is
    // inclusive, which gives 400 - 16 - 1 = 383.
    EXPECT_EQ(host->geometry().bottom(), window.height() - 16 - 1);

    clock.advance(2999ms);
    EXPECT_EQ(host->textLabel()->text(), "Saved");
    clock.advance(1ms);
    EXPECT_EQ(host->textLabel()->text(), "Synced");
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toULongLong(), first);
    EXPECT_EQ(closed.at(0).at(1).value<SnackBarClosedReason>(), SnackBarClosedReason::Timeout);

    // The second one's own duration starts only when it shows.
    clock.advance(3999ms);
    // "Synced" has the default 4000 ms. Its time began at 3000, so it is still up at 6999 and ends
    // at 7000.
    EXPECT_TRUE(host->isVisible());
    clock.advance(1ms);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(closed.at(1).at(0).toULongLong(), second);
    EXPECT_EQ(SnackBarHost::of(&window), host);
}

TEST_F(SnackBarFixture, ActionRunsOnceClosesAndCancelsTheTimer)
{
    int undone = 0;
    QSignalSpy closed(host, &SnackBarHost::closed);
    host->showMessage(SnackBarMessage{.text = "Deleted", .actionLabel = "Undo"}, [&] { ++undone; });
    ASSERT_TRUE(host->actionButton()->isVisibleTo(host));
    EXPECT_EQ(host->actionButton()->text(), "Undo");
    QTest::mouseClick(host->actionButton(), Qt::LeftButton);
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(closed.at(0).at(1).value<SnackBarClosedReason>(), SnackBarClosedReason::Action);
    // The default 4000 ms timer was pending until the click ended the message.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(SnackBarFixture, PersistentStaysUntilDismissedAndRemovalSkipsWaitingOnes)
{
    host->showMessage(SnackBarMessage{.text = "Offline", .persistent = true});
    const auto waiting = host->showMessage("Never shown");
    host->showMessage("Last");
    clock.advance(1h);
    EXPECT_EQ(host->textLabel()->text(), "Offline");
    // Removed before its turn, so the dismissal below goes straight to "Last".
    host->remove(waiting);
    host->dismissCurrent();
    EXPECT_EQ(host->textLabel()->text(), "Last");
}

} // namespace
} // namespace tavora
