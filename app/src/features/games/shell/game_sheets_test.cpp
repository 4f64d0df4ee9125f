#include "game_sheets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "add_to_flashcards.h"
#include "game_shell.h"
#include "games_test_fixture.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/sheet.h"
#include "tests/support/test_support.h"

namespace tavora::games {
namespace {

using test::runUntil;

Sheet* openSheet(QWidget& window, const char* name)
{
    for (Sheet* sheet : window.findChildren<Sheet*>(QString::fromLatin1(name)))
        if (!sheet->isDone())
            return sheet;
    return nullptr;
}

void click(QWidget* root, const char* name)
{
    auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(button) << name;
    button->click();
}

class GameSheetsTest : public ::testing::Test, public GamesFixture {};

TEST_F(GameSheetsTest, RulesShowOnceThenOnlyOnAsking)
{
    auto* shell = new GameShell(context(), QStringLiteral("Memory Match"), new QWidget, {},
                                QStringLiteral("memory_match"), &window);
    shell->resize(window.size());
    shell->show();
    ASSERT_TRUE(runUntil([&] { return openSheet(window, "howToPlaySheet") != nullptr; }));
    // Stored before the sheet showed.
    EXPECT_TRUE(play.hasSeenRules(QStringLiteral("memory_match")));
    Sheet* sheet = openSheet(window, "howToPlaySheet");
    EXPECT_EQ(sheet->findChildren<QLabel*>(QStringLiteral("ruleLine")).size(), 3);
    click(sheet, "howToPlayGotIt");
    EXPECT_TRUE(sheet->isDone());
    delete shell;

    auto* again = new GameShell(context(), QStringLiteral("Memory Match"), new QWidget, {},
                                QStringLiteral("memory_match"), &window);
    again->show();
    test::drainEvents();
    test::drainEvents();
    EXPECT_FALSE(openSheet(window, "howToPlaySheet"));
    ASSERT_TRUE(again->helpButton());
    again->helpButton()->click();
    EXPECT_TRUE(openSheet(window, "howToPlaySheet"));

    // A game without rules has no help button and opens nothing.
    auto* bare = new GameShell(context(), QStringLiteral("X"), new QWidget, {},
                               QStringLiteral("nope"), &window);
    EXPECT_FALSE(bare->helpButton());
}

TEST_F(GameSheetsTest, ResultSheetStreakCopyAndDone)
{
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
    result.onDone = [&] {
        doneCalled = true;
        sheetClosedFirst = openSheet(window, "gameResultSheet") == nullptr;
    };
    auto task = [](QWidget* w, GameResult r, bool& end) -> QCoro::Task<> {
        co_await showGameResult(w, std::move(r));
        end = true;
    }(&window, std::move(result), finished);
    Sheet* sheet = openSheet(window, "gameResultSheet");
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isDismissible());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("resultStreak"))->text(),
              QStringLiteral("3 days in a row"));
    QGuiApplication::clipboard()->clear();
    click(sheet, "resultCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Memory Match 0:42"));
    QGuiApplication::clipboard()->clear();
    click(sheet, "resultCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Memory Match 0:42"));
    EXPECT_FALSE(sheet->isDone());
    ASSERT_TRUE(snacks->queue().current());
    EXPECT_EQ(snacks->queue().current()->message.text, QStringLiteral("Copied to clipboard"));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isDone());
    EXPECT_FALSE(doneCalled);
    click(sheet, "resultDone");
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_TRUE(doneCalled);
    EXPECT_TRUE(sheetClosedFirst);
}

TEST_F(GameSheetsTest, ResultWithoutShareTextHasNoCopy)
{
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
    click(sheet, "resultDone");
}

TEST_F(GameSheetsTest, SolvedTodayChoices)
{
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
        detach(showSolvedTodaySheet(
                   &window, [&] { ++practices; }, QStringLiteral("Memory Match"),
                   [&] {
                       ++backs;
                       EXPECT_FALSE(openSheet(window, "solvedTodaySheet"));
                   }),
               QStringLiteral("test"));
        Sheet* sheet = openSheet(window, "solvedTodaySheet");
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("solvedTitle"))->text(),
                  QStringLiteral("Memory Match — already solved!"));
        click(sheet, c.button);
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
    for (const char* answer : {"solvedPractice", "solvedBack", "resultDone"}) {
        SCOPED_TRACE(answer);
        auto* page = new QWidget(&window);
        page->setGeometry(window.rect());
        page->show();
        int calls = 0;
        bool ended = false;
        auto task = [](QWidget* p, const char* answer, int& calls, bool& end) -> QCoro::Task<> {
            const auto count = [&calls] { ++calls; };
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
        Sheet* sheet = openSheet(window, answer == QLatin1String("resultDone") ? "gameResultSheet"
                                                                              : "solvedTodaySheet");
        ASSERT_TRUE(sheet);
        delete page;
        click(sheet, answer);
        ASSERT_TRUE(runUntil([&] { return ended; }));
        EXPECT_EQ(calls, 0);
        test::drainEvents();
    }
}

TEST_F(GameSheetsTest, AddToFlashcardsConfirmsOnlyASavedCardOnAShownPage)
{
    CaptureWord asked;
    std::optional<QString> answer = QStringLiteral("Vocabulary · English");
    CaptureOpener opener = [&](QWidget*, CaptureWord word) -> QCoro::Task<std::optional<QString>> {
        asked = word;
        co_return answer;
    };
    test::await(showAddToFlashcards(&window, opener, QStringLiteral("a hint"),
                                    QStringLiteral("COLD"),
                                    QStringLiteral("Mind Games — Word Ladder")));
    EXPECT_EQ(asked.front, QStringLiteral("COLD"));
    EXPECT_EQ(asked.back, QStringLiteral("a hint"));
    ASSERT_TRUE(snacks->queue().current());
    EXPECT_EQ(snacks->queue().current()->message.text,
              QStringLiteral("Added \"COLD\" to Vocabulary · English"));
    snacks->dismissCurrent();
    test::drainEvents();

    answer.reset();
    test::await(showAddToFlashcards(&window, opener, {}, QStringLiteral("WARM"), {}));
    EXPECT_FALSE(snacks->queue().current());

    answer = QStringLiteral("Inbox");
    auto* page = new QWidget(&window);
    page->show();
    CaptureOpener closing = [&](QWidget*, CaptureWord) -> QCoro::Task<std::optional<QString>> {
        page->hide();
        co_return answer;
    };
    test::await(showAddToFlashcards(page, closing, {}, QStringLiteral("WARM"), {}));
    EXPECT_FALSE(snacks->queue().current());
}

} // namespace
} // namespace tavora::games
