/*
 * Lays out a page's blocks with a height that depends on the width. Measuring and placing share
 * one pass, arrange, which asks sitePageGrid for the columns and walks the items that are not
 * empty, so the height told for a width fits the rects set at that width. setGeometry then pairs
 * rects and items by order.
 */
#include "site_page_grid_layout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "site_page_grid.h"

namespace tavora::sites {
namespace {

int gridItemHeight(QLayoutItem* item, int width)
{
    const int wanted =
        item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::clamp(wanted, item->minimumSize().height(), item->maximumSize().height());
}

} // namespace

SitePageGridLayout::SitePageGridLayout(studysite::StudySiteConfig config, QString pageId,
                                       bool narrow, QWidget* parent)
    : QLayout(parent), m_config(std::move(config)), m_pageId(std::move(pageId)), m_narrow(narrow)
{
    setContentsMargins(0, 0, 0, 0);
}

SitePageGridLayout::~SitePageGridLayout()
{
    // The layout owns its items, and takeAt gives null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void SitePageGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* SitePageGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* SitePageGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int SitePageGridLayout::arrange(int width, QList<QRect>* out) const
{
    // Hidden blocks are left out before the count is taken, so a page with nothing shown counts as
    // one without blocks.
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            shown.append(item);
    const SitePageGrid grid =
        sitePageGrid(m_config, m_pageId, int(shown.size()), double(std::max(0, width)), m_narrow);
    if (grid.columns <= 1) {
        int y = 0;
        for (QLayoutItem* item : shown) {
            const int height = gridItemHeight(item, width);
            if (out)
                out->append(QRect(0, y, width, height));
            y += height;
        }
        return y;
    }
    // The step keeps the fraction that blockWidth drops, so rounding does not add up along a row:
    // 333.33 plus a gap of 16 starts the blocks at 0, 349 and 699.
    const double step = grid.blockWidth + grid.gap;
    const int blockWidth = int(std::floor(grid.blockWidth));
    double x = 0;
    int rowTop = 0;
    int rowHeight = 0;
    bool rowEmpty = true;
    for (QLayoutItem* item : shown) {
        // Blocks raised to the smallest width wrap sooner than the column count says.
        if (!rowEmpty && x + grid.blockWidth > width + 0.5) {
            // At 500 wide with blocks of 190 and a gap of 16, the third would start at 412 and end
            // at 602, so it opens a new row.
            rowTop += rowHeight + int(std::lround(grid.gap));
            x = 0;
            rowHeight = 0;
        }
        const int height = gridItemHeight(item, blockWidth);
        if (out)
            out->append(QRect(int(std::lround(x)), rowTop, blockWidth, height));
        rowHeight = std::max(rowHeight, height);
        rowEmpty = false;
        x += step;
    }
    return rowTop + rowHeight;
}

QList<QRect> SitePageGridLayout::placements(int width) const
{
    QList<QRect> rects;
    arrange(width, &rects);
    return rects;
}

int SitePageGridLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return arrange(width - m.left() - m.right(), nullptr) + m.top() + m.bottom();
}

QSize SitePageGridLayout::sizeHint() const
{
    return QSize(400, heightForWidth(400));
}

QSize SitePageGridLayout::minimumSize() const
{
    return QSize(0, 0);
}

void SitePageGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    QList<QRect> rects;
    arrange(inner.width(), &rects);
    int next = 0;
    // This must skip the same items as arrange does, or next falls out of step and blocks get each
    // other's rects.
    for (QLayoutItem* item : std::as_const(m_items)) {
        if (item->isEmpty())
            continue;
        item->setGeometry(rects.at(next++).translated(inner.topLeft()));
    }
}

} // namespace tavora::sites
