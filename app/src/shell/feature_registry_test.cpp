/*
 * Tests the registry's screens, commands, window states, palette groups, phrases and index loads,
 * and the openScreen() helper that works on a CommandEnvironment. The fixture registers a page
 * "set" and an opener "editor", both of which note their calls in `opened`, over a navigator that
 * already holds one page. Tests then open screens and compare the navigator's depth and the
 * recorded calls. The index-load test holds one load open by hand to show that the loads overlap.
 */
#include "src/shell/feature_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/command_environment.h"
#include "src/shell/window_states.h"
#include "tests/support/test_support.h"

namespace tavora::test {
namespace {

// A registry with one page and one opener, over a navigator.
struct Registry : ::testing::Test {
    // Members are destroyed in reverse order, so the registry goes before the engine it refers to,
    // and the engine before the directory that holds its files.
    QTemporaryDir dir;
    EngineContext engine{QStringLiteral("main"), AppPaths::under(dir.path())};
    FeatureRegistry registry{engine};
    PageStack navigator;
    QStringList opened;

    void SetUp() override
    {
        // Removes the transition, so the tests can check top() and depth() right after a push or a
        // click.
        navigator.setTransitionDuration(0);
        // A base page puts the starting depth at 1. Back at 1 therefore means that the opened page
        // was popped.
        navigator.push(new QWidget);
        registry.addPage(QStringLiteral("set"), [this](WindowTree&, const ScreenRequest& r) {
            opened << "page " + r.text("setId");
            auto* page = new QPushButton(QStringLiteral("leave"));
            // Copies the callback out of the request, since `r` is only a reference for the
            // duration of the factory call.
            QObject::connect(page, &QPushButton::clicked, page, [back = r.onBack] { back(); });
            return page;
        });
        registry.addOpener(QStringLiteral("editor"),
                           [this](WindowTree&, PageStack& nav, const ScreenRequest& r) {
                               opened << "opener " + r.text("setId");
                               // Checks that open() hands its own navigator on to the opener.
                               EXPECT_EQ(&nav, &navigator);
                           });
    }

    // The registry never reads the window itself; its factories get it.
    WindowTree& window() { return *m_window; }
    WindowTree* m_window = static_cast<WindowTree*>(static_cast<void*>(&navigator));
};

TEST_F(Registry, EachScreenHasOneOwnerAndUnknownScreensArePlaceholders)
{
    // SetUp() already registered "set" as a page, so a second page is refused, and so is an opener
    // under the same id below.
    EXPECT_FALSE(registry.addPage(QStringLiteral("set"),
                                  [](WindowTree&, const ScreenRequest&) { return new QWidget; }));
    EXPECT_FALSE(registry.addOpener(QStringLiteral("set"),
                                    [](WindowTree&, PageStack&, const ScreenRequest&) {}));
    // An empty factory is refused and leaves no trace, so the id still counts as unregistered.
    EXPECT_FALSE(registry.addPage(QStringLiteral("nothing"), {}));
    EXPECT_FALSE(registry.hasScreen(QStringLiteral("nothing")));

    // An opener is no page: the router cannot show it.
    EXPECT_EQ(registry.makePage(window(), screenRequest(QStringLiteral("editor"), "Editor")),
              nullptr);
    // The page is not pushed anywhere and so has no parent to delete it; the unique_ptr does.
    std::unique_ptr<QWidget> placeholder(registry.makePageOrPlaceholder(
        window(), screenRequest(QStringLiteral("quiz"), QStringLiteral("Live quiz"))));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->findChild<QLabel*>("placeholderTitle")->text(), "Live quiz");
    // This request carries no `onBack`, so the placeholder has no back button. Going through
    // open() instead would supply one.
    EXPECT_EQ(placeholder->findChild<QPushButton*>("placeholderBack"), nullptr);
}

TEST_F(Registry, OpeningPushesThePageWithAWayBackOrRunsTheOpener)
{
    QWidget* page = registry.open(window(), navigator,
                                  screenRequest(QStringLiteral("set"), "Set", {{"setId", "s1"}}));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(navigator.top(), page);
    // The click runs the `onBack` that open() filled in, which pops the page and takes the depth
    // from 2 to 1.
    QTest::mouseClick(static_cast<QPushButton*>(page), Qt::LeftButton);
    EXPECT_EQ(navigator.depth(), 1);

    EXPECT_EQ(registry.open(window(), navigator,
                            screenRequest(QStringLiteral("editor"), "Editor", {{"setId", "s2"}})),
              nullptr);
    // The opener in SetUp() pushes nothing, and open() adds no page of its own after running one.
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(opened, (QStringList{"page s1", "opener s2"}));

    // Nobody's screen: a placeholder titled by the request, which leads back.
    QWidget* stand =
        registry.open(window(), navigator, screenRequest(QStringLiteral("quiz"), "Live quiz"));
    ASSERT_EQ(navigator.top(), stand);
    // The button exists here because open() gave the request a way back before building the
    // placeholder.
    QTest::mouseClick(stand->findChild<QPushButton*>("placeholderBack"), Qt::LeftButton);
    EXPECT_EQ(navigator.depth(), 1);
}

TEST_F(Registry, CommandsScreensAndWindowStatesFollowRegistrationOrder)
{
    const auto command = [](const char* title) {
        PaletteCommand c;
        c.title = QString::fromLatin1(title);
        return c;
    };
    registry.addCommands([&](const CommandEnvironment&) {
        return QList<PaletteCommand>{command("a"), command("b")};
    });
    registry.addCommands(
        [&](const CommandEnvironment&) { return QList<PaletteCommand>{command("c")}; });
    QStringList titles;
    for (const PaletteCommand& c : registry.commands(CommandEnvironment{}))
        titles << c.title;
    // The first builder's two entries stay together and come before the second builder's "c".
    EXPECT_EQ(titles, (QStringList{"a", "b", "c"}));

    registry.addSearchableScreen({"Typing trainer",
                                  "keyboard",
                                  {"typing"},
                                  screenRequest("typingTrainer", "Typing trainer")});
    ASSERT_EQ(registry.searchableScreens().size(), 1);
    EXPECT_EQ(registry.searchableScreens()[0].request.screen, "typingTrainer");

    struct First {};
    struct Second {
        explicit Second(First* f) : first(f) {}
        First* first;
    };
    // The second maker looks up the object that the first one made. It works only because
    // makeWindowStates() runs the makers in registration order, a rule that features with
    // dependent window objects rely on.
    registry.addWindowState([](WindowStates& s) { s.own(std::make_unique<First>()); });
    registry.addWindowState(
        [](WindowStates& s) { s.own(std::make_unique<Second>(s.find<First>())); });
    WindowStates states(engine, false);
    registry.makeWindowStates(states);
    ASSERT_NE(states.find<Second>(), nullptr);
    EXPECT_EQ(states.find<Second>()->first, states.find<First>());
}

TEST_F(Registry, PaletteGroupsHaveOneOwnerAndPhrasesComeInRegistrationOrder)
{
    EXPECT_TRUE(registry.addPaletteGroup({"import", "Import", "upload_file", {}, 400, {}}));
    // The id alone decides: a different title and number do not make it a new group, and the list
    // below still shows "Import".
    EXPECT_FALSE(registry.addPaletteGroup({"import", "Again", "", {}, 10, {}}));
    EXPECT_FALSE(registry.addPaletteGroup({"", "No id", "", {}, 10, {}}));
    EXPECT_TRUE(registry.addPaletteGroup({"games", "Games", "", {}, 500, {}}));
    QStringList groups;
    for (const PaletteGroup& group : registry.paletteGroups())
        groups << group.title;
    EXPECT_EQ(groups, (QStringList{"Import", "Games"}));

    const auto phrase = [](const char* prefix) {
        FreeTextTemplate t;
        t.prefixes = {QString::fromLatin1(prefix)};
        return t;
    };
    registry.addFreeTextTemplates(
        [&](const CommandEnvironment&) { return QList<FreeTextTemplate>{phrase("new set ")}; });
    registry.addFreeTextTemplates({}); // ignored
    registry.addFreeTextTemplates(
        [&](const CommandEnvironment&) { return QList<FreeTextTemplate>{phrase("new map ")}; });
    // Each template may hold several prefixes, so they are joined into one flat list for the
    // comparison.
    QStringList prefixes;
    for (const FreeTextTemplate& t : registry.freeTextTemplates(CommandEnvironment{}))
        prefixes += t.prefixes;
    EXPECT_EQ(prefixes, (QStringList{"new set ", "new map "}));
}

TEST_F(Registry, IndexLoadsRunTogetherAndFailuresAreLogged)
{
    LogCapture log;
    Completer<bool> mindmapsDone;
    QStringList started;
    registry.addIndexLoad("Mind-map index load", [&]() -> QCoro::Task<> {
        started << "mindmaps";
        // The copy lives in the coroutine frame and shares its state with `mindmapsDone`, so
        // complete() on the original resumes this wait.
        const auto waiting = mindmapsDone;
        co_await waiting.wait();
    });
    registry.addIndexLoad("Note index refresh", [&]() -> QCoro::Task<> {
        started << "notes";
        throw std::runtime_error("offline");
        // Never reached, but it makes the lambda a coroutine. The exception is then stored in the
        // task and appears when it is awaited, instead of leaving the call itself.
        co_return;
    });
    registry.addIndexLoad("nothing", {}); // ignored
    auto loading = registry.loadIndexes();
    bool finished = false;
    // The lambda captures nothing and takes the task as a parameter. Parameters move into the
    // coroutine frame, whereas captures would die with the temporary lambda at the end of this
    // statement.
    detach(
        [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
            co_await std::move(t);
            done = true;
        }(std::move(loading), finished),
        "index loads");
    drainEvents();
    // "notes" has started although the first load is still waiting, which shows that the loads are
    // not run one after another.
    EXPECT_EQ(started, (QStringList{"mindmaps", "notes"}));
    // One load has already failed, yet the whole is not finished until the waiting one is done.
    EXPECT_FALSE(finished);
    mindmapsDone.complete(true);
    ASSERT_TRUE(runUntil([&] { return finished; }));
    // The line is the name given at registration, then " failed: ", then the exception's text.
    EXPECT_TRUE(log.contains("Note index refresh failed: offline"));
}

TEST_F(Registry, TheEnvironmentOpensThroughItsOpenerOrPushesAPlaceholder)
{
    CommandEnvironment env;
    QList<QWidget*> pushed;
    env.push = [&](QWidget* page) { pushed << page; };
    // With no `openScreen` in the environment, the helper builds the placeholder itself and hands
    // it to `push`.
    QWidget* stand = openScreen(env, "focus", "Focus session");
    ASSERT_EQ(pushed, QList<QWidget*>{stand});
    EXPECT_EQ(stand->findChild<QLabel*>("placeholderTitle")->text(), "Focus session");
    // `push` only recorded the pointer, so nothing else owns the page.
    delete stand;

    ScreenRequest seen;
    env.openScreen = [&](ScreenRequest r) -> QWidget* {
        seen = r;
        return nullptr;
    };
    openScreen(env, "test", "Test", {{"setId", "s9"}});
    EXPECT_EQ(seen.screen, "test");
    EXPECT_EQ(seen.title, "Test");
    EXPECT_EQ(seen.text("setId"), "s9");
    // Still the one page from the first half: once `openScreen` is set, the request goes there and
    // `push` is not called.
    EXPECT_EQ(pushed.size(), 1);
}

} // namespace
} // namespace tavora::test
