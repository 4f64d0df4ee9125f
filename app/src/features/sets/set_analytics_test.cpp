/*
 * Tests the analytics texts and figures through plain calls, and the card grid and receiver list
 * as real widgets. Small helpers build cards and receivers with predictable ids, so the
 * expectations can name them. The tests that count painted cells or send input first show a window
 * and wait until it is exposed. The cases with two thousand entries check that the entries do not
 * become child widgets and that the heights still add up.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "analytics_card_grid.h"
#include "analytics_receiver_list.h"
#include "set_analytics_format.h"
#include "sets_look.h"

namespace tavora::sets {
namespace {

// Builds one card for each status, in the given order. The id is the list's length before the
// append, so the ids run "0", "1", "2".
QList<FlashCard> cards(std::initializer_list<CardStatus> statuses)
{
    QList<FlashCard> list;
    for (const CardStatus status : statuses) {
        FlashCard made;
        made.id = QString::number(list.size());
        made.status = status;
        list.append(made);
    }
    return list;
}

TEST(SetAnalyticsFormatTest, DurationsRoundToWholeSecondsWithoutAnHourUnit)
{
    // The values sit on the edges: 59.4 rounds down and stays in seconds, 59.5 rounds up to a full
    // minute, and 3661 stays in minutes as "61m 1s". 0.4 is above zero and so gives "0s" and not
    // the dash.
    const struct {
        std::optional<double> seconds;
        const char* shown;
    } cases[] = {
        {std::nullopt, "—"}, {0.0, "—"},   {-3.0, "—"},      {0.4, "0s"},     {59.4, "59s"},
        {59.5, "1m"},        {60.0, "1m"}, {125.0, "2m 5s"}, {3600.0, "60m"}, {3661.0, "61m 1s"},
    };
    // The streamed value names the failing case in the output, with -99 standing for an absent
    // time.
    for (const auto& c : cases)
        EXPECT_EQ(SetAnalyticsFormat::duration(c.seconds), QString::fromUtf8(c.shown))
            << c.seconds.value_or(-99);
}

TEST(SetAnalyticsFormatTest, ExpectedRemainingCountsTheCardsNotYetGood)
{
    using S = CardStatus;
    const RatingCounts allGood = RatingCounts::of(cards({S::good, S::good}));
    EXPECT_EQ(SetAnalyticsFormat::expectedRemaining(30.0, allGood), QStringLiteral("—"));
    // Three of these four cards are not good, so 25 seconds each make 75, or "1m 15s".
    const RatingCounts mixed = RatingCounts::of(cards({S::good, S::bad, S::average, S::neutral}));
    EXPECT_EQ(mixed.notGood(), 3);
    EXPECT_EQ(SetAnalyticsFormat::expectedRemaining(25.0, mixed), QStringLiteral("1m 15s"));
    EXPECT_EQ(SetAnalyticsFormat::expectedRemaining(std::nullopt, mixed), QStringLiteral("—"));
}

TEST(SetAnalyticsFormatTest, TheRingStartsAtTheTopWithGoodAndLabelsWholePercents)
{
    using S = CardStatus;
    const auto full =
        SetAnalyticsFormat::donutSegments(RatingCounts::of(cards({S::good, S::good})));
    ASSERT_EQ(full.size(), 1);
    EXPECT_DOUBLE_EQ(full[0].spanDegrees, 360.0);
    EXPECT_EQ(full[0].label, QStringLiteral("100%"));
    // The colour is written out as a number and not taken from statusColor(), so a change of the
    // palette value fails here.
    EXPECT_EQ(full[0].color, 0xFF3D9970u);

    // The cards come as bad, good, neutral, but the arcs must come as good, neutral, bad: the ring
    // follows its own order and not the list's.
    const auto third =
        SetAnalyticsFormat::donutSegments(RatingCounts::of(cards({S::bad, S::good, S::neutral})));
    ASSERT_EQ(third.size(), 3);
    EXPECT_DOUBLE_EQ(third[0].startDegrees, 0.0);
    EXPECT_DOUBLE_EQ(third[0].spanDegrees, 120.0);
    EXPECT_EQ(third[0].label, QStringLiteral("33%"));
    // Good, average, neutral, bad: the empty average part is left out.
    EXPECT_EQ(third[1].color, SetAnalyticsFormat::statusColor(S::neutral));
    EXPECT_DOUBLE_EQ(third[1].startDegrees, 120.0);
    EXPECT_EQ(third[2].color, 0xFFD94F4Fu);
    EXPECT_DOUBLE_EQ(third[2].startDegrees + third[2].spanDegrees, 360.0);

    EXPECT_TRUE(SetAnalyticsFormat::donutSegments(RatingCounts::of({})).isEmpty());
}

TEST(SetAnalyticsFormatTest, CountersAndImpressions)
{
    const RatingCounts none = RatingCounts::of({});
    EXPECT_EQ(SetAnalyticsFormat::selfTestValue(none), QStringLiteral("0 / 0"));
    EXPECT_EQ(SetAnalyticsFormat::selfTestValue(
                  RatingCounts::of(cards({CardStatus::good, CardStatus::bad}))),
              QStringLiteral("1 / 2"));
    EXPECT_EQ(SetAnalyticsFormat::impressions(0), QString());
    EXPECT_EQ(SetAnalyticsFormat::impressions(1), QStringLiteral("1 search impression"));
    EXPECT_EQ(SetAnalyticsFormat::impressions(7), QStringLiteral("7 search impressions"));
    EXPECT_TRUE(
        SetAnalyticsFormat::removeAccessMessage(QStringLiteral("bob@example.com"))
            .startsWith(QStringLiteral("bob@example.com will lose access to this deck.\n\n")));
}

} // namespace
} // namespace tavora::sets

namespace tavora::sets {
namespace {

TEST(AnalyticsCardGrid, TwoThousandCardsMakeNoWidgetAndPaintOnlyTheCellsInView)
{
    QList<FlashCard> cards;
    for (int i = 0; i < 2000; ++i) {
        FlashCard card;
        card.id = QString::number(i);
        card.question = QStringLiteral("Question %1").arg(i);
        // Odd cards are good and even ones bad, which is why the cell at index 1 is expected in
        // the good colour further down.
        card.status = i % 2 ? CardStatus::good : CardStatus::bad;
        cards.append(card);
    }
    QScrollArea scroll;
    scroll.resize(420, 400);
    scroll.setWidgetResizable(true);
    auto* grid = new AnalyticsCardGrid(cards, nullptr);
    scroll.setWidget(grid);
    scroll.show();
    // Painting is counted below, so the window has to be on screen first; the wait gives up after
    // 60000 ms.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll, 60000));
    EXPECT_TRUE(grid->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(grid->model()->rowCount(), 2000);
    // 2000 cards in two columns make 1000 rows with 999 gaps between them, hence one gap taken off
    // the product.
    EXPECT_EQ(grid->height(),
              1000 * (AnalyticsCellDelegate::kCellHeight + AnalyticsCardGrid::kGap) -
                  AnalyticsCardGrid::kGap);
    // Two columns of equal cells, the second ending at the grid's right edge.
    EXPECT_EQ(grid->cellRect(0).width(), grid->cellRect(1).width());
    // QRect::right() is the last pixel inside the rectangle, one less than the width for a cell
    // that touches the edge.
    EXPECT_EQ(grid->cellRect(1).right(), grid->width() - 1);
    // Index 3 is the right cell of the second row, so one cell height and one gap lie above it.
    EXPECT_EQ(grid->cellRect(3).top(),
              AnalyticsCellDelegate::kCellHeight + AnalyticsCardGrid::kGap);
    EXPECT_EQ(grid->model()->index(1, 0).data(AnalyticsCardModel::StatusColourRole).value<QColor>(),
              QColor::fromRgba(kAnalyticsGood));

    // repaint() paints before it returns, so the count can be read at once. At most 10 of 2000
    // cells shows that the rest were skipped.
    grid->repaint();
    EXPECT_GT(grid->lastPaintedCells(), 0);
    EXPECT_LE(grid->lastPaintedCells(), 10);
    // The same bound must hold at the far end of the list, where a loop that starts painting from
    // the first card would exceed it.
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    grid->repaint(grid->visibleRegion().boundingRect());
    EXPECT_LE(grid->lastPaintedCells(), 10);
}

} // namespace
} // namespace tavora::sets

namespace tavora::sets {
namespace {

// A receiver without receiverId plays the holder who has not accepted the link yet; the address is
// filled in either way.
ShareReceiver receiverNamed(int i, bool accepted)
{
    ShareReceiver receiver;
    receiver.shareId = QStringLiteral("share%1").arg(i);
    receiver.mode = QStringLiteral("view");
    receiver.receiverEmail = QStringLiteral("user%1@example.com").arg(i);
    if (accepted)
        receiver.receiverId = QStringLiteral("id%1").arg(i);
    return receiver;
}

TEST(ReceiverList, RemoveAccessIsAHitAreaOfItsRowAndTheKeyboardReachesIt)
{
    QWidget window;
    window.resize(420, 300);
    // The three rows cover the three cases: accepted, pending, and accepted with its removal
    // running, as share2 is in the busy set.
    auto* list =
        new ReceiverList({receiverNamed(0, true), receiverNamed(1, false), receiverNamed(2, true)},
                         {QStringLiteral("share2")}, &window);
    list->setGeometry(0, 0, 400, list->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    QStringList asked;
    QObject::connect(list, &ReceiverList::removeRequested,
                     [&asked](const ShareReceiver& r) { asked << r.shareId; });

    // The pending holder's row is taller: it shows "Link not yet accepted".
    EXPECT_GT(list->rowRect(1).height(), list->rowRect(0).height());
    // QRect::bottom() is the last pixel inside the row, so the next row starts one pixel and one
    // gap further down.
    EXPECT_EQ(list->rowRect(1).top(), list->rowRect(0).bottom() + 1 + ReceiverList::kGap);
    // While its removal runs a row has no "Remove access".
    EXPECT_TRUE(list->removeRect(2).isEmpty());
    ASSERT_FALSE(list->removeRect(1).isEmpty());
    EXPECT_TRUE(list->rowRect(1).contains(list->removeRect(1)));

    // Three clicks: on the remove area of row 1, on row 0 away from its remove area, and on the
    // busy row 2. Just the first may ask.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->removeRect(1).center());
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).topLeft() + QPoint(12, 8));
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
    EXPECT_EQ(asked, QStringList{"share1"});

    asked.clear();
    list->setFocus();
    // Space asks for the first row, Down and Return for the second. The last Down and Space land
    // on the busy row and must add nothing.
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(asked, (QStringList{"share0", "share1"}));
}

TEST(ReceiverList, TwoThousandHoldersMakeNoWidget)
{
    QList<ShareReceiver> receivers;
    // Receivers 0, 3, 6 and so on are pending and have taller rows, so the height below cannot
    // come from one row height times the count.
    for (int i = 0; i < 2000; ++i)
        receivers.append(receiverNamed(i, i % 3 != 0));
    ReceiverList list(receivers, {}, nullptr);
    list.resize(400, list.sizeHint().height());
    EXPECT_TRUE(list.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(list.model()->rowCount(), 2000);
    EXPECT_EQ(list.sizeHint().height(), list.rowRect(1999).bottom() + 1);
}

} // namespace
} // namespace tavora::sets
