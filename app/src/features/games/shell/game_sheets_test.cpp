/*
 * Tests the game sheets, the "add to flashcards" flow and the background-sound button against a
 * fixture window. The usual pattern is to start a sheet, find it by object name with openSheet(),
 * press one of its buttons with click() and then run the event loop until the coroutine has
 * finished. Object names are therefore part of the contract between the sheets and these tests.
 * Many callbacks and wrapper coroutines write to a test's local variables by reference, so a test
 * has to see them finish before it returns.
 */
#include "game_sheets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "add_to_flashcards.h"
#include "game_ambient_button.h"
#include "game_services.h"
#include "game_shell.h"
#include "games_look.h"
#include "games_test_fixture.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/features/focus/ambient_catalogue.h"
#include "src/features/focus/focus_feature.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/sheet.h"
#include "tests/support/test_support.h"

namespace tavora::games {
namespace {

using test::runUntil;

// A closed sheet can remain a child of the window until its deferred deletion, so finished ones
// are skipped. When a test opens the same kind of sheet twice, this finds the new one, and null
// means that none is open.
Sheet* openSheet(QWidget& window, const char* name)
{
    for (Sheet* sheet : window.findChildren<Sheet*>(QString::fromLatin1(name)))
        if (!sheet->isDone())
            return sheet;
    return nullptr;
}

// A failed ASSERT leaves only this helper, not the calling test, which goes on with the failure
// recorded. Handlers connected directly have run by the time click() returns.
void click(QWidget* root, const char* name)
{
    auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    button->click();
}

class GameSheetsTest : public ::testing::Test, public GamesFixture {};

TEST_F(GameSheetsTest, RulesShowOnceThenOnlyOnAsking)
{
    // The last id selects the rules; "memory_match" has some, which is why a sheet can come up on
    // its own.
    auto* shell = new GameShell(context(), QStringLiteral("Memory Match"), new QWidget, {},
                                QStringLiteral("memory_match"), &window);
    shell->resize(window.size());
    shell->show();
    // The shell brings the sheet up from the event loop rather than inside show(), so the test
    // waits for it.
    ASSERT_TRUE(runUntil([&] { return openSheet(window, "howToPlaySheet") != nullptr; }));
    // Stored before the sheet showed.
    EXPECT_TRUE(play.hasSeenRules(QStringLiteral("memory_match")));
    Sheet* sheet = openSheet(window, "howToPlaySheet");
    EXPECT_EQ(sheet->findChildren<QLabel*>(QStringLiteral("ruleLine")).size(), 3);
    click(sheet, "howToPlayGotIt");
    EXPECT_TRUE(sheet->isDone());
    // The first shell goes before the second is made, so only the stored "seen" mark can hold the
    // rules back.
    delete shell;

    auto* again = new GameShell(context(), QStringLiteral("Memory Match"), new QWidget, {},
                                QStringLiteral("memory_match"), &window);
    again->show();
    // Absence cannot be waited for. The events are drained twice to give an automatic sheet its
    // chance to appear before the check that there is none.
    test::drainEvents();
    test::drainEvents();
    EXPECT_FALSE(openSheet(window, "howToPlaySheet"));
    ASSERT_TRUE(again->helpButton());
    again->helpButton()->click();
    // Checked straight after the click: asking for the rules opens the sheet without a turn of the
    // event loop.
    EXPECT_TRUE(openSheet(window, "howToPlaySheet"));

    // A game without rules has no help button and opens nothing.
    auto* bare = new GameShell(context(), QStringLiteral("X"), new QWidget, {},
                               QStringLiteral("nope"), &window);
    EXPECT_FALSE(bare->helpButton());
}

TEST_F(GameSheetsTest, ResultSheetStreakCopyAndDone)
{
    // The boundary lies between 1 and 2: a first win is not yet a run of days.
    EXPECT_EQ(streakText(0), QStringLiteral("Streak started!"));
    EXPECT_EQ(streakText(1), QStringLiteral("Streak started!"));
    EXPECT_EQ(streakText(2), QStringLiteral("2 days in a row"));

    bool doneCalled = false;
    bool sheetClosedFirst = false;
    bool finished = false;
    GameResult result{.emoji = QStringLiteral("🎉"),
                      .title = QStringLiteral("All pairs matched!"),
                      .detail = QStringLiteral("0:42 · 12 flips"),
                      .streak = 3,
                      .shareText = QStringLiteral("Memory Match 0:42")};
    // Besides noting the call, the callback looks for an open result sheet, which proves the
    // order: the sheet is done first, then onDone runs.
    result.onDone = [&] {
        doneCalled = true;
        sheetClosedFirst = openSheet(window, "gameResultSheet") == nullptr;
    };
    // The lambda captures nothing and takes all it needs as parameters. Those are stored in the
    // coroutine's frame, while captures would live in the temporary lambda object, which is gone
    // before the coroutine resumes.
    auto task = [](QWidget* w, GameResult r, bool& end) -> QCoro::Task<> {
        co_await showGameResult(w, std::move(r));
        end = true;
    }(&window, std::move(result), finished);
    // No waiting is needed here: the coroutine runs up to its first suspension at once, and by
    // then the sheet is open.
    Sheet* sheet = openSheet(window, "gameResultSheet");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isDismissible());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("resultStreak"))->text(),
              QStringLiteral("3 days in a row"));
    QGuiApplication::clipboard()->clear();
    click(sheet, "resultCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Memory Match 0:42"));
    // Cleared again so that the second check can only pass if the second click copied the text
    // anew.
    QGuiApplication::clipboard()->clear();
    click(sheet, "resultCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Memory Match 0:42"));
    EXPECT_FALSE(sheet->isDone());
    // Shown over the sheet, not under it by the window's own snack bar.
    auto* own = sheet->findChild<SnackBarHost*>();
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isVisible());
    ASSERT_TRUE(own->queue().current());
    EXPECT_EQ(own->queue().current()->message.text, QStringLiteral("Copied to clipboard"));
    EXPECT_FALSE(snacks->queue().current());
    // Just above the card: none of its buttons is covered.
    const QRect snackArea(own->mapTo(sheet, QPoint()), own->size());
    // The message area was mapped into the sheet's coordinates to compare it with the panel.
    // QRect::bottom() is the last row inside the rectangle: a bar starting at 10 with height 40
    // ends at 49.
    EXPECT_LE(snackArea.bottom(), sheet->panel()->geometry().top());
    EXPECT_GE(snackArea.top(), 0);
    // Both copies' messages run out, one after the other.
    clock.advance(std::chrono::milliseconds(4200));
    // Two messages of 2000 ms each take 4000 ms, so moving the clock by 4200 ms leaves a little
    // room.
    EXPECT_FALSE(own->queue().current());
    // Escape is sent to the sheet itself and must have no effect, because the sheet is not
    // dismissible.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isDone());
    EXPECT_FALSE(doneCalled);
    click(sheet, "resultDone");
    // The click finishes the sheet, but the code after the await may resume later, so the test
    // waits for the end of the wrapper coroutine before it reads the flags.
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_TRUE(doneCalled);
    EXPECT_TRUE(sheetClosedFirst);
}

TEST_F(GameSheetsTest, BackgroundSoundTilesShowTheirOwnIcons)
{
    // The task is kept so that it can be awaited at the end, after the sheet was dismissed.
    auto sheetShown = showBackgroundSoundSheet(&window, ambient);
    Sheet* sheet = openSheet(window, "backgroundSoundSheet");
    ASSERT_TRUE(sheet);
    const QStringList ids = focus::ambientSoundIds();
    // Fixes the size of the catalogue; a sound added or removed needs this number changed as well.
    ASSERT_EQ(ids.size(), 26);
    for (const QString& id : ids) {
        // Tile names are "track_" plus the catalogue id, so "river" is found as "track_river".
        auto* tile = sheet->findChild<QAbstractButton*>(QStringLiteral("track_") + id);
        ASSERT_TRUE(tile) << qPrintable(id);
        EXPECT_TRUE(tile->property("picture").toBool()) << qPrintable(id);
    }
    // Closing without a choice must also let the coroutine complete, or the await below would not
    // return.
    sheet->dismiss();
    test::await(std::move(sheetShown));
}

// The palette can open another screen over a sheet: the page under it goes, and so must the
// sheet, without calling the gone page back.
TEST_F(GameSheetsTest, SheetsCloseWithThePageTheyWereOpenedFrom)
{
    // A null button marks a sheet for which no press is tried after the page is gone.
    struct Case {
        const char* sheet;
        const char* button;
    };
    for (const Case c :
         {Case{"solvedTodaySheet", "solvedPractice"}, Case{"gameResultSheet", "resultDone"},
          Case{"howToPlaySheet", "howToPlayGotIt"}, Case{"backgroundSoundSheet", nullptr}}) {
        SCOPED_TRACE(c.sheet);
        auto* page = new QWidget(&window);
        page->show();
        // One counter serves every callback of a case, so any call at all shows up as a value
        // other than 0.
        int calls = 0;
        const QString name = QString::fromLatin1(c.sheet);
        QCoro::Task<> shown =
            name == QLatin1String("solvedTodaySheet")
                ? showSolvedTodaySheet(
                      page, [&calls] { ++calls; }, QStringLiteral("Zip"), [&calls] { ++calls; })
            : name == QLatin1String("gameResultSheet")
                ? showGameResult(page, GameResult{.emoji = QStringLiteral("🧩"),
                                                  .title = QStringLiteral("Solved!"),
                                                  .onDone = [&calls] { ++calls; },
                                                  .celebrate = false})
            : name == QLatin1String("howToPlaySheet") ? showHowToPlay(page, QStringLiteral("zip"))
                                                      : showBackgroundSoundSheet(page, ambient);
        Sheet* sheet = openSheet(window, c.sheet);
        ASSERT_TRUE(sheet);
        // A QPointer, because the button is used after the page was deleted and may have been
        // destroyed by then.
        QPointer<QAbstractButton> button =
            c.button ? sheet->findChild<QAbstractButton*>(QString::fromLatin1(c.button)) : nullptr;
        bool ended = false;
        // Takes over the sheet's task and sets a flag when it ends, so the loop can watch for
        // completion without blocking on the await.
        auto watched = [](QCoro::Task<> task, bool& end) -> QCoro::Task<> {
            co_await std::move(task);
            end = true;
        }(std::move(shown), ended);
        delete page;
        EXPECT_TRUE(sheet->isDone());
        if (button)
            button->click(); // still there until the sheet's deferred deletion
        EXPECT_TRUE(runUntil([&] { return ended; }));
        EXPECT_EQ(calls, 0);
        // Covers the sound sheet, which has no callback to count: leaving it must not have started
        // a sound.
        EXPECT_FALSE(ambient.playing());
    }
}

TEST_F(GameSheetsTest, DisabledButtonsLookDisabled)
{
    // The three button styles are drawn twice with the same text and size, so only the enabled
    // state can make the two images differ. The number printed on failure tells which style it
    // was.
    for (gameslook::Sheet part : {gameslook::Sheet::filledButton, gameslook::Sheet::outlinedButton,
                                  gameslook::Sheet::textButton}) {
        // The button lives on the stack although it has a parent. It is destroyed at the end of
        // each round, before the window, and takes itself off the window's list of children.
        QPushButton button(QStringLiteral("Submit"), &window);
        gameslook::style(&button, part, AppPalette::of(&window));
        button.resize(160, 44);
        button.show();
        const QImage enabled = button.grab().toImage();
        button.setEnabled(false);
        const QImage disabled = button.grab().toImage();
        EXPECT_NE(enabled, disabled) << int(part);
    }
}

TEST_F(GameSheetsTest, ResultWithoutShareTextHasNoCopy)
{
    // Nothing awaits this task, so it is detached and runs on by itself. Both shareText and onDone
    // are left out on purpose.
    detach(showGameResult(&window, GameResult{.emoji = QStringLiteral("👑"),
                                              .title = QStringLiteral("Solved!"),
                                              .streak = 1,
                                              .celebrate = false}),
           QStringLiteral("test"));
    Sheet* sheet = openSheet(window, "gameResultSheet");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QPushButton*>(QStringLiteral("resultCopy")));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("resultStreak"))->text(),
              QStringLiteral("Streak started!"));
    // Pressed with no onDone set: the sheet has to close without calling the empty function, which
    // would throw.
    click(sheet, "resultDone");
}

TEST_F(GameSheetsTest, SolvedTodayChoices)
{
    // The expected number of calls for each button. Replay expects none of either, since it only
    // closes the sheet.
    struct Case {
        const char* button;
        int practices;
        int backs;
    };
    for (const Case c :
         {Case{"solvedPractice", 1, 0}, Case{"solvedReplay", 0, 0}, Case{"solvedBack", 0, 1}}) {
        SCOPED_TRACE(c.button);
        int practices = 0;
        int backs = 0;
        // The callbacks refer to counters of this loop round, so the round must not end before the
        // sheet has been answered.
        detach(showSolvedTodaySheet(
                   &window, [&] { ++practices; }, QStringLiteral("Memory Match"),
                   [&] {
                       ++backs;
                       // Going back has to happen after the sheet is done, so no open one may be
                       // found from inside the callback.
                       EXPECT_FALSE(openSheet(window, "solvedTodaySheet"));
                   }),
               QStringLiteral("test"));
        Sheet* sheet = openSheet(window, "solvedTodaySheet");
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("solvedTitle"))->text(),
                  QStringLiteral("Memory Match — already solved!"));
        click(sheet, c.button);
        // For replay the condition of 0 and 0 holds before anything has run. The drain and the
        // repeated checks below are what would catch a stray call in that case.
        ASSERT_TRUE(runUntil([&] { return practices == c.practices && backs == c.backs; }));
        test::drainEvents();
        EXPECT_EQ(practices, c.practices);
        EXPECT_EQ(backs, c.backs);
    }
}

// The sheets lie over the window, not the game page: a page closed under an open sheet (its
// callbacks hold the page) must not be called back when the sheet is answered.
TEST_F(GameSheetsTest, SheetsLeaveAClosedPageAlone)
{
    // Two of the answers belong to the "already solved" sheet and one to the result sheet, so the
    // sheet's name is chosen from the answer further down.
    for (const char* answer : {"solvedPractice", "solvedBack", "resultDone"}) {
        SCOPED_TRACE(answer);
        auto* page = new QWidget(&window);
        page->setGeometry(window.rect());
        page->show();
        int calls = 0;
        bool ended = false;
        // Again without captures; calls and ended are references to variables of this round, which
        // waits for ended before it goes on.
        auto task = [](QWidget* p, const char* answer, int& calls, bool& end) -> QCoro::Task<> {
            const auto count = [&calls] { ++calls; };
            // Wrapped in QLatin1String to compare the characters; == on two const char pointers
            // would compare addresses.
            if (QLatin1String(answer) == QLatin1String("resultDone")) {
                GameResult result{.title = QStringLiteral("Solved!")};
                result.onDone = count;
                auto showing = showGameResult(p, std::move(result));
                co_await std::move(showing);
            } else {
                auto showing = showSolvedTodaySheet(p, count, QStringLiteral("Word Ladder"), count);
                co_await std::move(showing);
            }
            end = true;
        }(page, answer, calls, ended);
        Sheet* sheet = openSheet(
            window, answer == QLatin1String("resultDone") ? "gameResultSheet" : "solvedTodaySheet");
        ASSERT_TRUE(sheet);
        // The page goes while the sheet's coroutine is still suspended, and the answer is given
        // only afterwards. This is the order in which a callback kept without a check would reach
        // a destroyed page.
        delete page;
        click(sheet, answer);
        ASSERT_TRUE(runUntil([&] { return ended; }));
        EXPECT_EQ(calls, 0);
        // Pending events are handled before the next round builds its own page and sheet.
        test::drainEvents();
    }
}

TEST_F(GameSheetsTest, AddToFlashcardsConfirmsOnlyASavedCardOnAShownPage)
{
    CaptureWord asked;
    std::optional<QString> answer = QStringLiteral("Vocabulary · English");
    // This coroutine does capture, so its function object must outlive each run; it is a named
    // variable and every run is awaited before the test goes on.
    CaptureOpener opener = [&](QWidget*, CaptureWord word) -> QCoro::Task<std::optional<QString>> {
        asked = word;
        co_return answer;
    };
    test::await(showAddToFlashcards(&window, opener, QStringLiteral("a hint"),
                                    QStringLiteral("COLD"),
                                    QStringLiteral("Mind Games — Word Ladder")));
    // The order of arguments matters: the word comes after its hint in the call, yet the word
    // becomes the front of the card and the hint its back.
    EXPECT_EQ(asked.front, QStringLiteral("COLD"));
    EXPECT_EQ(asked.back, QStringLiteral("a hint"));
    ASSERT_TRUE(snacks->queue().current());
    EXPECT_EQ(snacks->queue().current()->message.text,
              QStringLiteral("Added \"COLD\" to Vocabulary · English"));
    // Removed so that the later checks for no message cannot be confused by this one.
    snacks->dismissCurrent();
    test::drainEvents();

    // An empty answer stands for a sheet closed without saving; nothing was added, so nothing may
    // be confirmed.
    answer.reset();
    test::await(showAddToFlashcards(&window, opener, {}, QStringLiteral("WARM"), {}));
    EXPECT_FALSE(snacks->queue().current());

    answer = QStringLiteral("Inbox");
    auto* page = new QWidget(&window);
    page->show();
    // Hides the page while the capture is under way and still reports a set. The card counts as
    // saved, but a page no longer shown must not bring up a message.
    CaptureOpener closing = [&](QWidget*, CaptureWord) -> QCoro::Task<std::optional<QString>> {
        page->hide();
        co_return answer;
    };
    test::await(showAddToFlashcards(page, closing, {}, QStringLiteral("WARM"), {}));
    EXPECT_FALSE(snacks->queue().current());
}

// ---- The background sound, the focus page's player

QString loopOf(const char* id)
{
    // The players are recorded by the source they were given, not by track id, so expected values
    // go through the same catalogue lookup.
    return focus::ambientSoundSource(QString::fromLatin1(id));
}

// Opens the button's sheet and taps `name` in it; the sheet closes.
void tapInSoundSheet(QWidget& window, GameAmbientButton& button, const char* name)
{
    // The sheet is awaited after the click rather than expected at once. Any failed ASSERT here
    // leaves only the helper.
    button.click();
    ASSERT_TRUE(runUntil([&] { return openSheet(window, "backgroundSoundSheet") != nullptr; }));
    Sheet* sheet = openSheet(window, "backgroundSoundSheet");
    click(sheet, name);
    EXPECT_TRUE(sheet->isDone());
}

TEST_F(GameSheetsTest, TheSoundSheetPlaysOneTrackAtATimeAndStopsIt)
{
    // The window is the button's parent, so the sheet it opens is found among the window's
    // children.
    auto* button = new GameAmbientButton(ambient, &window);
    button->show();
    // Nothing plays: an outlined note, not a struck-out one.
    EXPECT_EQ(button->iconName(), QStringLiteral("music_note"));
    EXPECT_TRUE(button->isOutlined());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Background sound"));

    button->click();
    ASSERT_TRUE(runUntil([&] { return openSheet(window, "backgroundSoundSheet") != nullptr; }));
    Sheet* sheet = openSheet(window, "backgroundSoundSheet");
    // Nothing current: the title and the 26 tiles, no "Stop".
    EXPECT_FALSE(sheet->findChild<QAbstractButton*>(QStringLiteral("backgroundSoundStop")));
    // The title is looked for by its text among all labels of the sheet.
    bool titled = false;
    for (QLabel* label : sheet->findChildren<QLabel*>())
        titled = titled || label->text() == QStringLiteral("Background sound");
    EXPECT_TRUE(titled);
    for (const QString& id : focus::ambientSoundIds())
        EXPECT_TRUE(sheet->findChild<QAbstractButton*>(QStringLiteral("track_") + id))
            << id.toStdString();
    auto* tile = sheet->findChild<QAbstractButton*>(QStringLiteral("track_forest_wind_birds"));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->text(), QStringLiteral("Forest Wind Birds"));
    click(sheet, "track_river");
    EXPECT_TRUE(sheet->isDone());
    // The controller speaks in plain ids: the tile "track_river" plays "river".
    EXPECT_EQ(ambient.currentTrack(), QStringLiteral("river"));
    EXPECT_EQ(button->iconName(), QStringLiteral("music_note"));
    EXPECT_FALSE(button->isOutlined());

    // Another track replaces the first: its player is stopped and gone before the new starts.
    tapInSoundSheet(window, *button, "track_wind");
    EXPECT_EQ(ambient.currentTrack(), QStringLiteral("wind"));
    // Starts are listed in order and stay listed, while loopPlayers holds only the players still
    // alive. Two starts with one survivor therefore prove that the river's player was destroyed
    // and not just silenced.
    EXPECT_EQ(loops, (QStringList{loopOf("river"), loopOf("wind")}));
    ASSERT_EQ(loopPlayers.size(), 1u);
    EXPECT_TRUE(loopPlayers.front()->looping);

    tapInSoundSheet(window, *button, "backgroundSoundStop");
    EXPECT_FALSE(ambient.playing());
    // Stopping clears the current track as well, which is what removes "Stop" from the next sheet
    // and returns the button to its outline.
    EXPECT_TRUE(ambient.currentTrack().isEmpty());
    EXPECT_TRUE(loopPlayers.empty());
    EXPECT_TRUE(button->isOutlined());
}

TEST_F(GameSheetsTest, TheGamesButtonAndTheFocusPageShareTheEnginesPlayer)
{
    // The games may be set up before the focus feature or after it: either way the engine
    // has one player, the one the focus page is made with.
    for (const bool gamesFirst : {true, false}) {
        SCOPED_TRACE(gamesFirst ? "games first" : "focus first");
        // Declared before the engine because the players made by it write to both lists; locals
        // are destroyed in reverse order, so the lists outlive the engine.
        QStringList started;
        std::vector<ListingAmbientPlayer*> alive;
        QTemporaryDir engineDir;
        // A separate engine with paths in a temporary directory, so each order of set-up starts
        // without services from the fixture or the other round.
        EngineContext engine(QStringLiteral("main"), AppPaths::under(engineDir.path()));
        engine.setClock(std::make_unique<FakeClock>(clock.now()));
        if (gamesFirst)
            defineGameServices(engine);
        focus::defineServices(engine);
        // With the games first, this is a second call and must not disturb what is defined; with
        // focus first, it is the only one and must keep the focus feature's player.
        defineGameServices(engine);
        ASSERT_TRUE(engine.isDefined<focus::AmbientAudioController>());
        // Silent players in place of the sound card's; the definition is the one both use.
        engine.define<focus::AmbientAudioController>([&](EngineContext&) {
            return std::make_unique<focus::AmbientAudioController>(
                [&] { return std::make_unique<ListingAmbientPlayer>(started, alive); });
        });

        // The first request for the controller, so the replacement definition had to be in place
        // before this line.
        GameContext game = gameContextFor(engine, [] {});
        auto* focusPlayer = &engine.service<focus::AmbientAudioController>();
        // Compares addresses: two controllers in the same state would not be enough, as sound
        // started on one would not be stopped by the other.
        EXPECT_EQ(&game.ambient, focusPlayer);
        auto* button = new GameAmbientButton(game.ambient, &window);
        button->show();
        tapInSoundSheet(window, *button, "track_thunder");
        EXPECT_TRUE(focusPlayer->playing());
        EXPECT_EQ(focusPlayer->currentTrack(), QStringLiteral("thunder"));

        // Started on the focus page: the game's button follows, the thunder stops.
        focusPlayer->play(QStringLiteral("calming_rain"));
        EXPECT_EQ(started, (QStringList{loopOf("thunder"), loopOf("calming_rain")}));
        // Only the rain's player is left: the thunder, though started through the game's button,
        // was ended by the focus page's call.
        ASSERT_EQ(alive.size(), 1u);
        EXPECT_TRUE(alive.front()->looping);
        EXPECT_FALSE(button->isOutlined());
        // And the game's sheet shows it as current: "Stop" is there and stops it.
        tapInSoundSheet(window, *button, "backgroundSoundStop");
        EXPECT_FALSE(focusPlayer->playing());
        EXPECT_TRUE(alive.empty());
        EXPECT_TRUE(button->isOutlined());
        // The button keeps a reference to the engine's controller, so it is deleted before the
        // engine shuts down.
        delete button;
        engine.shutDown();
    }
}

} // namespace
} // namespace tavora::games
