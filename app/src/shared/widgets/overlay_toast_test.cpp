/*
 * Steps a toast's timeout by hand through a fake clock, so no test waits in real time.
 */
#include "src/shared/widgets/overlay_toast.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tavora {
namespace {

TEST(OverlayToastTest, ShowsCentredAndANewToastRestartsTheTime)
{
    FakeClock clock;
    QWidget window;
    window.resize(400, 300);
    auto* toast = new OverlayToast(&window, clock);
    window.show();
    EXPECT_EQ(OverlayToast::of(&window), toast);
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));

    toast->showToast("Copied", "check", 1000ms);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->geometry().center().x(), window.rect().center().x());
    clock.advance(800ms);
    toast->showToast("Saved", {}, 1000ms);
    EXPECT_EQ(clock.pendingCount(), 1);
    // This is 1600 ms after the first toast but only 800 ms into the second, so a surviving first
    // timer of 1000 ms would have hidden it already.
    clock.advance(800ms);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), "Saved");
    clock.advance(200ms);
    EXPECT_FALSE(toast->isVisible());

    toast->showToast("Again");
    toast->hideToast();
    EXPECT_FALSE(toast->isVisible());
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace
} // namespace tavora
