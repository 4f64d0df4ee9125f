/*
 * Computes wrapped rows with two pure functions and applies them through a Qt layout. Measuring
 * and arranging share one path: both heightForWidth and setGeometry call place, which sizes the
 * visible items and passes them to flowItems, so the height reported for a width matches the rows
 * later laid out in it. A minimum tile width above zero switches from size hints to equal
 * stretched tiles.
 */
#include "src/shared/widgets/wrap_grid.h"

#include <algorithm>

namespace tavora {

std::vector<QRect> flowItems(const std::vector<QSize>& sizes, int width, int hSpacing, int vSpacing)
{
    std::vector<QRect> rects;
    rects.reserve(sizes.size());
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        // x already includes the gap after the previous item, so no trailing gap counts against
        // the width. The x > 0 test keeps an oversized item on a fresh row: at width 100 with gaps
        // 10 and 5, a 150x10 item stays at 0,0 and the next one moves to 0,15.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + vSpacing;
            rowHeight = 0;
        }
        rects.emplace_back(QPoint(x, y), size);
        x += size.width() + hSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    return rects;
}

TileColumns tileColumns(int width, int minTileWidth, int spacing)
{
    if (minTileWidth <= 0 || width <= minTileWidth)
        return {1, std::max(width, 0)};
    // n tiles need only n - 1 gaps, so one extra gap is added before dividing. With tiles of 200
    // and a gap of 10, width 830 gives 840 / 210 = 4 columns, while 829 gives 3 columns of 269 and
    // leaves 2 px unused.
    const int columns = std::max(1, (width + spacing) / (minTileWidth + spacing));
    return {columns, (width - (columns - 1) * spacing) / columns};
}

WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // The layout owns its items, so each one is taken out and deleted here.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrapLayout::setMinTileWidth(int width)
{
    m_minTileWidth = width;
    invalidate();
}

void WrapLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QRect> WrapLayout::place(int width) const
{
    std::vector<QSize> sizes;
    std::vector<int> visible;
    const TileColumns tiles = tileColumns(width, m_minTileWidth, m_hSpacing);
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items.at(i);
        if (item->isEmpty())
            continue;
        visible.push_back(i);
        if (m_minTileWidth > 0) {
            const int h = item->hasHeightForWidth() ? item->heightForWidth(tiles.tileWidth)
                                                    : item->sizeHint().height();
            sizes.emplace_back(tiles.tileWidth, h);
        } else {
            QSize hint = item->sizeHint();
            hint.setWidth(std::min(hint.width(), width));
            sizes.push_back(hint);
        }
    }
    const auto placed = flowItems(sizes, width, m_hSpacing, m_vSpacing);
    // Skipped items keep a null rectangle, so the result has the same indexes as m_items, which
    // setGeometry relies on.
    std::vector<QRect> rects(static_cast<size_t>(m_items.size()));
    for (size_t k = 0; k < visible.size(); ++k)
        rects[static_cast<size_t>(visible[k])] = placed[k];
    return rects;
}

int WrapLayout::heightForWidth(int width) const
{
    const auto m = contentsMargins();
    int bottom = 0;
    // QRect::bottom() is the last row inside the rectangle, so the height is one more.
    for (const QRect& r : place(width - m.left() - m.right()))
        bottom = std::max(bottom, r.isNull() ? 0 : r.bottom() + 1);
    return bottom + m.top() + m.bottom();
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    if (m_minTileWidth > 0)
        size.setWidth(std::max(size.width(), m_minTileWidth));
    const auto m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const
{
    // One row as wide as all items, or three tiles, is what a caller would like best.
    int width = 0;
    if (m_minTileWidth > 0) {
        width = 3 * m_minTileWidth + 2 * m_hSpacing;
    } else {
        for (const QLayoutItem* item : m_items)
            width += item->sizeHint().width() + m_hSpacing;
        width = std::max(0, width - m_hSpacing);
    }
    return {width, heightForWidth(width)};
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    // place works from 0,0; the rectangles are shifted to the inner corner below.
    const auto rects = place(inner.width());
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items.at(i)->isEmpty())
            m_items.at(i)->setGeometry(rects[static_cast<size_t>(i)].translated(inner.topLeft()));
    }
}

WrapGrid::WrapGrid(QWidget* parent, int minTileWidth, int spacing)
    : QWidget(parent), m_layout(new WrapLayout(this, spacing, spacing))
{
    m_layout->setMinTileWidth(minTileWidth);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapGrid::addTile(QWidget* tile)
{
    m_layout->addWidget(tile);
}

} // namespace tavora
