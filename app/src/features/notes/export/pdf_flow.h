#pragma once

#include <QPointF>
#include <QString>
#include <vector>

#include "pdf_elements.h"

// Stacking laid-out elements into pages of a fixed height.
namespace tavora::notes::exporting {

struct PdfFlowItem {
    QString blockId;       // the block it came from; empty for the page's own parts
    PdfElementPtr element; // none for a page break
    double spaceAfter = 0;
    bool pageBreak = false;
};

// One element (or a band of it) on one page.
struct PdfPlacement {
    int item = 0;
    int page = 0;
    double y = 0;     // top on the page, from the top of the content area
    double fromY = 0; // the band of the element shown here
    double toY = 0;
};

// Items go down the page in order; one that does not fit starts a new page. A kept element
// moves whole to the next page; any other is cut at its last cut point that still fits. An
// element taller than a page (a long paragraph) is cut at its lines, and where nothing fits at
// the top of an empty page it is cut at the page's height, so that every element is placed.
std::vector<PdfPlacement> paginateFlow(const std::vector<PdfFlowItem>& items, double pageHeight);
int flowPageCount(const std::vector<PdfPlacement>& placements);
// The page on which each item starts, -1 for page breaks.
std::vector<int> itemStartPages(const std::vector<PdfFlowItem>& items,
                                const std::vector<PdfPlacement>& placements);

// Paints the placements of one page with the content area's top-left corner at `origin`.
void paintFlowPage(QPainter& painter, const std::vector<PdfFlowItem>& items,
                   const std::vector<PdfPlacement>& placements, int page, const QPointF& origin);

} // namespace tavora::notes::exporting
