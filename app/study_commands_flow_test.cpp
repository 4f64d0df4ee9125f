// The palette's study commands and the study pages' navigation menu, in whole windows against
// the local backend: what each command opens, what the due-card page stores, the due summary
// and the way from every study page back to a home tab.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "src/features/cards/card_composer_page.h"
#include "src/features/cards/cards_screens.h"
#include "src/features/cards/table_editor_page.h"
#include "src/features/learn/due_card_page.h"
#include "src/features/learn/due_summary_dialog.h"
#include "src/features/learn/learn_screens.h"
#include "src/features/learn/learning_experience_page.h"
#include "src/features/learn/session_page.h"
#include "src/features/learn/solo_test_page.h"
#include "src/providers/home_state.h"
#include "src/routing/app_router.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/adaptive_navigation.h"
#include "src/shell/global_commands.h"
#include "whole_window_fixture.h"

namespace tavora::test {
namespace {

// The tests drive a signed-in window through these helpers: cards go straight into the repository,
// a command is run by its palette title, and the result is read from the page stack, the snack bar
// or the repository.
class StudyCommandsFlowTest : public WholeWindowTest {
protected:
    std::unique_ptr<Window> signedIn(const QString& email)
    {
        // The window has to come first: signUp works through its auth service, which openWindow
        // has already initialised.
        auto window = openWindow(QStringLiteral("main"));
        signUp(*window, email);
        return window;
    }

    static FlashRepository& repo(Window& window)
    {
        return window.engine->context.service<FlashRepository>();
    }

    static PageStack& navigator(Window& window) { return *window.app().routerView()->navigator(); }

    // Runs the global palette's command of that title, as choosing it in the palette does.
    static void run(Window& window, const QString& title)
    {
        // Built anew on each run, after the test has made its sets, because titles such as "Test:
        // Rivers" name them. The list must also outlive the call to the action, as the search
        // returns a pointer into it.
        const QList<PaletteCommand> root =
            buildGlobalPaletteCommands(window.app().commandEnvironment());
        // Depth-first search, held in a std::function so that the lambda can call itself. An entry
        // with the right title but no action is passed over and its children are searched instead.
        const std::function<const PaletteCommand*(const QList<PaletteCommand>&)> find =
            [&](const QList<PaletteCommand>& commands) -> const PaletteCommand* {
            for (const PaletteCommand& command : commands) {
                if (command.title == title && command.action)
                    return &command;
                if (command.children)
                    if (const PaletteCommand* found = find(*command.children))
                        return found;
            }
            return nullptr;
        };
        const PaletteCommand* command = find(root);
        // A fatal assertion leaves only this helper: an unknown title is reported with its name,
        // but the calling test carries on with its next line.
        ASSERT_NE(command, nullptr) << title.toStdString();
        command->action();
        // Pending events are handled before returning, so callers can look at the page stack or
        // the snack bar straight away.
        drainEvents();
    }

    static QString snackText(Window& window)
    {
        // Both a missing host and an idle one give an empty text, so a comparison in a test fails
        // instead of following a null pointer.
        const SnackBarHost* host = SnackBarHost::of(&navigator(window));
        const auto* current = host ? host->queue().current() : nullptr;
        return current ? current->message.text : QString();
    }

    // A card of `setId` whose next review is `next` (none: never scheduled).
    static QString addCard(Window& window, const QString& setId, const QString& question,
                           std::optional<Timestamp> next)
    {
        const QString id =
            repo(window).addCardToSet(setId, question, question + QStringLiteral("!")).id;
        // The 3 is the review interval in days; the first test below counts on it when it expects
        // the next interval to be 7.
        if (next)
            repo(window).updateCardReview(setId, id, *next, 3);
        return id;
    }

    // Builds times from calendar parts so that a card can be placed right at the edge of a day,
    // where the rule for what is due changes.
    static Timestamp at(const QDate& day, int hour, int minute)
    {
        return Timestamp::fromParts(day.year(), day.month(), day.day(), hour, minute);
    }
};

// Verbs holds a card never scheduled, one due at 23:30 today and one due at 00:05 tomorrow. Only
// the first two may appear: an unscheduled card counts as due, and the limit is the end of the
// day, not a span of 24 hours.
TEST_F(StudyCommandsFlowTest, SpacedRepetitionStudiesTheDueCardsOnTheDuePageAndStoresTheResult)
{
    auto window = signedIn(QStringLiteral("sr@example.com"));
    // The day is taken from the engine's clock, the same one the test advances further down, so
    // the cards' dates agree with it.
    const QDate today = window->engine->clock->now().date();
    const QString setId = repo(*window).createSet(QStringLiteral("Verbs"))->id;
    const QString never = addCard(*window, setId, QStringLiteral("ir"), std::nullopt);
    const QString laterToday = addCard(*window, setId, QStringLiteral("ser"), at(today, 23, 30));
    addCard(*window, setId, QStringLiteral("estar"), at(today.addDays(1), 0, 5));
    const QString restingId = repo(*window).createSet(QStringLiteral("Resting"))->id;
    addCard(*window, restingId, QStringLiteral("tener"), at(today.addDays(3), 9, 0));
    PageStack& nav = navigator(*window);
    const qsizetype depth = nav.depth();

    // The set's only card is due in three days, so the command pushes no page and leaves just a
    // message.
    run(*window, QStringLiteral("Spaced repetition: Resting"));
    EXPECT_EQ(nav.depth(), depth);
    EXPECT_EQ(snackText(*window), "No cards due today — check back tomorrow!");

    run(*window, QStringLiteral("Spaced repetition: Verbs"));
    auto* page = qobject_cast<learn::DueCardPage*>(nav.top());
    ASSERT_NE(page, nullptr);
    QStringList ids;
    for (const auto& card : page->session().cards())
        ids << card.id;
    // Compared as sets, since the order in which the page deals the cards is not part of this
    // check.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{never, laterToday}));

    page->setFocus();
    // The answers take 2 and 4 seconds of the engine's clock, without real waiting. Both are rated
    // good with key 3, so the average expected below is (2000 + 4000) / 2 = 3000 ms, whichever
    // card came first.
    window->engine->clock->advance(std::chrono::seconds(2));
    QTest::keyClick(page, Qt::Key_3);
    window->engine->clock->advance(std::chrono::seconds(4));
    QTest::keyClick(page, Qt::Key_3);
    // Two ratings used up both cards; Escape then takes the finished page off the stack.
    EXPECT_EQ(page->session().current(), nullptr);
    QTest::keyClick(page, Qt::Key_Escape);
    drainEvents();
    EXPECT_EQ(nav.depth(), depth);

    // Read back from the repository after the page is gone, so the checks below see what was
    // stored and not the page's own session.
    const auto set = repo(*window).getSetById(setId);
    // One step up the ladder each: from nothing to a day, from three days to seven.
    EXPECT_EQ(set->findCard(never)->status, CardStatus::good);
    EXPECT_EQ(set->findCard(never)->reviewInterval, 1);
    EXPECT_EQ(set->findCard(laterToday)->status, CardStatus::good);
    EXPECT_EQ(set->findCard(laterToday)->reviewInterval, 7);
    ASSERT_TRUE(set->averageGoodMs);
    EXPECT_EQ(*set->averageGoodMs, 3000.0);
}

// The command leads to the learning space already switched to test mode, and the test page itself
// comes only after its start button. A set without cards leads nowhere.
TEST_F(StudyCommandsFlowTest, TestOpensTheLearningSpaceInTestModeForASetWithCards)
{
    auto window = signedIn(QStringLiteral("test@example.com"));
    const QString setId = repo(*window).createSet(QStringLiteral("Rivers"))->id;
    addCard(*window, setId, QStringLiteral("Nile"), std::nullopt);
    repo(*window).createSet(QStringLiteral("Blank"));
    PageStack& nav = navigator(*window);
    const qsizetype depth = nav.depth();

    // An empty set still has its command in the palette, or run would report a missing title;
    // choosing it just leaves the stack as it was.
    run(*window, QStringLiteral("Test: Blank"));
    EXPECT_EQ(nav.depth(), depth);

    run(*window, QStringLiteral("Test: Rivers"));
    auto* page = qobject_cast<learn::LearningExperiencePage*>(nav.top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rules().mode(), learn::LearningMode::test);
    auto* start = page->findChild<QPushButton*>(QStringLiteral("startSoloTest"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    drainEvents();
    EXPECT_NE(qobject_cast<learn::SoloTestPage*>(nav.top()), nullptr);
}

// Goes through the dialog twice: first with nothing due, where it has a message and no list, then
// with three due cards in two sets, where a click on a row must close it and start a session for
// that set alone.
TEST_F(StudyCommandsFlowTest, WhatsDueToStudyListsTheSetsAndARowStartsASessionOverTheirDueCards)
{
    auto window = signedIn(QStringLiteral("due@example.com"));
    const QDate today = window->engine->clock->now().date();
    // A finished dialog can still be among the view's children, so those that are done are
    // skipped; null means that no dialog is open.
    const auto dialog = [&window]() -> learn::DueSummaryDialog* {
        for (auto* candidate : window->view.findChildren<learn::DueSummaryDialog*>())
            if (!candidate->isDone())
                return candidate;
        return nullptr;
    };
    const auto text = [](QWidget* within, const char* name) {
        auto* label = within->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    };

    run(*window, QStringLiteral("What's due to study"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(text(dialog(), "dialogTitle"), "Nothing due");
    EXPECT_EQ(text(dialog(), "dialogMessage"), "You're all caught up 🎉");
    EXPECT_EQ(dialog()->rowList(), nullptr);
    // The search names no button and takes the first one found; the check below needs that button
    // to close the dialog.
    dialog()->findChild<QPushButton*>()->click();
    drainEvents();
    EXPECT_EQ(dialog(), nullptr);

    const QString oneId = repo(*window).createSet(QStringLiteral("One"))->id;
    addCard(*window, oneId, QStringLiteral("a"), std::nullopt);
    // Due by tomorrow's end, not yet now: the session takes all it is given.
    const QString twoId = repo(*window).createSet(QStringLiteral("Two"))->id;
    const QString lastMinute =
        addCard(*window, twoId, QStringLiteral("b"), at(today.addDays(1), 23, 59));
    const QString tomorrow =
        addCard(*window, twoId, QStringLiteral("c"), at(today.addDays(1), 10, 0));
    // Midnight at the start of the day after tomorrow is the first moment outside the range. The
    // title therefore counts one card of One and two of Two, 3 in all, and leaves this one out.
    addCard(*window, twoId, QStringLiteral("d"), at(today.addDays(2), 0, 0));

    run(*window, QStringLiteral("What's due to study"));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(text(dialog(), "dialogTitle"), "3 cards due by tomorrow");
    learn::DueSummaryList* rows = dialog()->rowList();
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->model()->rowCount(), 2);
    // Two, with two due cards, stands ahead of One, with a single one, although it was created
    // later.
    EXPECT_EQ(rows->model()->index(0, 0).data().toString(), "Two");
    EXPECT_EQ(rows->model()->index(1, 0).data().toString(), "One");
    // An item view takes its mouse input through the viewport, and visualRect gives the row's
    // place in the viewport's coordinates.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(rows->model()->index(0, 0)).center());
    drainEvents();
    EXPECT_EQ(dialog(), nullptr);
    auto* session = qobject_cast<learn::SoloSessionPage*>(navigator(*window).top());
    ASSERT_NE(session, nullptr);
    QStringList ids;
    for (const auto& card : session->session().queue())
        ids << card.id;
    // Neither the other set's card nor the one due at the later midnight may have slipped into the
    // queue.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{lastMinute, tomorrow}));
}

// Takes the same way out of each page in the table: find its menu button, open the sheet, choose
// the row at index 2, and expect the starting stack depth with tab 2 selected.
TEST_F(StudyCommandsFlowTest, EveryStudyPageLeavesForAHomeTabThroughItsNavigationMenu)
{
    auto window = signedIn(QStringLiteral("nav@example.com"));
    const QString setId = repo(*window).createSet(QStringLiteral("Moons"))->id;
    const QString cardId = addCard(*window, setId, QStringLiteral("Io"), std::nullopt);
    PageStack& nav = navigator(*window);
    HomeState& home = window->tree().homeState();
    const qsizetype depth = nav.depth();
    const QVariantMap set{{QStringLiteral("setId"), setId}};

    // Each opens its page; the last one is the table editor over the composer.
    const struct {
        // Used only in failure messages, to tell which round of the loop went wrong.
        const char* name;
        const char* screen;
        QVariantMap args;
        // The composer and the table editor share one screen name; this flag asks for the extra
        // step of opening the editor from a draft.
        bool tableEditor;
        // The menu colour expected over the page: dark for the due-card page alone.
        bool darkMenu;
    } cases[] = {
        {"learning space", learn::kLearningModesScreen, set, false, false},
        {"solo test", learn::kTestScreen, set, false, false},
        {"due-card page", learn::kStudyDueCardsScreen, set, false, true},
        {"composer", cards::kCardComposerScreen, set, false, false},
        {"table editor", cards::kCardComposerScreen, set, true, false},
    };
    for (const auto& c : cases) {
        window->app().openScreen(screenRequest(QString::fromLatin1(c.screen), QString(), c.args));
        drainEvents();
        QWidget* page = nav.top();
        // Without a newly pushed page, the searches below would examine whatever was on top
        // before.
        ASSERT_GT(nav.depth(), depth) << c.name;
        if (c.tableEditor) {
            auto* composer = qobject_cast<cards::CardComposerPage*>(page);
            ASSERT_NE(composer, nullptr);
            // Relies on the composer opening with at least one draft. The editor is then looked up
            // inside the composer, not on the stack, and `page` moves to it so that the button
            // search covers the editor only.
            composer->editTable(*composer->drafts().drafts().first());
            page = composer->findChild<cards::TableEditorPage*>();
            ASSERT_NE(page, nullptr);
            drainEvents();
        }
        // Hidden and zero-width buttons are skipped, and of several usable ones the last is kept.
        // isVisibleTo judges visibility within the page, whatever the state of the widgets above
        // it.
        AdaptiveNavToggleButton* toggle = nullptr;
        for (auto* candidate : page->findChildren<AdaptiveNavToggleButton*>())
            if (candidate->isVisibleTo(page) && candidate->width() > 0)
                toggle = candidate;
        ASSERT_NE(toggle, nullptr) << c.name;
        auto* overlay = AdaptiveNavigationOverlay::maybeOf(toggle);
        ASSERT_NE(overlay, nullptr) << c.name;
        // Entry 1 is the selected one on all these pages, so choosing row 2 below is a real
        // change.
        EXPECT_EQ(overlay->selectedIndex(), 1) << c.name;
        EXPECT_EQ(overlay->isDark(), c.darkMenu) << c.name;
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_NE(overlay->sheet(), nullptr) << c.name;
        overlay->sheet()->rows().at(2)->click(); // Search
        drainEvents();
        // The starting depth shows that the study pages are gone from the stack, not merely
        // covered.
        EXPECT_EQ(nav.depth(), depth) << c.name;
        EXPECT_EQ(home.selectedTab(), 2) << c.name;
        // Back to tab 0, or the next round's check for tab 2 could pass on this round's selection.
        home.selectTab(0);
    }
    // Leaving the due-card page this way stored no result: the card was never rated.
    EXPECT_EQ(repo(*window).getSetById(setId)->findCard(cardId)->status, CardStatus::neutral);
}

} // namespace
} // namespace tavora::test
