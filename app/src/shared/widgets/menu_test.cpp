/*
 * Drives a real popup with synthetic mouse, key and wheel events and checks row geometry, actions,
 * signals and the result of choose(). Most tests share a fixture whose actions append a word to a
 * list, so the list shows what ran and how often. The scrolling test builds its own long menu.
 * Popups need a running QApplication and a screen.
 */
#include "src/shared/widgets/menu.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace tavora {
namespace {

// Gives items 0 (Edit), 1 (Share, disabled) and 2 (Delete), with a separator between 1 and 2. The
// window owns the menu as its child, so no test has to delete it, yet one may do so early.
struct MenuFixture : ::testing::Test {
    MenuFixture() : menu(new PopupMenu(&window))
    {
        window.resize(400, 400);
        window.show();
        menu->addItem("edit", "Edit", [this] { ran << "edit"; });
        menu->addItem(
            MenuItem{.text = "Share", .iconName = "share", .enabled = false, .action = [this] {
                         // Share is disabled, so this word in the list would mean that a disabled
                         // item ran.
                         ran << "share";
                     }});
        menu->addSeparator();
        menu->addItem(
            "delete", "Delete", [this] { ran << "delete"; }, true);
    }
    QWidget window;
    PopupMenu* menu;
    QStringList ran;
};

TEST_F(MenuFixture, RowsAre48PixelsAndSeparatorsAreNotRows)
{
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    // count() includes the separator: three items and one line.
    EXPECT_EQ(menu->count(), 4);
    EXPECT_EQ(menu->itemRect(0).height(), PopupMenu::kRowHeight);
    // QRect::bottom() is top + height - 1, hence the + 1 to reach the next row.
    EXPECT_EQ(menu->itemRect(1).top(), menu->itemRect(0).bottom() + 1);
    EXPECT_EQ(menu->itemRect(2).top(),
              menu->itemRect(1).bottom() + 1 + PopupMenu::kSeparatorHeight);
    EXPECT_GE(menu->width(), 200);
    menu->hide();
}

TEST_F(MenuFixture, ClickRunsTheActionAndClosesButDisabledRowsDoNothing)
{
    QSignalSpy triggered(menu, &PopupMenu::triggered);
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(1).center());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(ran.isEmpty());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(2).center());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(ran, QStringList({"delete"}));
    ASSERT_EQ(triggered.count(), 1);
    // Delete is the fourth row but item 2, since the separator has no index.
    EXPECT_EQ(triggered.at(0).at(0).toInt(), 2);
}

// A menu opened by a press outlives that press's release outside it; a later click away
// closes it.
TEST_F(MenuFixture, TheReleaseOfTheOpeningPressKeepsTheMenuOpen)
{
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(menu->isVisible());
    const QPoint outside(menu->width() + 30, menu->height() + 30);
    // A release with no press before it stands for the end of the press that opened the menu.
    QTest::mouseRelease(menu, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(menu->isVisible());
    QTest::mousePress(menu, Qt::LeftButton, {}, outside);
    QTest::mouseRelease(menu, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(MenuFixture, KeyboardSkipsDisabledRowsAndChooseResolves)
{
    // The outer optional tells whether the coroutine has finished, the inner one what was chosen;
    // a single level could not tell still waiting from closed without a choice.
    std::optional<std::optional<int>> chosen;
    // The values are passed as parameters, not captured: the lambda object is gone after this
    // statement, while the coroutine frame keeps its parameters until it ends.
    auto task = [](PopupMenu* m, QPoint at,
                   std::optional<std::optional<int>>& out) -> QCoro::Task<> {
        out = co_await m->choose(at);
    }(menu, window.mapToGlobal(QPoint()), chosen);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->highlighted(), 0);
    QTest::keyClick(menu, Qt::Key_Down);
    // Item 1 is disabled, so the second Down goes from 0 to 2.
    EXPECT_EQ(menu->highlighted(), 2);
    QTest::keyClick(menu, Qt::Key_Down); // wraps
    EXPECT_EQ(menu->highlighted(), 0);
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->highlighted(), 2);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, 2);

    // Emptied so that the checks below can pass only if the second coroutine finishes too.
    chosen.reset();
    auto again = [](PopupMenu* m, QPoint at,
                    std::optional<std::optional<int>>& out) -> QCoro::Task<> {
        out = co_await m->choose(at);
    }(menu, window.mapToGlobal(QPoint()), chosen);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::nullopt);
    // One entry from both rounds: Return ran the action as well as resolving choose(), and Escape
    // added nothing.
    EXPECT_EQ(ran, QStringList({"delete"}));
}

TEST_F(MenuFixture, DeletingAnOpenMenuResolvesChooseWithNothing)
{
    std::optional<std::optional<int>> chosen;
    auto task = [](PopupMenu* m, QPoint at,
                   std::optional<std::optional<int>>& out) -> QCoro::Task<> {
        out = co_await m->choose(at);
    }(menu, window.mapToGlobal(QPoint()), chosen);
    // No hide comes first here, so the menu's destructor has to resolve the wait.
    delete menu;
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::nullopt);
}

TEST(MenuScrolling, AMenuTallerThanTheScreenScrollsToEveryRow)
{
    QWidget window;
    window.show();
    auto* menu = new PopupMenu(&window);
    QStringList ran;
    // Sixty rows need 60 * 48 + 16 = 2896 px, so on a lower screen the menu is cut to the
    // available height and has to scroll.
    for (int i = 0; i < 60; ++i)
        menu->addItem("edit", QStringLiteral("Row %1").arg(i), [&ran, i] { ran << QString::number(i); });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    menu->popup(screen.topLeft());
    ASSERT_TRUE(menu->isVisible());
    EXPECT_LE(menu->height(), screen.height());

    // The keyboard brings the last row into sight, and a click there runs it.
    QTest::keyClick(menu, Qt::Key_End);
    const QRect last = menu->itemRect(59);
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), menu->height());
    QTest::mouseClick(menu, Qt::LeftButton, {}, last.center());
    EXPECT_EQ(ran, QStringList{"59"});

    // Opened again, it starts from the top; the wheel scrolls it.
    menu->popup(screen.topLeft());
    // The 8 is the menu's padding, the top of the first row at scroll offset 0.
    EXPECT_EQ(menu->itemRect(0).top(), 8);
    // One notch towards the user, which moves the rows up by 48 px, so the first top goes from 8
    // to -40.
    QWheelEvent down(QPointF(20, 20), menu->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, -120),
                     Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(menu, &down);
    EXPECT_EQ(menu->itemRect(0).top(), 8 - PopupMenu::kRowHeight);
    menu->hide();
}

} // namespace
} // namespace tavora
