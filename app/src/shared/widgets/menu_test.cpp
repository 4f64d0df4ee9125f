#include "src/shared/widgets/menu.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavora {
namespace {

struct MenuFixture : ::testing::Test {
    MenuFixture() : menu(new PopupMenu(&window))
    {
        window.resize(400, 400);
        window.show();
        menu->addItem("edit", "Edit", [this] { ran << "edit"; });
        menu->addItem(
            MenuItem{.text = "Share", .iconName = "share", .enabled = false, .action = [this] {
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
    EXPECT_EQ(menu->count(), 4);
    EXPECT_EQ(menu->itemRect(0).height(), PopupMenu::kRowHeight);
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
    EXPECT_EQ(triggered.at(0).at(0).toInt(), 2);
}

TEST_F(MenuFixture, KeyboardSkipsDisabledRowsAndChooseResolves)
{
    std::optional<std::optional<int>> chosen;
    auto task = [](PopupMenu* m, QPoint at,
                   std::optional<std::optional<int>>& out) -> QCoro::Task<> {
        out = co_await m->choose(at);
    }(menu, window.mapToGlobal(QPoint()), chosen);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->highlighted(), 0);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->highlighted(), 2);
    QTest::keyClick(menu, Qt::Key_Down); // wraps
    EXPECT_EQ(menu->highlighted(), 0);
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->highlighted(), 2);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, 2);

    chosen.reset();
    auto again = [](PopupMenu* m, QPoint at,
                    std::optional<std::optional<int>>& out) -> QCoro::Task<> {
        out = co_await m->choose(at);
    }(menu, window.mapToGlobal(QPoint()), chosen);
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::nullopt);
    EXPECT_EQ(ran, QStringList({"delete"}));
}

TEST_F(MenuFixture, DeletingAnOpenMenuResolvesChooseWithNothing)
{
    std::optional<std::optional<int>> chosen;
    auto task = [](PopupMenu* m, QPoint at,
                   std::optional<std::optional<int>>& out) -> QCoro::Task<> {
        out = co_await m->choose(at);
    }(menu, window.mapToGlobal(QPoint()), chosen);
    delete menu;
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, std::nullopt);
}

} // namespace
} // namespace tavora
