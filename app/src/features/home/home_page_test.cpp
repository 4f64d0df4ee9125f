/*
 * Drives the home page in a real window tree over a fake backend and checks its spinner, keys,
 * tabs, fades, layout, top bar, offline banner and cached figures. The base fixture builds the
 * engine, registers the features and only then starts the window and its page. A derived fixture
 * first seeds a library with its cache, then blocks the file queue with a semaphore, so that a
 * test can look at the page while it has nothing but the cache. Much of the work ends in a later
 * turn of the event loop, so tests go through runUntil(), drainEvents() or await() before they
 * check a result.
 */
#include "home_page.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app_backdrop.h"
#include "cloud_timeout_banner.h"
#include "deck_carousel.h"
#include "home_bolt_button.h"
#include "home_cache_view.h"
#include "home_feature.h"
#include "home_page_content.h"
#include "src/app.h"
#include "src/features/focus/focus_feature.h"
#include "src/features/library/library_screens.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/zendro_tutorial_service.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/storage/home_cache.h"
#include "src/shared/widgets/cross_fade.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/adaptive_navigation.h"
#include "src/shell/feature_registry.h"
#include "src/shell/window_actions.h"
#include "today_dashboard.h"
#include "today_plan_card.h"
#include "tutorial_button.h"

using namespace std::chrono_literals;

namespace tavora::home {
namespace {

// A window of an engine with the home and tour features and a stand-in library tab, its
// library on a fake backend (signed in as "u1").
class HomePageTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        // The cache tests read and write the home cache under this same user id.
        backend().user = QStringLiteral("u1");
        features = std::make_unique<FeatureRegistry>(engine->context);
        onboarding::registerFeature(*features);
        registerFeature(*features);
        // Without a page for this screen the Library tab would show a placeholder; the tab test
        // knows this page by its object name.
        features->addPage(QString::fromLatin1(library::kLibraryTabScreen),
                          [](WindowTree&, const ScreenRequest&) {
                              auto* page = new QLabel(QStringLiteral("The library"));
                              page->setObjectName(QStringLiteral("libraryTabPage"));
                              return page;
                          });
        // The same view is the only window the root's lister returns in startWindow().
        engine->context.attachView(&view);
    }

    void TearDown() override
    {
        // The page was built on the root's tree and the root on the engine's context, so they go
        // in that order, before the base fixture is torn down.
        page.reset();
        root.reset();
        test::FlashRepositoryTest::TearDown();
    }

    // Starts the window; its library is not loaded until the event loop turns.
    void startWindow()
    {
        root = std::make_unique<TavoraMultiViewRoot>(engine->context, *features,
                                                     [this] { return QList<QWidget*>{&view}; });
        root->start();
        // home(), navigator() and the page's constructor calls all go through this raw pointer, so
        // the window has to be started before any of them is used.
        tree = root->treeFor(&view);
    }

    // Starts the window unless the test has done so, then turns the event loop until the page has
    // built its content, which is null before that.
    HomePage& openHome(QSize size = {1280, 800})
    {
        if (!root)
            startWindow();
        page = std::make_unique<HomePage>(*tree);
        page->resize(size);
        page->show();
        EXPECT_TRUE(test::runUntil([this] { return page->content() != nullptr; }));
        // Ends a fade left from building the content, so that a later isAnimating() tells of a
        // fade the test itself caused.
        content()->tabFade()->skipAnimation();
        return *page;
    }

    HomeState& home() const { return tree->homeState(); }
    HomePageContent* content() const { return page->content(); }
    PageStack* navigator() const { return tree->app()->routerView()->navigator(); }

    // Draining the events lets the work a key has posted finish, so callers can check its effect
    // on the next line.
    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(page.get(), Qt::Key(key), modifiers);
        test::drainEvents();
    }

    // Declared before the root and the page, hence destroyed after them: the root's window lister
    // hands out its address.
    QWidget view;
    std::unique_ptr<FeatureRegistry> features;
    std::unique_ptr<TavoraMultiViewRoot> root;
    WindowTree* tree = nullptr;
    std::unique_ptr<HomePage> page;
};

// Builds the page by hand, since openHome() would wait for the very content that has to be absent
// here.
TEST_F(HomePageTest, OnlyASpinnerAndNoKeysUntilTheLibraryIsLoaded)
{
    startWindow();
    ASSERT_FALSE(home().isReady());
    page = std::make_unique<HomePage>(*tree);
    EXPECT_TRUE(page->showsSpinner());
    EXPECT_EQ(page->content(), nullptr);
    // The navigator may not exist this early; no navigator counts as depth 0, both here and in the
    // check after the keys.
    const int depth = navigator() ? navigator()->depth() : 0;
    const int syncs = backend().syncRequests;
    // A tab key, a plain letter and the sync key; the tab, the screen stack and the sync count
    // checked below must stay as they were.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_2, Qt::ControlModifier}, std::pair{Qt::Key_F, Qt::NoModifier},
          std::pair{Qt::Key_S, Qt::ControlModifier}}) {
        // Sent directly rather than with QTest::keyClick, because the test has to ask the event
        // afterwards whether the page took it.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(page.get(), &event);
        EXPECT_FALSE(event.isAccepted());
    }
    EXPECT_EQ(home().selectedTab(), 0);
    EXPECT_EQ(navigator() ? navigator()->depth() : 0, depth);
    EXPECT_EQ(backend().syncRequests, syncs);

    // Nothing has turned the event loop since the window started; these waits do, which lets the
    // load end and the content take the spinner's place.
    ASSERT_TRUE(test::runUntil([this] { return home().isReady(); }));
    EXPECT_TRUE(test::runUntil([this] { return !page->showsSpinner(); }));
    EXPECT_NE(page->content(), nullptr);
}

// Watches the page's first frame: whether the AI question was there when it was painted.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(QWidget& window) : m_window(window) {}

    bool painted = false;
    bool questionBeforeFrame = false;

protected:
    // Installed on the application, the filter sees a paint event before its receiver does. The
    // first paint of an AppBackdrop stands for the first frame; `painted` then stays set, so later
    // frames can't change the answer.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!painted && event->type() == QEvent::Paint && qobject_cast<AppBackdrop*>(watched)) {
            painted = true;
            questionBeforeFrame =
                m_window.findChild<QWidget*>(QStringLiteral("aiDataConsentDialog")) != nullptr;
        }
        // Only watches: the event still goes on to its receiver.
        return false;
    }

private:
    QWidget& m_window;
};

TEST_F(HomePageTest, TheAiQuestionComesAfterThePagesFirstFrame)
{
    startWindow();
    // The dialog is searched for below the view, the page's parent in this test.
    FirstFrameWatch watch(view);
    qApp->installEventFilter(&watch);
    view.resize(1280, 800);
    view.show();
    page = std::make_unique<HomePage>(*tree, &view);
    page->resize(view.size());
    page->show();
    // The wait ends once the question is there. With `painted` set and `questionBeforeFrame`
    // clear, the order is then proved: first the frame, then the question.
    EXPECT_TRUE(test::runUntil([this] {
        return view.findChild<QWidget*>(QStringLiteral("aiDataConsentDialog")) != nullptr;
    }));
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.painted);
    EXPECT_FALSE(watch.questionBeforeFrame);
    EXPECT_FALSE(page->showsSpinner());
}

// Listens to all the page's actions at once, so a key that fires a second or a wrong action fails
// just like one that fires none.
TEST_F(HomePageTest, EachKeyTriggersItsCommandsOneAction)
{
    // The focus feature's command, and one more feature's, as registered for every window.
    focus::registerFeature(*features);
    // Both commands are registered before openHome() starts the window, so that the page finds
    // them when it makes its actions.
    CommandAction other;
    other.id = QStringLiteral("other.settings");
    other.entry.title = QStringLiteral("Settings");
    other.keys = commandKeys(Qt::Key_Comma, true);
    other.scope = KeyScope::home;
    // Does nothing, as this test counts triggers and not effects.
    other.run = [](const CommandEnvironment&) {};
    ASSERT_TRUE(features->addAction(other));
    openHome();
    page->activateWindow();
    // Qt runs a window's shortcuts only while that window is active, so keys sent before this
    // would be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), 60000));

    // Keyed by object name, or by text for an action without one; that is why the table names "New
    // folder" by its text. The map holds plain pointers, which are deleted at the end of the test.
    QHash<QString, QSignalSpy*> spies;
    for (QAction* action : page->actions())
        spies.insert(action->objectName().isEmpty() ? action->text() : action->objectName(),
                     new QSignalSpy(action, &QAction::triggered));
    const auto ctrl = Qt::ControlModifier;
    const auto meta = Qt::MetaModifier;
    const auto shift = Qt::ShiftModifier;
    // Each row gives a key and the one action it may trigger. Rows without an action check that a
    // missing or an extra modifier leaves the key without a command, as with plain S or Shift+F.
    const struct {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* action; // none: no command
    } cases[] = {
        {"F", Qt::Key_F, {}, "focus.start"},
        {"Shift+F", Qt::Key_F, shift, nullptr},
        {"Ctrl+1", Qt::Key_1, ctrl, "home.today"},
        {"Ctrl+2", Qt::Key_2, ctrl, "home.library"},
        {"Meta+2", Qt::Key_2, meta, "home.library"},
        {"Ctrl+3", Qt::Key_3, ctrl, "home.search"},
        {"Ctrl+F", Qt::Key_F, ctrl, "home.search"},
        {"Ctrl+Shift+F", Qt::Key_F, ctrl | shift, "home.search"},
        {"Ctrl+,", Qt::Key_Comma, ctrl, "other.settings"},
        {"Ctrl+S", Qt::Key_S, ctrl, "library.sync"},
        {"Ctrl+Shift+S", Qt::Key_S, ctrl | shift, "library.sync"},
        {"Meta+S", Qt::Key_S, meta, "library.sync"},
        {"Ctrl+Shift+N", Qt::Key_N, ctrl | shift, "New folder"},
        {"Ctrl+N", Qt::Key_N, ctrl, nullptr},
        {"N", Qt::Key_N, {}, nullptr},
        {"S", Qt::Key_S, {}, nullptr},
        {"1", Qt::Key_1, {}, nullptr},
        {"Ctrl+4", Qt::Key_4, ctrl, nullptr},
    };
    for (const auto& c : cases) {
        // Counts start from zero for each key, so a trigger from the row before can't pass for
        // this one.
        for (QSignalSpy* spy : std::as_const(spies))
            spy->clear();
        // The command of an earlier row may have moved the focus or opened a screen, so window and
        // page are made ready again for each key.
        page->activateWindow();
        page->setFocus();
        press(c.key, c.modifiers);
        // For Ctrl+S the spy of "library.sync" must hold 1 and the others 0; for Ctrl+4, which has
        // no action, they must all hold 0.
        for (auto it = spies.cbegin(); it != spies.cend(); ++it)
            EXPECT_EQ(it.value()->count(), c.action && it.key() == QLatin1String(c.action) ? 1 : 0)
                << c.keys << ": " << it.key().toStdString();
    }
    qDeleteAll(spies);
}

// The test above counts triggers; this one checks what the commands do to the state, the backend
// and the screen stack.
TEST_F(HomePageTest, TheKeysSwitchTabsSyncCreateAndOpenScreens)
{
    focus::registerFeature(*features);
    openHome();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), 60000));
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(home().selectedTab(), 1);
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(home().selectedTab(), 2);
    // Goes back to Today between Ctrl+F and Ctrl+3. Both choose the search tab, and without this
    // the second would pass without doing anything.
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(home().selectedTab(), 0);
    press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(home().selectedTab(), 2);

    // Compared with the count before the key, because the window's start may have asked for a sync
    // already.
    const int syncs = backend().syncRequests;
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(backend().syncRequests, syncs + 1);

    const qsizetype folders = home().folderEntities().size();
    press(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(home().folderEntities().size(), folders + 1);
    // The number is the count of folders after the new one is added: with none before, the name is
    // "Folder 1".
    EXPECT_EQ(home().folderEntities().last()->name, QStringLiteral("Folder %1").arg(folders + 1));

    ASSERT_NE(navigator(), nullptr);
    const int depth = navigator()->depth();
    // Tried before the plain F, while a screen opened by mistake would still show as a deeper
    // stack.
    press(Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(navigator()->depth(), depth);
    press(Qt::Key_F);
    ASSERT_EQ(navigator()->depth(), depth + 1);
    EXPECT_EQ(navigator()->top()->accessibleName(), "Focus");
}

TEST_F(HomePageTest, EachTabShowsItsFeaturesPageOrATitledPlaceholder)
{
    openHome();
    onboarding::ZendroTutorialService* tour = onboarding::tutorialOf(*tree);
    ASSERT_NE(tour, nullptr);

    // Today is the dashboard; the tour points at its create tile, also after a rebuild.
    QWidget* today = content()->tabBody();
    auto* dashboard = qobject_cast<TodayDashboard*>(today);
    ASSERT_NE(dashboard, nullptr);
    ASSERT_NE(dashboard->createTile(), nullptr);
    EXPECT_EQ(tour->target(QString::fromLatin1(onboarding::targets::kCreateTile)),
              dashboard->createTile());
    EXPECT_EQ(tour->target(QString::fromLatin1(onboarding::targets::kTodaySection)), today);
    // A new backdrop sets off the rebuild. The Today body has to be the same object afterwards, or
    // the dashboard pointer taken above would no longer be the one on show.
    home().selectBackdrop(QStringLiteral("mirel_pure"));
    content()->tabFade()->skipAnimation();
    ASSERT_EQ(content()->tabBody(), today);
    EXPECT_EQ(tour->target(QString::fromLatin1(onboarding::targets::kCreateTile)),
              dashboard->createTile());

    home().selectTab(1);
    EXPECT_EQ(content()->tabBody()->objectName(), "libraryTabPage");
    EXPECT_EQ(content()->shownTab(), 1);

    // No page is registered for these two tabs in this fixture, so each shows a placeholder that
    // carries the title of its screen request as its accessible name.
    const struct {
        int tab;
        const char* title;
    } placeholders[] = {{2, "Search"}, {3, "Profile"}};
    for (const auto& p : placeholders) {
        home().selectTab(p.tab);
        auto* placeholder =
            content()->tabBody()->findChild<QWidget*>(QStringLiteral("placeholderPage"));
        ASSERT_NE(placeholder, nullptr) << p.title;
        EXPECT_EQ(placeholder->accessibleName(), p.title);
    }

    // Index 7 lies beyond the four tabs, so homeTabRequest() has no screen for it and the body
    // falls back to a "Coming soon" page marked with the index.
    home().selectTab(7);
    EXPECT_EQ(content()->tabBody()->property("homeTab").toString(), "placeholder-7");
    auto* soon = content()->tabBody()->findChild<QLabel*>(QStringLiteral("comingSoonTitle"));
    ASSERT_NE(soon, nullptr);
    EXPECT_EQ(soon->text(), "Coming soon");
}

// Checks the fades without turning the event loop after a switch, while they are still under way.
TEST_F(HomePageTest, TabsAndBackdropsCrossFade)
{
    openHome();
    EXPECT_EQ(content()->tabFade()->duration(), 260);
    EXPECT_EQ(content()->backdropFade()->duration(), 420);
    EXPECT_EQ(content()->backdrop()->layer(), BackdropLayer::mirelAurora);

    home().selectTab(1);
    EXPECT_TRUE(content()->tabFade()->isAnimating());
    home().selectBackdrop(QStringLiteral("mirel_minimal"));
    EXPECT_TRUE(content()->backdropFade()->isAnimating());
    // The new backdrop counts as the current one from the moment it is chosen, not from the end of
    // the fade.
    EXPECT_EQ(content()->backdrop()->layer(), BackdropLayer::mirelMinimal);
    EXPECT_EQ(content()->backdropFade()->currentWidget(), content()->backdrop());
    // Once the events are drained a single backdrop may be left in the content, so switching
    // doesn't pile them up.
    test::drainEvents();
    EXPECT_EQ(content()->findChildren<AppBackdrop*>().size(), 1);
}

// Resizes one page through the widths, so the layout also has to follow changes in both its
// paddings and its column.
TEST_F(HomePageTest, WidthClassesSetThePaddingsAndTheColumnStaysCentred)
{
    // Widths next to the steps in the padding: 599 and 600 share their paddings and differ only in
    // width, while from 1099 to 1100 the sides go from 48 to 96 and the vertical padding from 28
    // to 40.
    const struct {
        int width;
        int horizontal;
        int vertical;
        int barSide;
    } cases[] = {
        {599, 24, 28, 16},  {600, 24, 28, 16},  {1099, 48, 28, 48},
        {1100, 96, 40, 96}, {1280, 96, 40, 96}, {1700, 96, 40, 96},
    };
    openHome();
    for (const auto& c : cases) {
        page->resize(c.width, 800);
        test::drainEvents();
        QWidget* host = content()->body()->widget();
        const QMargins margins = host->layout()->contentsMargins();
        EXPECT_EQ(margins, QMargins(c.horizontal, c.vertical, c.horizontal, c.vertical)) << c.width;
        // The bar spans the window and not the scrolled host: at 1100 it starts at 96 and is 1100
        // - 192 = 908 wide.
        EXPECT_EQ(content()->topBar()->geometry(), QRect(c.barSide, 8, c.width - 2 * c.barSide, 40))
            << c.width;
        const QRect column = content()->bodyColumn()->geometry();
        // The Today tab may be taller than the window: the body's scroll bar takes its share.
        EXPECT_EQ(column.width(), std::min(host->width() - 2 * c.horizontal, 1240)) << c.width;
        // QRect::center() rounds down: a column from 96 to 1183 in a host 1280 wide has its centre
        // at 639, against 640, hence the tolerance of one pixel.
        EXPECT_NEAR(column.center().x(), host->width() / 2, 1) << c.width;
    }
}

TEST_F(HomePageTest, TheTopBarFollowsTheBackdropAndNamesCtrlK)
{
    openHome();
    EXPECT_EQ(content()->boltButton()->text(), "Ctrl K");
    // The backdrop the page starts with calls for dark text on the bar; "mirel_pure" turns both
    // buttons light at once.
    EXPECT_FALSE(content()->boltButton()->lightForeground());
    EXPECT_FALSE(content()->tutorialButton()->lightForeground());
    home().selectBackdrop(QStringLiteral("mirel_pure"));
    EXPECT_TRUE(content()->boltButton()->lightForeground());
    EXPECT_TRUE(content()->tutorialButton()->lightForeground());

    // The navigation panel opens on the selected tab and picks tabs.
    home().selectTab(2);
    content()->navigation()->setExpanded(true);
    // The rows are reached through the sheet, so the test stops here if expanding the panel has
    // not made one.
    ASSERT_NE(content()->navigation()->sheet(), nullptr);
    EXPECT_EQ(content()->navigation()->selectedIndex(), 2);
    // Row 1 is the Library tab. A click has to do two things: select the tab and close the panel.
    content()->navigation()->sheet()->rows().at(1)->click();
    EXPECT_EQ(home().selectedTab(), 1);
    EXPECT_FALSE(content()->navigation()->isExpanded());

    content()->tutorialButton()->click();
    EXPECT_TRUE(onboarding::tutorialOf(*tree)->active());
}

TEST_F(HomePageTest, TheOfflineBannerShowsAfterTheTimeOutUntilClosed)
{
    // Set before the window starts, so the backend's answer is held from the first request. The
    // page still opens, because it doesn't wait for the cloud.
    backend().libraryGate.emplace();
    openHome();
    EXPECT_TRUE(content()->banner()->isHidden());
    // Moves the fixture's clock, so the time-out comes without a real wait of fifteen seconds.
    clock().advance(15s);
    test::drainEvents();
    ASSERT_TRUE(home().cloudLoadTimedOut());
    EXPECT_FALSE(content()->banner()->isHidden());
    EXPECT_EQ(content()->banner()->findChild<QLabel*>(QStringLiteral("cloudTimeoutText"))->text(),
              QString::fromUtf8("Working offline — cloud sync timed out."));

    // Closing clears the timed-out state itself, and the banner's hiding goes with it.
    content()->banner()->closeButton()->click();
    EXPECT_FALSE(home().cloudLoadTimedOut());
    EXPECT_TRUE(content()->banner()->isHidden());
    // Lets the held request end before the fixture is torn down.
    backend().libraryGate->complete(true);
}

// A library of "u1" whose home cache was written by an earlier start, and a window whose own
// read of the library waits behind a job in the file queue until `releaseLibrary`.
class HomeFromCacheTest : public HomePageTest {
protected:
    // Seeds through an engine of its own, which is gone before a test starts its window; what
    // carries over is the library file and the cache beside it.
    void SetUp() override
    {
        HomePageTest::SetUp();
        auto seeder = makeEngine(QStringLiteral("seed"));
        seeder->backend->user = QStringLiteral("u1");
        FlashRepository& library = seeder->repo();
        test::await(library.ensureInitialized());
        // Biology gets two new cards, due at once, and Art one card due in thirty days. The plan's
        // texts in the tests rest on these numbers: 2 cards in 1 set now, 3 cards in 2 sets a
        // month on.
        auto biology = library.createSet(QStringLiteral("Biology"));
        library.addCardToSet(biology->id, QStringLiteral("q1"), QStringLiteral("a"));
        library.addCardToSet(biology->id, QStringLiteral("q2"), QStringLiteral("a"));
        auto art = library.createSet(QStringLiteral("Art"));
        const FlashCard later =
            library.addCardToSet(art->id, QStringLiteral("q"), QStringLiteral("a"));
        library.updateCardReview(art->id, later.id, clock().now().addDays(30), 30);
        // First the repository has to finish its changes, then the file queue the jobs that came
        // of them; only after both is the cache sure to be on disk.
        test::await(library.settled());
        drainHub();
        ASSERT_TRUE(homecache::read(filePath(), QStringLiteral("u1")));
        seeder.reset();
    }

    void TearDown() override
    {
        // A job still waiting at the gate would block the file queue while the engine is taken
        // down. Does nothing if the test has released it already.
        releaseLibrary();
        HomePageTest::TearDown();
    }

    // Jobs run in the order they were queued, so when this empty one is done, those queued before
    // it are done too.
    void drainHub()
    {
        test::await(hub().runInOrder<int>([] { return 0; }));
    }

    // Has to be called before startWindow(), so that the window's read of the library is queued
    // behind the gate.
    void holdLibrary()
    {
        m_gate = std::make_shared<QSemaphore>();
        // The semaphore starts at zero, so acquire() blocks the queue until releaseLibrary(). The
        // job keeps its own shared pointer, as the fixture drops its one on release.
        detach(hub().runInOrder<int>([gate = m_gate] {
            gate->acquire();
            return 0;
        }),
               QStringLiteral("test gate"));
    }
    void releaseLibrary()
    {
        // Empties `m_gate` before the release, so a second call, as from TearDown(), finds nothing
        // to do.
        if (m_gate)
            std::exchange(m_gate, {})->release();
    }

    // Opens the home while the library is held: the page shows once the cache is read.
    void openFromCache()
    {
        holdLibrary();
        startWindow();
        showPage();
        // Proves that the content on show can't have come from the library itself.
        ASSERT_FALSE(home().isReady());
    }
    // Returns nothing, as ASSERT_TRUE needs; a failed one leaves this helper only and not the test
    // that called it.
    void showPage()
    {
        page = std::make_unique<HomePage>(*tree);
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(test::runUntil([this] { return page->content() != nullptr; }));
    }
    // Taps a cached tile, whose action waits for the library, then lets the library's load end.
    void tapThenEndTheLoad(const QString& title)
    {
        today()->recentCarousel()->tap(indexOf(title));
        test::drainEvents();
        // The wait has to show before the gate opens, or the wait below would pass at once without
        // any action having been held back.
        ASSERT_TRUE(page->showsWaiting());
        releaseLibrary();
        ASSERT_TRUE(test::runUntil([&] { return !page->showsWaiting(); }));
    }

    // Null unless Today is the selected tab, so the helpers built on it are for use on that tab
    // only.
    TodayDashboard* today() const { return qobject_cast<TodayDashboard*>(content()->tabBody()); }
    QStringList titles() const
    {
        QStringList out;
        DeckCarousel* carousel = today()->recentCarousel();
        for (int i = 0; i < carousel->count(); ++i)
            out << carousel->deck(i).title;
        return out;
    }
    // Gives -1 for a title that is not in the carousel. Look it up just before a tap, since the
    // order may change when the library's own sets replace the cached ones.
    int indexOf(const QString& title) const { return int(titles().indexOf(title)); }

    std::shared_ptr<QSemaphore> m_gate;
};

TEST_F(HomeFromCacheTest, TheHomePaintsTheCachesFiguresThenTheLibrarysOwn)
{
    // A cache that is fresh for the file but says something else shows only until the library
    // is in.
    std::optional<HomeCache> cache = homecache::read(filePath(), QStringLiteral("u1"));
    ASSERT_TRUE(cache);
    // Only a name changes and the library file is left alone, so the cache still counts as fresh,
    // and the altered name tells its figures from the library's.
    for (HomeCacheSet& set : cache->sets)
        if (set.name == QStringLiteral("Biology"))
            set.name = QStringLiteral("Biology (cached)");
    ASSERT_TRUE(homecache::write(filePath(), *cache));
    backend().user = QStringLiteral("u1");

    openFromCache();
    EXPECT_FALSE(page->showsSpinner());
    EXPECT_TRUE(titles().contains(QStringLiteral("Biology (cached)")));
    EXPECT_TRUE(titles().contains(QStringLiteral("Art")));
    TodayPlanCard* plan = today()->planCard();
    // The plan fills in after the page is shown; its text is worth reading only when a summary
    // exists and no rebuild is pending.
    ASSERT_TRUE(test::runUntil([&] { return plan->summary() && !plan->rebuildPending(); }));
    EXPECT_EQ(plan->summary()->text(), "2 cards due · 1 set");
    // Thirty days on, the card of Art is due as well: the cache keeps days, not counts.
    const Timestamp start = clock().now();
    clock().setNow(start.addDays(30));
    // Setting the view mode makes the plan count again at the clock's new time: Biology's two
    // cards and Art's one make 3 cards in 2 sets.
    plan->setViewMode(0);
    EXPECT_EQ(plan->summary()->text(), "3 cards due · 2 sets");
    // Puts the time back, so that the library's own count further down is made for the same day as
    // the cached one.
    clock().setNow(start);
    plan->setViewMode(0);
    // The keys wait for the library.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier);
    QCoreApplication::sendEvent(page.get(), &key);
    EXPECT_FALSE(key.isAccepted());

    releaseLibrary();
    // Readiness alone is not enough: the carousel and the plan catch up with the library later, so
    // the wait covers all three.
    ASSERT_TRUE(test::runUntil([&] {
        return home().isReady() && titles().contains(QStringLiteral("Biology")) &&
               !today()->planCard()->rebuildPending();
    }));
    EXPECT_FALSE(titles().contains(QStringLiteral("Biology (cached)")));
    EXPECT_EQ(today()->planCard()->summary()->text(), "2 cards due · 1 set");
    // The same key that was refused over the cache now works.
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(home().selectedTab(), 1);
}

TEST_F(HomeFromCacheTest, ACachedTilesActionWaitsForTheLibraryThenGoesOn)
{
    backend().user = QStringLiteral("u1");
    openFromCache();
    const int depth = navigator()->depth();
    const int biology = indexOf(QStringLiteral("Biology"));
    ASSERT_GE(biology, 0);
    today()->recentCarousel()->tap(biology);
    test::drainEvents();
    // The tap is noted but opens nothing yet: the page shows that it waits, and the stack keeps
    // its depth.
    EXPECT_TRUE(page->showsWaiting());
    EXPECT_EQ(navigator()->depth(), depth);
    // The latest action is the one that goes on, once.
    today()->recentCarousel()->tap(indexOf(QStringLiteral("Art")));

    releaseLibrary();
    ASSERT_TRUE(test::runUntil([&] { return !page->showsWaiting(); }));
    EXPECT_EQ(navigator()->depth(), depth + 1);
    // Turns the event loop once more, to catch a second screen that opens late.
    test::drainEvents();
    EXPECT_EQ(navigator()->depth(), depth + 1);
}

TEST_F(HomeFromCacheTest, AChangeMadeWhileTheHomeShowsTheCacheIsNotLost)
{
    backend().user = QStringLiteral("u1");
    // Another window of the process, its library in before this one starts.
    auto other = makeEngine(QStringLiteral("other"));
    other->backend->user = QStringLiteral("u1");
    // Has to be loaded before openFromCache() holds the file queue, or its own read would be stuck
    // behind the gate.
    test::await(other->repo().ensureInitialized());

    openFromCache();
    // The set is made while this window's read is still to come. The page goes on showing the
    // cache, which knows nothing of it.
    other->repo().createSet(QStringLiteral("Physics"));
    EXPECT_FALSE(titles().contains(QStringLiteral("Physics")));

    releaseLibrary();
    ASSERT_TRUE(test::runUntil(
        [&] { return home().isReady() && titles().contains(QStringLiteral("Physics")); }));
    // Both repositories may still have changes to write, so both settle and the queue is drained
    // before the cache is read back.
    test::await(other->repo().settled());
    test::await(repo().settled());
    drainHub();
    const std::optional<HomeCache> cache = homecache::read(filePath(), QStringLiteral("u1"));
    ASSERT_TRUE(cache);
    QStringList cached;
    for (const HomeCacheSet& set : cache->sets)
        cached << set.name;
    // The new set has to be there and the seeded one still has to be there: neither write may have
    // wiped out the other.
    EXPECT_TRUE(cached.contains(QStringLiteral("Physics")));
    EXPECT_TRUE(cached.contains(QStringLiteral("Biology")));
}

TEST_F(HomeFromCacheTest, ALibraryFileThatIsNotJsonEndsTheCachesFiguresAndTheWait)
{
    backend().user = QStringLiteral("u1");
    // Read while the library file is still whole, to be written back once the file has been
    // broken.
    const std::optional<HomeCache> cache = homecache::read(filePath(), QStringLiteral("u1"));
    ASSERT_TRUE(cache);
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not json {");
    file.close();
    // A cache fresh for the broken file, as one written just before the file broke.
    ASSERT_TRUE(homecache::write(filePath(), *cache));

    openFromCache();
    ASSERT_TRUE(titles().contains(QStringLiteral("Biology")));
    tapThenEndTheLoad(QStringLiteral("Biology"));
    // Text that is not JSON still ends in a loaded library, one without the seeded sets, so the
    // cached titles go and the waiting ends. The next test has the other outcome, a load that
    // fails.
    EXPECT_TRUE(home().isReady());
    EXPECT_FALSE(titles().contains(QStringLiteral("Biology")));
}

TEST_F(HomeFromCacheTest, ALibraryThatCannotBeReadEndsTheCachesFiguresAndDropsTheWaitingAction)
{
    backend().user = QStringLiteral("u1");
    const std::optional<HomeCache> cache = homecache::read(filePath(), QStringLiteral("u1"));
    ASSERT_TRUE(cache);
    // A folder where the file should be: the load fails rather than seeding a library.
    ASSERT_TRUE(QFile::remove(filePath()));
    ASSERT_TRUE(QDir().mkpath(filePath()));

    // Goes through the steps of openFromCache() by hand, because the cache has to be put in
    // between the window's start and the page.
    holdLibrary();
    startWindow();
    HomeCacheView* view = homeCacheOf(*tree);
    ASSERT_TRUE(view);
    // Hands the figures straight to the window's cache view, so this test doesn't depend on a
    // cache being found for a path that is now a folder.
    view->take(*cache);
    showPage();
    const int depth = navigator()->depth();
    tapThenEndTheLoad(QStringLiteral("Biology"));
    // The wait ends here as well, but with no library: the page is not ready and has no cached
    // figures to fall back on.
    EXPECT_FALSE(home().isReady());
    EXPECT_FALSE(view->showsFigures());
    EXPECT_FALSE(titles().contains(QStringLiteral("Biology")));
    // Neither the dropped action nor a later one goes on over the missing library.
    today()->recentCarousel()->tap(0);
    test::drainEvents();
    EXPECT_FALSE(page->showsWaiting());
    EXPECT_EQ(navigator()->depth(), depth);
}

} // namespace
} // namespace tavora::home
