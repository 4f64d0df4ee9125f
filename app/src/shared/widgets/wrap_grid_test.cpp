#include "src/shared/widgets/wrap_grid.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(FlowItemsTest, WrapsWhenTheNextItemWouldPassTheWidth)
{
    struct Row {
        std::vector<QSize> sizes;
        int width;
        std::vector<QRect> expected;
    };
    const Row rows[] = {
        {{}, 100, {}},
        {{{40, 10}, {40, 20}}, 100, {{0, 0, 40, 10}, {50, 0, 40, 20}}},
        // The third one wraps at 80 and fits exactly at 100: no gap after the last item.
        {{{30, 10}, {30, 10}, {20, 10}}, 80, {{0, 0, 30, 10}, {40, 0, 30, 10}, {0, 15, 20, 10}}},
        {{{30, 10}, {30, 10}, {20, 10}}, 100, {{0, 0, 30, 10}, {40, 0, 30, 10}, {80, 0, 20, 10}}},
        // Rows take the height of their tallest item.
        {{{60, 30}, {60, 10}, {10, 10}}, 100, {{0, 0, 60, 30}, {0, 35, 60, 10}, {70, 35, 10, 10}}},
        // Too wide for any row: alone on its own.
        {{{150, 10}, {10, 10}}, 100, {{0, 0, 150, 10}, {0, 15, 10, 10}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(flowItems(row.sizes, row.width, 10, 5), row.expected) << row.width;
}

TEST(TileColumnsTest, Table)
{
    struct Row {
        int width, minTile, spacing, columns, tileWidth;
    };
    const Row rows[] = {
        {1000, 200, 10, 4, 242}, {830, 200, 10, 4, 200}, {829, 200, 10, 3, 269},
        {150, 200, 10, 1, 150},  {600, 0, 10, 1, 600},   {0, 100, 10, 1, 0},
    };
    for (const auto& row : rows) {
        const auto got = tileColumns(row.width, row.minTile, row.spacing);
        EXPECT_EQ(got.columns, row.columns) << row.width;
        EXPECT_EQ(got.tileWidth, row.tileWidth) << row.width;
    }
}

TEST(WrapGridTest, TilesStretchToFillTheRowAndHiddenOnesTakeNoPlace)
{
    WrapGrid grid(nullptr, 100, 10);
    std::vector<QWidget*> tiles;
    for (int i = 0; i < 5; ++i) {
        auto* tile = new QWidget;
        tile->setMinimumHeight(40);
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        tiles.push_back(tile);
        grid.addTile(tile);
    }
    tiles[1]->hide();
    grid.resize(340, grid.heightForWidth(340));
    grid.show();
    // 340 px hold three tiles of 106 px; four visible tiles make two rows.
    EXPECT_EQ(tiles[0]->geometry(), QRect(0, 0, 106, 40));
    EXPECT_EQ(tiles[2]->geometry(), QRect(116, 0, 106, 40));
    EXPECT_EQ(tiles[4]->geometry(), QRect(0, 50, 106, 40));
    EXPECT_EQ(grid.heightForWidth(340), 90);
    EXPECT_EQ(grid.heightForWidth(500), 40);
}

} // namespace
} // namespace tavora
