/*
 * Checks the memory game at two levels. The first tests drive the rules directly with fixed seeds
 * and find the pairs through pairsOf(), so they don't depend on where the shuffle puts a tile. The
 * page tests open the real widget in the fixture's window and move the fixture's clock by hand,
 * which fires the pauses and the ticker without real waiting. Sheets open through the event loop,
 * so those checks drain events or run the loop until a condition holds.
 */
#include "flip_tile.h"
#include "memory_decks.h"
#include "memory_match_game.h"
#include "memory_match_page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <gtest/gtest.h>

#include "model/daily_seed.h"
#include "shell/games_test_fixture.h"
#include "src/shared/widgets/sheet.h"
#include "tests/support/test_support.h"

namespace tavora::games {
namespace {

using Tap = MemoryMatchGame::Tap;

// The indices of each pair's two tiles.
QMap<int, QList<int>> pairsOf(const MemoryMatchGame& game)
{
    // QMap iterates in key order, so callers walk the pairs from pairId 0 upwards, and each list
    // holds the lower tile index first.
    QMap<int, QList<int>> pairs;
    for (int i = 0; i < game.tiles().size(); ++i)
        pairs[game.tiles()[i].pairId].append(i);
    return pairs;
}

TEST(MemoryMatchGameTest, AFlawlessGameCountsEveryTurnedTile)
{
    MemoryMatchGame game;
    game.deal(805827401, 2, 6);
    ASSERT_EQ(game.tiles().size(), 12);
    int kept = 0;
    for (const QList<int>& pair : pairsOf(game)) {
        EXPECT_EQ(game.tap(pair[0]), Tap::first);
        EXPECT_EQ(game.tap(pair[1]), Tap::match);
        // resolve() returns true only for the pair that completes the board, here the sixth.
        EXPECT_EQ(game.resolve(), ++kept == 6);
    }
    EXPECT_TRUE(game.isFinished());
    EXPECT_EQ(game.flips(), 12);
    EXPECT_EQ(game.combo(), 6);
    EXPECT_EQ(game.tap(0), Tap::ignored);
}

// Walks one game through the reasons for an ignored tap: a tile already up, a locked board and a
// matched tile. Two matches in a row build a combo, and a mismatch clears it.
TEST(MemoryMatchGameTest, IgnoredTapsMismatchesAndCombos)
{
    MemoryMatchGame game;
    game.deal(12345, 3, 6);
    const auto pairs = pairsOf(game);
    const QList<int> a = pairs[0];
    const QList<int> b = pairs[1];
    const QList<int> c = pairs[2];
    EXPECT_EQ(game.tap(a[0]), Tap::first);
    EXPECT_EQ(game.tap(a[0]), Tap::ignored); // already up
    EXPECT_EQ(game.tap(a[1]), Tap::match);
    EXPECT_EQ(game.tap(b[0]), Tap::ignored); // locked while judged
    game.resolve();
    EXPECT_EQ(game.tap(a[1]), Tap::ignored); // matched
    EXPECT_EQ(game.flips(), 2);
    EXPECT_EQ(game.tap(b[0]), Tap::first);
    EXPECT_EQ(game.tap(b[1]), Tap::match);
    EXPECT_EQ(game.combo(), 2); // "NICE!"
    game.resolve();
    EXPECT_EQ(game.tap(c[0]), Tap::first);
    EXPECT_EQ(game.tap(b[0]), Tap::ignored);
    // Pair 3 has not been touched yet, so its tile is sure to differ from the one of pair 2.
    EXPECT_EQ(game.tap(pairs[3][0]), Tap::mismatch);
    EXPECT_EQ(game.combo(), 0);
    // A mismatched tile stays up until resolve(), which gives the player time to see it.
    EXPECT_TRUE(game.isFaceUp(c[0]));
    game.resolve();
    EXPECT_FALSE(game.isFaceUp(c[0]));
    EXPECT_FALSE(game.isFaceUp(pairs[3][0]));
    EXPECT_TRUE(game.isFaceUp(a[0]));
    // Six taps counted: two each for pairs 0 and 1, then one tile each of pairs 2 and 3. The
    // ignored taps add nothing.
    EXPECT_EQ(game.flips(), 6);
}

TEST(MemoryMatchGameTest, DealsAreFixedBySeedAndDeck)
{
    EXPECT_EQ(memoryDecks().size(), MemoryMatchGame::kDecks);
    for (const MatchDeck& deck : memoryDecks())
        EXPECT_GE(deck.itemCount(), 12) << deck.title.toStdString();
    // The day's deck comes from the day, a practice deck from its seed.
    EXPECT_EQ(MemoryMatchGame::deckIndexFor(805827401, 20802, false), 20802 % 12);
    // 13 % 12 is 1; the day number passed along has no effect in practice.
    EXPECT_EQ(MemoryMatchGame::deckIndexFor(13, 20802, true), 1);
    // The day decides here and the seed of -1 is ignored: -5 wraps round to 7.
    EXPECT_EQ(MemoryMatchGame::deckIndexFor(-1, -5, false), 7);

    MemoryMatchGame first;
    MemoryMatchGame again;
    first.deal(805827401, 6, 8);
    again.deal(805827401, 6, 8);
    EXPECT_EQ(first.deckTitle(), QStringLiteral("Nature"));
    ASSERT_EQ(first.tiles().size(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(first.tiles()[i].text, again.tiles()[i].text);
        EXPECT_EQ(first.tiles()[i].pairId, again.tiles()[i].pairId);
    }
    // Pair counts stay within 2 … the deck's size.
    MemoryMatchGame tiny;
    // The same object is dealt twice, which also shows that a new deal replaces the old tiles
    // instead of adding to them.
    tiny.deal(1, 2, 0);
    EXPECT_EQ(tiny.pairCount(), 2);
    tiny.deal(1, 2, 99);
    EXPECT_EQ(tiny.pairCount(), 12);
}

TEST(MemoryMatchGameTest, AFlagMatchesOnlyItsOwnCountry)
{
    QMap<QString, QString> countryOf;
    for (const MatchPair& pair : memoryDecks()[0].pairs)
        countryOf[pair.face] = pair.label;
    MemoryMatchGame game;
    game.deal(424242, 0, 8);
    EXPECT_EQ(game.deckTitle(), QStringLiteral("Flags"));
    for (const QList<int>& pair : pairsOf(game)) {
        const QString a = game.tiles()[pair[0]].text;
        const QString b = game.tiles()[pair[1]].text;
        // The shuffle may put either the flag or the country first, so both directions are tried.
        // A lookup that finds nothing gives an empty string, which equals neither a flag nor a
        // name.
        EXPECT_TRUE(countryOf.value(a) == b || countryOf.value(b) == a) << a.toStdString();
    }
    // A flag is two code points and four UTF-16 units, and the sun below carries a variation
    // selector, so both are longer than one QChar and must still count as short.
    EXPECT_TRUE(FlipTile::isShortText(QStringLiteral("🇫🇷")));
    EXPECT_TRUE(FlipTile::isShortText(QStringLiteral("☀️")));
    EXPECT_FALSE(FlipTile::isShortText(QStringLiteral("France")));
}

// Adds helpers for opening the page and finding its sheets to the shared fixture, which supplies
// the window, the preferences, the clock and the play records.
class MemoryMatchPageTest : public ::testing::Test, public GamesFixture {
protected:
    // Returns a page owned by the window; a test may delete it sooner. The window gets its width
    // before the page is shown, because the first show reads it to choose 8 or 6 pairs. Draining
    // the events lets the zero-delay call from showEvent() run.
    MemoryMatchPage* open(int width)
    {
        prefs.setBool(DailyPlay::rulesSeenKey(QStringLiteral("memory_match")), true);
        window.resize(width, 700);
        auto* page = new MemoryMatchPage(context(), &window);
        page->resize(window.size());
        page->show();
        test::drainEvents();
        return page;
    }
    // Passes over sheets that are already done but still exist as children of the window. Gives
    // null when no open sheet has the name.
    Sheet* sheetNamed(const char* name)
    {
        for (Sheet* sheet : window.findChildren<Sheet*>(QString::fromLatin1(name)))
            if (!sheet->isDone())
                return sheet;
        return nullptr;
    }
};

// Crosses the 600 px limit in both directions. The flip made before the resize must survive, since
// a new deal would set the count back to 0.
TEST_F(MemoryMatchPageTest, ThePairCountIsFixedAtTheStart)
{
    MemoryMatchPage* wide = open(900);
    EXPECT_EQ(wide->game().tiles().size(), 16);
    wide->tapTile(0);
    window.resize(500, 700);
    wide->resize(500, 700);
    test::drainEvents();
    EXPECT_EQ(wide->game().tiles().size(), 16);
    EXPECT_EQ(wide->game().flips(), 1);
    delete wide;

    MemoryMatchPage* narrow = open(500);
    EXPECT_EQ(narrow->game().tiles().size(), 12);
    window.resize(1000, 700);
    narrow->resize(1000, 700);
    test::drainEvents();
    EXPECT_EQ(narrow->game().tiles().size(), 12);
}

TEST_F(MemoryMatchPageTest, PlayedToTheEndRecordsTheDayAndShowsTheResult)
{
    MemoryMatchPage* page = open(500);
    const QString firstText = page->game().tiles()[0].text;
    page->tapTile(0);
    page->restart(); // the same layout, flips at zero
    EXPECT_EQ(page->game().tiles()[0].text, firstText);
    EXPECT_EQ(page->game().flips(), 0);
    EXPECT_EQ(page->game().deckTitle(), memoryDecks()[DailySeed::dayNumber(clock) % 12].title);

    for (const QList<int>& pair : pairsOf(page->game())) {
        page->tapTile(pair[0]);
        page->tapTile(pair[1]);
        // Five seconds outlast the match pause, so the pair is resolved and the board unlocked
        // before the next taps.
        clock.advance(std::chrono::seconds(5));
    }
    ASSERT_TRUE(page->game().isFinished());
    EXPECT_TRUE(play.playedToday(QStringLiteral("memory_match")));
    // The score kept for this game is its flips, with fewer being better: 12 is the least that six
    // pairs allow.
    EXPECT_EQ(play.bestScore(QStringLiteral("memory_match")), 12);
    // The last pair was kept 0.32 s after its taps at 25 s.
    EXPECT_EQ(play.bestTime(QStringLiteral("memory_match")), 25);
    Sheet* result = sheetNamed("gameResultSheet");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->findChild<QLabel*>(QStringLiteral("resultTitle"))->text(),
              QStringLiteral("All pairs matched!"));
    EXPECT_EQ(result->findChild<QLabel*>(QStringLiteral("resultDetail"))->text(),
              QStringLiteral("0:25 · 12 flips  ·  Best: 0:25"));
    EXPECT_EQ(result->findChild<QLabel*>(QStringLiteral("resultStreak"))->text(),
              QStringLiteral("Streak started!"));
    result->findChild<QAbstractButton*>(QStringLiteral("resultDone"))->click();
    // Done reaches the page's close callback, which the fixture counts in closes.
    ASSERT_TRUE(test::runUntil([&] { return closes == 1; }));
    delete page;

    // Coming back the same day offers practice.
    MemoryMatchPage* again = open(500);
    // The offer is made from the event loop after the show, so the test runs the loop until the
    // sheet is there.
    ASSERT_TRUE(test::runUntil([&] { return sheetNamed("solvedTodaySheet") != nullptr; }));
    sheetNamed("solvedTodaySheet")
        ->findChild<QAbstractButton*>(QStringLiteral("solvedPractice"))
        ->click();
    ASSERT_TRUE(test::runUntil([&] { return again->isPractice(); }));
    EXPECT_EQ(again->game().flips(), 0);
}

TEST_F(MemoryMatchPageTest, IgnoredTapsAreSilentAndAMismatchTurnsBack)
{
    MemoryMatchPage* page = open(500);
    const auto pairs = pairsOf(page->game());
    page->tapTile(pairs[0][0]);
    page->tapTile(pairs[0][0]);
    // One sound from two taps on the same tile: the second is ignored and stays silent.
    EXPECT_EQ(sounds.size(), 1);
    page->tapTile(pairs[1][0]);
    EXPECT_EQ(sounds.size(), 3); // the tap and the wrong cue
    EXPECT_TRUE(sounds.last().endsWith(QStringLiteral("mg_wrong.wav")));
    page->tapTile(pairs[2][0]); // locked while judged
    EXPECT_EQ(sounds.size(), 3);
    EXPECT_EQ(page->game().flips(), 2);
    // Advancing by exactly the mismatch pause is enough to turn both tiles back. It is under a
    // second, so the status below still reads 0:00.
    clock.advance(std::chrono::milliseconds(MemoryMatchPage::kMismatchPauseMs));
    EXPECT_FALSE(page->game().isFaceUp(pairs[0][0]));
    EXPECT_FALSE(page->game().isLocked());
    EXPECT_EQ(page->statusLabel()->text(), QStringLiteral("0:00 · 2 flips"));
}

TEST_F(MemoryMatchPageTest, TheNextDayBringsANewDeck)
{
    MemoryMatchPage* today = open(500);
    for (const QList<int>& pair : pairsOf(today->game())) {
        today->tapTile(pair[0]);
        today->tapTile(pair[1]);
        clock.advance(std::chrono::seconds(1));
    }
    ASSERT_TRUE(today->game().isFinished());
    const QString todaysDeck = today->game().deckTitle();
    delete today;
    // Moves on one day number. Neighbouring days differ by 1 modulo 12, so their decks can't be
    // the same.
    clock.advance(std::chrono::hours(24));
    MemoryMatchPage* tomorrow = open(500);
    test::drainEvents();
    EXPECT_FALSE(sheetNamed("solvedTodaySheet"));
    EXPECT_NE(tomorrow->game().deckTitle(), todaysDeck);
    EXPECT_FALSE(play.playedToday(QStringLiteral("memory_match")));
}

} // namespace
} // namespace tavora::games
