/*
 * Drives CrossFade through its public calls and looks for the SnapshotTransition overlay among its
 * children. The cases cover a switch with and without a duration, the overlay's size inside a
 * scrolled page, and a widget that becomes current without addWidget().
 */
#include "src/shared/widgets/cross_fade.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

TEST(CrossFadeTest, SwitchesAtOnceWithoutDurationAndAnimatesOtherwise)
{
    CrossFade fade;
    auto* a = new QWidget;
    auto* b = new QWidget;
    fade.addWidget(a);
    fade.addWidget(b);
    fade.resize(200, 100);
    fade.show();
    QSignalSpy changed(&fade, &CrossFade::currentChanged);

    // With a duration of 0 the change is over when the call returns.
    fade.setDuration(0);
    fade.setCurrentWidget(b);
    EXPECT_EQ(fade.currentWidget(), b);
    EXPECT_FALSE(fade.isAnimating());

    fade.setDuration(200);
    fade.setCurrentWidget(a);
    EXPECT_EQ(fade.currentWidget(), a);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(fade.isAnimating());
    fade.skipAnimation();
    EXPECT_FALSE(fade.isAnimating());
    // The overlay may be deleted only in a later event turn, so the queue is emptied before
    // looking for it.
    test::drainEvents();
    EXPECT_TRUE(fade.findChildren<SnapshotTransition*>().isEmpty());

    fade.setCurrentWidget(a); // already current: no change
    // Two real changes, to b and back to a; the repeated a adds none.
    EXPECT_EQ(changed.count(), 2);
}

TEST(CrossFadeTest, AFadeInAScrollAreaCoversOnlyThePartInView)
{
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.resize(300, 200);
    auto* fade = new CrossFade;
    auto* a = new QWidget;
    // Far taller than the 200 high scroll area, so the page can scroll to 1000.
    a->setMinimumHeight(5000);
    auto* b = new QWidget;
    fade->addWidget(a);
    fade->addWidget(b);
    scroll.setWidget(fade);
    scroll.show();
    test::drainEvents();
    scroll.verticalScrollBar()->setValue(1000);
    test::drainEvents();

    fade->setDuration(200);
    fade->setCurrentWidget(b);
    const QList<SnapshotTransition*> shown = fade->findChildren<SnapshotTransition*>();
    ASSERT_EQ(shown.size(), 1);
    // The viewport's part of the 5,000 tall page, not all of it.
    EXPECT_EQ(shown[0]->geometry(), fade->visibleRegion().boundingRect());
    EXPECT_EQ(shown[0]->width(), fade->width());
    // In the page's own coordinates the visible part starts at the scroll offset.
    EXPECT_EQ(shown[0]->geometry().top(), 1000);
    EXPECT_LE(shown[0]->height(), scroll.viewport()->height());
    fade->skipAnimation();
}

TEST(CrossFadeTest, AWidgetNotYetAddedIsAdopted)
{
    CrossFade fade;
    auto* a = new QWidget;
    fade.setCurrentWidget(a);
    EXPECT_EQ(fade.currentWidget(), a);
    EXPECT_EQ(a->parentWidget(), &fade);
}

} // namespace
} // namespace tavora
