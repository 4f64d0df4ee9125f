#include "src/multi_view_app.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/providers/home_state.h"
#include "src/shared/data/data_services.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_states.h"
#include "tests/support/test_support.h"

namespace tavora::test {
namespace {

// A feature's per-window object: the engine's own for the engine's view, else one per window.
struct WindowThing {};
struct EngineThing : WindowThing {};

TEST(TavoraMultiViewRoot, FollowsViewsWithoutRebuildingForASizeChange)
{
    QTemporaryDir dir;
    EngineContext engine(QStringLiteral("main"), AppPaths::under(dir.path()));
    defineDataServices(engine);
    QWidget implicitView, second, third;
    engine.attachView(&implicitView);
    QList<QWidget*> views{&implicitView, &second};
    FeatureRegistry features(engine);
    int made = 0;
    int removed = 0;
    features.addWindowState([&made, &removed](WindowStates& states) {
        if (states.servesEngineView()) {
            states.lend<WindowThing>(states.engine().service<EngineThing>());
            return;
        }
        ++made;
        states.own(std::make_unique<WindowThing>(), [&removed](WindowThing&) { ++removed; });
    });
    WindowThing& entryThing = engine.service<EngineThing>();
    const auto thingOf = [](WindowStates* states) {
        return states ? states->find<WindowThing>() : nullptr;
    };
    TavoraMultiViewRoot root(engine, features, [&views] { return views; });
    root.start();

    ASSERT_EQ(root.views().size(), 2);
    EXPECT_EQ(thingOf(root.statesFor(&implicitView)), &entryThing);
    EXPECT_NE(thingOf(root.statesFor(&second)), &entryThing);
    HomeState* firstHome = root.homeStateFor(&implicitView);
    HomeState* secondHome = root.homeStateFor(&second);
    ASSERT_TRUE(firstHome && secondHome);
    EXPECT_NE(firstHome, secondHome);
    EXPECT_EQ(&WindowTree::of(root.treeFor(&second)->app())->homeState(), secondHome);
    EXPECT_EQ(&root.treeFor(&second)->states(), root.statesFor(&second));

    // A resize: nothing rebuilt, nothing made.
    root.onViewsChanged();
    EXPECT_EQ(root.homeStateFor(&implicitView), firstHome);
    EXPECT_EQ(root.homeStateFor(&second), secondHome);
    EXPECT_EQ(made, 1);

    // The implicit view goes and comes back: the engine's object survives but is not handed
    // out again; a new view gets state of its own.
    views = {&second, &third};
    root.onViewsChanged();
    EXPECT_EQ(root.homeStateFor(&implicitView), nullptr);
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(root.homeStateFor(&second), secondHome);
    ASSERT_NE(root.homeStateFor(&third), nullptr);
    EXPECT_NE(thingOf(root.statesFor(&third)), &entryThing);
    views = {&second, &third, &implicitView};
    root.onViewsChanged();
    EXPECT_NE(thingOf(root.statesFor(&implicitView)), &entryThing);
    EXPECT_NE(root.homeStateFor(&implicitView), nullptr);

    // A view that goes runs its own objects' removal steps.
    views = {&third, &implicitView};
    root.onViewsChanged();
    EXPECT_EQ(root.statesFor(&second), nullptr);
    EXPECT_EQ(removed, 1);

    views.clear();
    root.onViewsChanged();
    EXPECT_TRUE(root.views().isEmpty());
}

} // namespace
} // namespace tavora::test
