/*
 * Checks the tile's style choice and speed text as plain functions, then the live widget inside a
 * real PageStack. The fixture builds a home state on the engine's context and places tiles on
 * pages of that stack. Speeds and trainer loading are mostly driven by Completer objects, so a
 * test decides when an answer arrives and can look at the tile before and after. Opening and
 * leaving the trainer is judged by the stack's depth.
 */
#include "typing_trainer_tile.h"

#include "src/providers/home_state_fixture.h"

#include "src/shell/feature_registry.h"
#include "typing_feature.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

#include "src/core/async.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/window_states.h"
#include "typing_observer.h"

namespace tavora::typing {
namespace {

// The upper case id shows that the comparison respects case, and the last entries show that
// unknown and empty ids fall back to glass.
TEST(TypingTrainerTileStyleTest, FollowsTheSelectedDesign)
{
    const struct {
        const char* backdrop;
        TypingTileStyle style;
    } cases[] = {
        {"mirel_pure", TypingTileStyle::Papyrus},
        {"mirel_minimal", TypingTileStyle::PlainLight},
        {"mirel_monochrome", TypingTileStyle::PlainDark},
        {"aurora_mirel", TypingTileStyle::Glass},
        {"crystalline_waters", TypingTileStyle::Glass},
        {"MIREL_PURE", TypingTileStyle::Glass},
        {"", TypingTileStyle::Glass},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typingTileStyleFor(QString::fromLatin1(c.backdrop)), c.style) << c.backdrop;
}

// 41.5 and 42.5 both go up, which rules out rounding halves to even, where 42.5 would read 42. A
// speed of 0.4 still counts as a speed and reads 0, while NaN reads as the dash.
TEST(TypingTrainerTileStyleTest, SpeedReadsToTheNearestWholeNumberOrADash)
{
    const struct {
        std::optional<double> wpm;
        const char* text;
    } cases[] = {
        {std::nullopt, "avg — wpm"}, {41.5, "avg 42 wpm"}, {41.49, "avg 41 wpm"},
        {42.5, "avg 43 wpm"},        {0.4, "avg 0 wpm"},   {120, "avg 120 wpm"},
        {std::nan(""), "avg — wpm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typingTileSpeedText(c.wpm), QString::fromUtf8(c.text)) << c.text;
}

// Takes the completer by value so that the coroutine keeps its own copy while it waits; completing
// the test's object still wakes it.
QCoro::Task<std::optional<double>> speedOf(Completer<std::optional<double>> answer)
{
    co_return co_await answer.wait();
}

QCoro::Task<> loaded(Completer<bool> ready)
{
    co_await ready.wait();
}

class TypingTrainerTileTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        // The engine comes from the base fixture, so the base SetUp() has to run first.
        home = test::makeHomeState(engine->context);
        navigator = std::make_unique<PageStack>();
        // Without a transition, pushes and pops need no animation time before the depth is
        // checked.
        navigator->setTransitionDuration(0);
        navigator->resize(420, 600);
    }

    // A tile on the navigator's first page, whose speed is told by `speed`.
    TypingTrainerTile* placeTile(TypingTrainerLinks links)
    {
        auto* page = new QWidget;
        auto* tile = new TypingTrainerTile(*home, std::move(links), page);
        // The page has no layout, so the tile gets its size by hand.
        tile->setGeometry(10, 10, 380, 260);
        navigator->push(page);
        navigator->show();
        return tile;
    }

    TypingTrainerLinks linksTo(Completer<std::optional<double>>& speed)
    {
        TypingTrainerLinks links;
        links.observedWpm = [this, &speed] {
            // Counts how often the tile asks, which is how a test sees that a rebuild requested
            // the speed again.
            ++asked;
            return speedOf(speed);
        };
        return links;
    }

    static QString pill(TypingTrainerTile* tile)
    {
        return tile->findChild<QLabel*>(QStringLiteral("typingTileSpeed"))->text();
    }

    // Gives an empty string when the top page has no placeholder title, so a comparison fails
    // instead of reading through a null pointer.
    static QString topTitle(PageStack& stack)
    {
        auto* title = stack.top()->findChild<QLabel*>(QStringLiteral("placeholderTitle"));
        return title ? title->text() : QString();
    }

    // Members are destroyed in reverse order, so the navigator goes before the home state that its
    // tiles were built on.
    std::unique_ptr<HomeState> home;
    std::unique_ptr<PageStack> navigator;
    int asked = 0;
};

TEST_F(TypingTrainerTileTest, ShowsADashUntilTheObservedSpeedArrives)
{
    Completer<std::optional<double>> speed;
    auto* tile = placeTile(linksTo(speed));
    EXPECT_EQ(pill(tile), QStringLiteral("avg — wpm"));
    EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("typingTileTitle"))->text(),
              "Typing Trainer");
    EXPECT_EQ(tile->findChild<QPushButton*>(QStringLiteral("typingTileStart"))->text(),
              "Start training");
    EXPECT_GE(tile->minimumSizeHint().height(), TypingTrainerTile::kMinHeight);
    // The pitch takes at most three lines, however narrow the tile.
    auto* pitch = tile->findChild<QWidget*>(QStringLiteral("typingTileDescription"));
    // The accessible name holds the whole pitch, however much of it is drawn.
    EXPECT_EQ(pitch->accessibleName(),
              "Faster typing = faster studying. Most students lose focus switching between "
              "thinking and finding keys.");
    const int line = pitch->fontMetrics().lineSpacing();
    // At width 90 the pitch would need more than three lines and is held at three; at 2000 it fits
    // on one and asks for no more.
    EXPECT_EQ(pitch->heightForWidth(90), 3 * line);
    EXPECT_EQ(pitch->heightForWidth(2000), line);

    // Completing the answer resumes the waiting coroutine directly, so the pill can be checked
    // without running the event loop.
    speed.complete(41.5);
    EXPECT_EQ(pill(tile), QStringLiteral("avg 42 wpm"));
    EXPECT_EQ(tile->shownWpm(), 41.5);
}

// The library's grid gives the tile less height than the pitch asks for: a line that does not
// fit whole is left out, never drawn cut through.
TEST_F(TypingTrainerTileTest, SqueezedPitchDrawsOnlyTheLinesThatFitWhole)
{
    Completer<std::optional<double>> speed;
    auto* tile = placeTile(linksTo(speed));
    auto* pitch = tile->findChild<QWidget*>(QStringLiteral("typingTileDescription"));
    const int line = pitch->fontMetrics().lineSpacing();
    // One and three quarter lines of height: with a spacing of 16 that is 16 + 12 = 28, and 28 /
    // 16 leaves one whole line.
    pitch->resize(200, line + line * 3 / 4);
    const QImage shot = pitch->grab().toImage();
    // The bottom right pixel lies in the band that should stay empty, so it serves as the
    // background colour.
    const QRgb background = shot.pixel(shot.width() - 1, shot.height() - 1);
    int inked = 0;
    for (int y = line + 1; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            inked += shot.pixel(x, y) != background ? 1 : 0;
    }
    EXPECT_EQ(inked, 0) << "a second line was drawn into a band too low for it";
    // The counterpart to the check above: a widget that drew nothing would pass that one, so the
    // first line must hold some ink.
    int firstLine = 0;
    for (int y = 0; y < line; ++y) {
        for (int x = 0; x < shot.width(); ++x)
            firstLine += shot.pixel(x, y) != background ? 1 : 0;
    }
    EXPECT_GT(firstLine, 0);
}

TEST_F(TypingTrainerTileTest, ShowsTheSpeedTheEnginesObserverHolds)
{
    FeatureRegistry registry(engine->context);
    registerFeature(registry);
    auto& observer = engine->context.service<TypingObserver>();
    test::await(observer.recordAnswer(10, std::chrono::seconds(1))); // 120 wpm
    auto* tile = placeTile(typingTrainerLinks(observer));
    // Here the answer comes from the real observer and not from a completer, so the test runs
    // until the pill shows it.
    EXPECT_TRUE(test::runUntil([&] { return pill(tile) == QStringLiteral("avg 120 wpm"); }))
        << pill(tile).toStdString();
}

// The library shows the tile through the registry's home tiles, without knowing the feature.
TEST_F(TypingTrainerTileTest, TheFeatureOffersTheTileForTheLibrarysSetGrid)
{
    FeatureRegistry registry(engine->context);
    registerFeature(registry);
    const QList<HomeTile> tiles =
        registry.homeTiles(QString::fromLatin1(HomeTile::kLibrarySetGrid));
    // An assertion that stops the test, because the list is indexed below.
    ASSERT_EQ(tiles.size(), 1);
    WindowStates states(engine->context, false);
    WindowTree window(engine->context, registry, *home, states);
    // Declared after the window and the states, so the grid and the tile inside it are destroyed
    // before them.
    QWidget grid;
    auto* tile = qobject_cast<TypingTrainerTile*>(tiles[0].make(window, &grid));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->parentWidget(), &grid);
    EXPECT_TRUE(test::runUntil([&] { return pill(tile) == QStringLiteral("avg — wpm"); }));
}

// The answer does arrive here but carries no speed, unlike a request that is still waiting; both
// must read as the dash.
TEST_F(TypingTrainerTileTest, NoObservedSpeedKeepsTheDash)
{
    Completer<std::optional<double>> speed;
    auto* tile = placeTile(linksTo(speed));
    speed.complete(std::nullopt);
    EXPECT_EQ(pill(tile), QStringLiteral("avg — wpm"));
    EXPECT_FALSE(tile->shownWpm());
}

TEST_F(TypingTrainerTileTest, ADesignChangeRestylesAtOnceAndAsksForTheSpeedAgain)
{
    Completer<std::optional<double>> speed;
    // Completed before the tile exists, so every request the tile makes finds an answer ready.
    speed.complete(55.0);
    auto* tile = placeTile(linksTo(speed));
    EXPECT_EQ(tile->tileStyle(), TypingTileStyle::Glass);
    // Read after construction, which asks for the speed itself, so a higher count later comes from
    // the design change.
    const int before = asked;
    const QImage glass = tile->grab().toImage();

    home->selectBackdrop(QStringLiteral("mirel_pure"));
    EXPECT_EQ(tile->tileStyle(), TypingTileStyle::Papyrus);
    EXPECT_GT(asked, before);
    // Comparing images shows that the painting changed too, and not just the stored style.
    EXPECT_NE(tile->grab().toImage(), glass);
    home->selectBackdrop(QStringLiteral("mirel_minimal"));
    EXPECT_EQ(tile->tileStyle(), TypingTileStyle::PlainLight);
    home->selectBackdrop(QStringLiteral("aurora_mirel"));
    EXPECT_EQ(tile->tileStyle(), TypingTileStyle::Glass);
    // After three restylings the speed is still shown.
    EXPECT_EQ(pill(tile), QStringLiteral("avg 55 wpm"));
}

TEST_F(TypingTrainerTileTest, TheButtonAndTheTileOpenTheTrainerWithEveryLessonOpen)
{
    std::vector<bool> unlockAll;
    TypingTrainerLinks links;
    links.makeTrainerPage = [&](bool all, std::function<void()> onBack) -> QWidget* {
        unlockAll.push_back(all);
        auto* page = new QPushButton(QStringLiteral("Trainer"));
        QObject::connect(page, &QPushButton::clicked, page, [onBack] { onBack(); });
        return page;
    };
    auto* tile = placeTile(links);
    QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("typingTileStart")),
                      Qt::LeftButton);
    // The click starts open() detached, so pending events are run before the depth is read.
    test::drainEvents();
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(unlockAll, std::vector<bool>{true});
    QTest::mouseClick(qobject_cast<QPushButton*>(navigator->top()), Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(navigator->depth(), 1);

    // A tap anywhere on the tile does the same.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 70));
    test::drainEvents();
    EXPECT_EQ(navigator->depth(), 2);
    // Two entries mean that a new page was made for the second opening.
    EXPECT_EQ(unlockAll.size(), 2u);
}

TEST_F(TypingTrainerTileTest, WithoutTheTrainerATitledPageStandsInForIt)
{
    // With every link empty there is no speed source, nothing to wait for and no page maker, so
    // open() goes straight to the placeholder.
    auto* tile = placeTile({});
    QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("typingTileStart")),
                      Qt::LeftButton);
    test::drainEvents();
    ASSERT_EQ(navigator->depth(), 2);
    EXPECT_EQ(topTitle(*navigator), "Typing Trainer");
    QTest::mouseClick(navigator->top()->findChild<QPushButton*>(QStringLiteral("placeholderBack")),
                      Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(TypingTrainerTileTest, WaitsForTheTrainerAndPushesNothingWhenTheTileWentMeanwhile)
{
    Completer<bool> ready;
    TypingTrainerLinks links;
    links.loadTrainer = [ready] { return loaded(ready); };
    auto* tile = placeTile(links);
    detach(tile->open(), QStringLiteral("test"));
    // The trainer is not loaded yet, so the stack still holds just the tile's own page.
    EXPECT_EQ(navigator->depth(), 1);
    ready.complete(true);
    EXPECT_EQ(navigator->depth(), 2);

    navigator->pop();
    test::drainEvents();
    Completer<bool> later;
    // The first tile received its own copy of the links, so this new loader affects the second
    // tile alone.
    links.loadTrainer = [later] { return loaded(later); };
    auto* second = placeTile(links);
    detach(second->open(), QStringLiteral("test"));
    // Deleted while its open() is suspended, so the coroutine resumes without a tile and must stop
    // at its guard.
    delete second;
    later.complete(true);
    test::drainEvents();
    EXPECT_EQ(navigator->depth(), 2); // only the page of the second tile itself
}

} // namespace
} // namespace tavora::typing
