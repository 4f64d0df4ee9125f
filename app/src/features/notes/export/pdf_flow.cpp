/*
 * Splits a vertical run of laid-out elements into pages and paints one page of the result.
 * paginateFlow decides where each element, or each slice of a cut one, goes. The other functions
 * read its placements, whose item numbers index the item list, so the painting needs the same list
 * in the same order as the pagination had.
 */
#include "pdf_flow.h"

#include <QPainter>
#include <algorithm>

namespace tavora::notes::exporting {

namespace {

// Absorbs rounding in summed heights, and is also the least a cut must advance to count as
// progress.
constexpr double kFitSlack = 0.01;
// A hostile document still ends: no flow grows past this many pages.
constexpr int kMaxFlowPages = 20000;

} // namespace

std::vector<PdfPlacement> paginateFlow(const std::vector<PdfFlowItem>& items, double pageHeight)
{
    std::vector<PdfPlacement> out;
    // Negated so that a NaN height is refused along with heights of 1 or less.
    if (!(pageHeight > 1))
        return out;
    int page = 0;
    double y = 0;
    const auto nextPage = [&] {
        ++page;
        y = 0;
    };
    for (int i = 0; i < int(items.size()) && page < kMaxFlowPages; ++i) {
        const PdfFlowItem& item = items[std::size_t(i)];
        if (item.pageBreak) {
            // A break at the top of a page does nothing, so two breaks in a row leave no blank
            // page.
            if (y > 0)
                nextPage();
            continue;
        }
        if (!item.element)
            continue;
        const PdfElement& element = *item.element;
        const double h = element.height();
        const std::vector<double> cuts = element.cutPoints();
        double from = 0;
        while (from < h && page < kMaxFlowPages) {
            const double room = pageHeight - y;
            const double rest = h - from;
            if (rest <= room + kFitSlack) {
                out.push_back({i, page, y, from, h});
                y += rest;
                break;
            }
            const bool taller = rest > pageHeight + kFitSlack;
            // This cannot repeat for ever: on the fresh page the room is the full page height, so
            // an element that is not taller passes the fit test above. A taller one falls through
            // and is sliced.
            if (element.keepTogether() && !taller) {
                nextPage();
                continue;
            }
            // The last cut that still fits in the room left.
            const auto it = std::upper_bound(cuts.begin(), cuts.end(), from + room + kFitSlack);
            // The search needs ascending cut points. With a page of 100, y at 70 and cuts at 20
            // and 40, the room is 30, the search stops at 40 and the cut is 20.
            const double cut = it == cuts.begin() ? from : *(it - 1);
            if (cut > from + kFitSlack) {
                out.push_back({i, page, y, from, cut});
                from = cut;
                nextPage();
                continue;
            }
            if (y > 0) {
                nextPage();
                continue;
            }
            // The remainder is known to exceed a page here, so this slice cannot run past the
            // element's end.
            out.push_back({i, page, 0, from, from + pageHeight});
            from += pageHeight;
            nextPage();
        }
        // A gap that reaches the page's foot is clamped there and not carried over to the next
        // page.
        if (item.spaceAfter > 0 && y > 0)
            y = std::min(pageHeight, y + item.spaceAfter);
    }
    return out;
}

// Counts up to the last page holding a placement, so a trailing page break adds none.
int flowPageCount(const std::vector<PdfPlacement>& placements)
{
    int pages = 0;
    for (const PdfPlacement& p : placements)
        pages = std::max(pages, p.page + 1);
    return pages;
}

std::vector<int> itemStartPages(const std::vector<PdfFlowItem>& items,
                                const std::vector<PdfPlacement>& placements)
{
    std::vector<int> pages(items.size(), -1);
    // Placements come in page order, so the first one seen for an item is its start. Items without
    // an element or without height keep -1 too.
    for (const PdfPlacement& p : placements)
        if (pages[std::size_t(p.item)] < 0)
            pages[std::size_t(p.item)] = p.page;
    return pages;
}

void paintFlowPage(QPainter& painter, const std::vector<PdfFlowItem>& items,
                   const std::vector<PdfPlacement>& placements, int page, const QPointF& origin)
{
    for (const PdfPlacement& p : placements) {
        if (p.page != page)
            continue;
        const PdfElement& element = *items[std::size_t(p.item)].element;
        painter.save();
        const double bandHeight = p.toY - p.fromY;
        // Sliced elements are clipped to their band; whole ones are not clipped at all.
        if (p.fromY > 0 || p.toY < element.height())
            painter.setClipRect(
                QRectF(origin.x() - 2, origin.y() + p.y, element.width() + 4, bandHeight),
                Qt::IntersectClip);
        // The origin moves up by fromY so that the band's top lands at p.y: a band from 300 to 500
        // placed at 0 puts the element's top 300 above the content area.
        element.paintBand(painter, origin + QPointF(0, p.y - p.fromY), p.fromY, p.toY);
        painter.restore();
    }
}

} // namespace tavora::notes::exporting
