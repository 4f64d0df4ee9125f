/*
 * Checks how a sheet is sized, dragged, closed and awaited. The snap choice is tested by itself as
 * a table of plain calls; the widget tests then open a Sheet over a 400 by 600 window and drive it
 * with simulated keys and mouse events. Closing is observed from two sides, the finished signal
 * and a coroutine suspended on result(), and an invalid QVariant stands for a close without a
 * result. Pixel figures follow from the window height: a fraction of 0.5 is a 300 px panel.
 */
#include "src/shared/widgets/sheet.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora {
namespace {

TEST(SnapSheetFractionTest, Table)
{
    // The midpoint of these snaps is 0.7, so a slow release at 0.68 falls to 0.5 and one at 0.72
    // rises to 0.9. Half of the lowest is 0.25, which puts 0.24 on the dismissing side and 0.26 on
    // the staying one.
    const std::vector<double> snaps{0.9, 0.5}; // order given does not matter
    struct Row {
        double fraction;
        double velocity;
        bool dismissible;
        std::optional<double> expected;
    };
    const Row rows[] = {
        // Slow releases go to the nearest snap.
        {0.52, 0.0, true, 0.5},
        {0.68, 0.2, true, 0.5},
        {0.72, -0.2, true, 0.9},
        {0.95, 0.0, true, 0.9},
        // Below half of the lowest snap: dismissed, unless the sheet may not be.
        {0.24, 0.0, true, std::nullopt},
        {0.24, 0.0, false, 0.5},
        {0.26, 0.0, true, 0.5},
        // Flings go one snap in their direction, even from close to a snap.
        {0.52, 2.0, true, 0.9},
        {0.88, -2.0, true, 0.5},
        {0.95, 3.0, true, 0.9},
        {0.5, -2.0, true, std::nullopt},
        {0.5, -2.0, false, 0.5},
        {0.6, -1.49, true, 0.5}, // just under the fling speed: nearest
    };
    for (const auto& row : rows) {
        EXPECT_EQ(snapSheetFraction(row.fraction, row.velocity, snaps, row.dismissible),
                  row.expected)
            << row.fraction << " " << row.velocity << " " << row.dismissible;
    }
    EXPECT_EQ(snapSheetFraction(0.4, 0.0, {}, true), std::nullopt);
}

struct SheetFixture : ::testing::Test {
    SheetFixture()
    {
        window.resize(400, 600);
        window.show();
    }
    QWidget window;
};

TEST_F(SheetFixture, EscapeAndScrimClickDismissWithoutResult)
{
    // Pass 0 closes with Escape, pass 1 with a click at y = 10, far above the panel.
    for (int way = 0; way < 2; ++way) {
        auto* sheet = new Sheet(&window, new QLabel("content"));
        QSignalSpy finished(sheet, &ModalOverlay::finished);
        sheet->open();
        EXPECT_EQ(sheet->geometry(), window.rect());
        if (way == 0)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 10));
        ASSERT_EQ(finished.count(), 1);
        EXPECT_FALSE(finished.at(0).at(0).value<QVariant>().isValid());
        test::drainEvents();
        EXPECT_TRUE(window.findChildren<Sheet*>().isEmpty());
    }
}

TEST_F(SheetFixture, ClicksOnThePanelDoNotDismissAndDoneGivesTheResultToAwaiters)
{
    auto* sheet = new Sheet(&window, new QLabel("content"));
    sheet->open();
    QVariant got;
    bool resumed = false;
    // The sheet and the two locals come in as parameters, not captures: the lambda object dies at
    // the end of this statement, while parameters are kept in the coroutine's frame. `got` and
    // `resumed` must still outlive the waiter.
    auto waiter = [](Sheet* s, QVariant& out, bool& flag) -> QCoro::Task<> {
        out = co_await s->result();
        flag = true;
    }(sheet, got, resumed);
    const QRect panel = sheet->panel()->geometry();
    EXPECT_EQ(panel.bottom(), window.height() - 1);
    QTest::mouseClick(sheet, Qt::LeftButton, {}, panel.center());
    EXPECT_FALSE(resumed);
    sheet->done(QStringLiteral("picked"));
    sheet->done(QStringLiteral("again")); // ignored
    EXPECT_TRUE(resumed);
    EXPECT_EQ(got.toString(), "picked");
}

TEST_F(SheetFixture, ClosingTheWindowResolvesAWaitingCoroutine)
{
    auto* holder = new QWidget(&window);
    ModalOverlay::setOverlayHost(holder);
    auto* sheet = new Sheet(holder, new QLabel("content"));
    sheet->open();
    bool resumed = false;
    auto waiter = [](Sheet* s, bool& flag) -> QCoro::Task<> {
        const QVariant v = co_await s->result();
        flag = !v.isValid();
    }(sheet, resumed);
    // The waiter must resume during this delete, since no events run before the check.
    delete holder;
    EXPECT_TRUE(resumed);
}

TEST_F(SheetFixture, DraggingTheHandleMovesTheSheetAndReleaseSnaps)
{
    auto* sheet = new Sheet(&window, new QLabel("content"));
    sheet->setSnapFractions({0.5, 0.9});
    sheet->open();
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.5);
    EXPECT_EQ(sheet->panel()->height(), 300);

    QWidget* panel = sheet->panel();
    // Drag up by 150 px (a quarter of the window) and release slowly: nearest is 0.9.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(panel, QPoint(200, -140));
    // The pointer went from y = 10 to y = -140: 150 of 600 px adds 0.25 to the starting 0.5.
    EXPECT_NEAR(sheet->fraction(), 0.75, 0.01);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(200, -140), 2000);
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.9);
    EXPECT_EQ(panel->height(), 540);

    // A press below the handle is the content's, not a drag.
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(panel, QPoint(200, 400));
    EXPECT_DOUBLE_EQ(sheet->fraction(), 0.9);
}

TEST_F(SheetFixture, PlainSheetTakesItsContentHeight)
{
    auto* content = new QWidget;
    content->setFixedHeight(120);
    auto* sheet = new Sheet(&window, content);
    sheet->open();
    EXPECT_EQ(sheet->panel()->height(), 120 + Sheet::kHandleHeight);
    // No snap fractions were set, so there is nothing to drag between.
    EXPECT_FALSE(sheet->isDraggable());
}

} // namespace
} // namespace tavora
