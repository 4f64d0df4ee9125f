/*
 * Works out the canvas's measures from plain values: the sheet's size, the places of blocks in
 * free layout and the numbers of list items. The functions keep no state and change no block. In
 * free layout each starts from the stored position or, without one, from a place given by the
 * block's index, so that index must be the one on the page.
 */
#include "canvas_geometry.h"

#include <algorithm>

namespace tavora::notes::canvas {

SheetGeometry sheetGeometry(double offeredWidth)
{
    SheetGeometry g;
    g.compact = offeredWidth < kCompactWidth;
    g.marginX = g.compact ? 10 : 26;
    g.marginTop = g.compact ? 10 : 18;
    g.marginBottom = g.marginTop;
    // An offered width below both margins gives 0: 15 is compact, and 15 - 20 would be negative.
    g.width = std::max(0.0, std::min(offeredWidth - 2 * g.marginX, kMaxSheetWidth));
    g.minHeight = 1.414 * g.width;
    g.radius = g.compact ? 10 : 18;
    g.padding = g.compact ? 18 : 32;
    return g;
}

Point fallbackPosition(int index)
{
    return Point{0, index * kFreeFallbackStep};
}

namespace {

Point storedOrFallback(const BlockNode& block, int index)
{
    return block.position.value_or(fallbackPosition(index));
}

double widthOf(const BlockNode& block)
{
    return block.freeWidth.value_or(kFreeDefaultWidth);
}

} // namespace

double freeLayoutHeight(const DocumentPageData& page)
{
    double height = kFreeMinHeight;
    // Measures tops as stored, before freeBlockPlace clamps them.
    for (std::size_t i = 0; i < page.nodes.size(); ++i)
        height = std::max(height, storedOrFallback(page.nodes[i], int(i)).y + kFreeExtraHeight);
    return height;
}

QRectF freeBlockPlace(const BlockNode& block, int index, double layoutWidth)
{
    const Point p = storedOrFallback(block, index);
    // The inner max keeps the bounds in order when the layout is narrower than the room kept at
    // the right.
    const double left = std::clamp(p.x, 0.0, std::max(0.0, layoutWidth - kFreeRightRoom));
    return QRectF(left, std::max(p.y, 0.0), widthOf(block), 0);
}

Point dragBlockTo(const BlockNode& block, int index, double layoutWidth, QPointF delta)
{
    const Point p = storedOrFallback(block, index);
    const double x = std::clamp(p.x + delta.x(), 0.0, std::max(0.0, layoutWidth - widthOf(block)));
    return Point{x, std::max(p.y + delta.y(), 0.0)};
}

double resizeBlockTo(const BlockNode& block, int index, double layoutWidth, double dx)
{
    const Point p = storedOrFallback(block, index);
    // std::clamp needs its upper bound at or above the lower one, so the minimum width wins over
    // the room left.
    return std::clamp(widthOf(block) + dx, kFreeMinWidth,
                      std::max(kFreeMinWidth, layoutWidth - p.x));
}

int listNumberFor(const DocumentPageData& page, int index)
{
    auto numbered = [&](int i) {
        const TextContent* text = TextContent::of(page.nodes[std::size_t(i)]);
        return text && text->blockType == TextBlockType::numberedList;
    };
    if (index < 0 || index >= int(page.nodes.size()) || !numbered(index))
        return 1;
    int number = 1;
    // Stops at the first block that is no numbered item.
    for (int i = index - 1; i >= 0 && numbered(i); --i)
        ++number;
    return number;
}

bool isPlainTextBlock(const BlockNode& block)
{
    const TextContent* text = TextContent::of(block);
    return text && !text->linkPageId && !text->background && !text->accentColor &&
           !text->isReminder;
}

} // namespace tavora::notes::canvas
