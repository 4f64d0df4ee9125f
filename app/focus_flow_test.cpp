// A focus session as a new user runs it, in a whole window: started from the Today tab's plan,
// its due set opened from the page and come back from, then ended through the dialog.

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "src/features/focus/focus_feature.h"
#include "src/features/focus/focus_session_page.h"
#include "src/features/focus/focus_session_provider.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/page_stack.h"
#include "whole_window_fixture.h"

namespace tavora::test {
namespace {

class FocusFlowTest : public WholeWindowTest {};

TEST_F(FocusFlowTest, ASessionStartsFromTodayItsChipOpensTheSetAndTheDialogEndsIt)
{
    auto window = openWindow(QStringLiteral("main"));
    signUp(*window, QStringLiteral("fay@example.com"));
    FlashRepository& repository = window->engine->context.service<FlashRepository>();
    const QString setId = repository.createSet(QStringLiteral("Biology"))->id;
    repository.addCardToSet(setId, QStringLiteral("Powerhouse of the cell?"),
                            QStringLiteral("Mitochondrion"));
    ASSERT_TRUE(runUntil([&] {
        auto* start = window->view.findChild<QPushButton*>(QStringLiteral("startFocusButton"));
        return start && start->isEnabled() && start->isVisible();
    }));
    QTest::mouseClick(window->view.findChild<QPushButton*>(QStringLiteral("startFocusButton")),
                      Qt::LeftButton);
    QPushButton* confirm = nullptr;
    ASSERT_TRUE(runUntil([&] {
        confirm = window->view.findChild<QPushButton*>(QStringLiteral("focusStartButton"));
        return confirm != nullptr;
    }));
    QTest::mouseClick(confirm, Qt::LeftButton);
    drainEvents();

    focus::FocusSessionProvider* session = focus::focusSessionOf(window->tree());
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->active());
    ASSERT_EQ(session->entries().size(), 1);
    PageStack* navigator = window->app().routerView()->navigator();
    auto* page = qobject_cast<focus::FocusSessionPage*>(navigator->top());
    ASSERT_TRUE(page);
    ASSERT_TRUE(runUntil([&] { return session->pageOpen(); }));

    // The chip opens the set's learning space over the page; coming back marks it open again.
    ASSERT_EQ(page->dueChips().size(), 1);
    QTest::mouseClick(page->dueChips().first(), Qt::LeftButton);
    drainEvents();
    EXPECT_NE(navigator->top(), page);
    EXPECT_FALSE(session->pageOpen());
    navigator->skipTransition();
    navigator->pop();
    navigator->skipTransition();
    ASSERT_TRUE(runUntil([&] { return session->pageOpen(); }));
    EXPECT_EQ(navigator->top(), page);

    // The end dialog's "End" ends the session and closes the page.
    QTest::mouseClick(page->endButton(), Qt::LeftButton);
    QPushButton* end = nullptr;
    ASSERT_TRUE(runUntil([&] {
        end = window->view.findChild<QPushButton*>(QStringLiteral("focusEndConfirm"));
        return end != nullptr;
    }));
    QTest::mouseClick(end, Qt::LeftButton);
    drainEvents();
    navigator->skipTransition();
    EXPECT_FALSE(session->active());
    ASSERT_TRUE(runUntil([&] { return navigator->top() != page; }));
}

} // namespace
} // namespace tavora::test
