#include "src/shared/widgets/cross_fade.h"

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
    test::drainEvents();
    EXPECT_TRUE(fade.findChildren<SnapshotTransition*>().isEmpty());

    fade.setCurrentWidget(a); // already current: no change
    EXPECT_EQ(changed.count(), 2);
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
