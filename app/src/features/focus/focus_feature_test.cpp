/*
 * Checks the wiring of the focus feature on a fake clock: which session a window gets, what
 * becomes of it when the window is released, and that a desktop without a tray still leaves a
 * working session. Time is moved with clock.advance, so the remaining times can be compared
 * exactly.
 */
#include "focus_feature.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "focus_session_provider.h"
#include "focus_tray.h"
#include "src/core/engine_context.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"
#include "tests/support/test_support.h"

using namespace std::chrono_literals;

namespace tavora::focus {
namespace {

TEST(FocusFeature, TheEngineViewUsesTheEnginesSessionAndOtherWindowsTheirOwn)
{
    QTemporaryDir dir;
    EngineContext engine("main", AppPaths::under(dir.path()));
    auto owned = std::make_unique<FakeClock>();
    // Taken before the move below: the engine owns the clock from then on, and the test still
    // needs to advance it.
    FakeClock& clock = *owned;
    engine.setClock(std::move(owned));
    FeatureRegistry registry(engine);
    registerFeature(registry);

    WindowStates engineView(engine, true);
    WindowStates other(engine, false);
    registry.makeWindowStates(engineView);
    registry.makeWindowStates(other);
    FocusSessionProvider* shared = engineView.find<FocusSessionProvider>();
    FocusSessionProvider* own = other.find<FocusSessionProvider>();
    ASSERT_TRUE(shared && own);
    EXPECT_EQ(shared, &engine.service<FocusSessionProvider>());
    EXPECT_NE(own, shared);

    // Both tick on the engine's clock.
    shared->startSession({});
    own->startSession({});
    clock.advance(3s);
    // A default session starts at 25 minutes, so 1500 s less the 3 s advanced.
    EXPECT_EQ(shared->remaining(), 1497s);
    EXPECT_EQ(own->remaining(), 1497s);

    // A window that goes disposes its own session; the engine's keeps running.
    other.release();
    engineView.release();
    EXPECT_FALSE(own->hasTicker());
    EXPECT_TRUE(shared->hasTicker());
    clock.advance(1s);
    EXPECT_EQ(shared->remaining(), 1496s);
    // Still 1497 s, as its ticker stopped on release, while the shared session lost another
    // second.
    EXPECT_EQ(own->remaining(), 1497s);
    shared->dispose();
}

TEST(FocusFeature, WithoutATrayOnTheDesktopTheAppGoesOnAndSaysSoOnce)
{
    QTemporaryDir dir;
    EngineContext engine("main", AppPaths::under(dir.path()));
    engine.setClock(std::make_unique<FakeClock>());
    FeatureRegistry registry(engine);
    registerFeature(registry);
    ASSERT_FALSE(FocusTrayManager::desktopHasTray()); // the offscreen platform has none
    // Must exist before startFocusTray runs, or the line would not be captured.
    test::LogCapture log;
    EXPECT_EQ(startFocusTray(engine), nullptr);
    EXPECT_EQ(log.lines().filter(QStringLiteral("no tray")).size(), 1);
    // The session itself is there all the same.
    engine.service<FocusSessionProvider>().startSession({});
    EXPECT_TRUE(engine.service<FocusSessionProvider>().active());
    engine.service<FocusSessionProvider>().dispose();
}

} // namespace
} // namespace tavora::focus
