/*
 * Turns a page's blocks into flow items, elements and height estimates by handing each block to
 * its content's kind, and holds the scaling arithmetic for pictures. pageItems() passes blocks one
 * by one to blockElement(), which gives the kind this layout to build with. The layout copies the
 * theme but keeps a reference to the raster map, so the map must outlive it, and pictures added to
 * the map show up in later calls.
 */
#include "pdf_block_layout.h"

#include <algorithm>
#include <cmath>

#include "src/features/notes/blocks/block_kind.h"

namespace tavora::notes::exporting {

namespace {

constexpr double kPdfBlockGap = 6;
constexpr double kPdfRasterBlockWidth = 420;
// The height of a block whose kind is unknown, as most kinds without a guess of their own get.
constexpr double kPdfUnknownCanvasHeight = 80;

} // namespace

double estimateBlockHeight(const BlockNode& block, const PdfRasterMap& rasters, double width)
{
    const BlockKind* kind = block.content ? block.content->kind() : nullptr;
    return kind ? kind->pdfCanvasHeight(block, rasters, width) : kPdfUnknownCanvasHeight;
}

double pdfFiniteClamp(double value, double lo, double hi)
{
    return std::isfinite(value) ? std::clamp(value, lo, hi) : lo;
}

QSizeF pdfFitPicture(const QImage& image, double width, double maxHeight)
{
    // Both sides serve as divisors below, so a picture without either is turned away first.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {};
    double w = width;
    double h = w * image.height() / image.width();
    // A 400 by 1000 picture at width 420 would be 1050 tall; with a maxHeight of 700 it becomes
    // 280 by 700.
    if (h > maxHeight) {
        h = maxHeight;
        w = h * image.width() / image.height();
    }
    return QSizeF(w, h);
}

std::optional<double> pdfRasterHeight(const PdfRasterMap& rasters, const QString& key, double width)
{
    const auto it = rasters.constFind(key);
    // A null image has width 0, so it counts as absent and the division below stays defined.
    if (it == rasters.constEnd() || it->width() <= 0)
        return std::nullopt;
    return width * it->height() / it->width();
}

// A width that is not finite, or is 10 or less, is replaced by kContentWidth.
PdfBlockLayout::PdfBlockLayout(const PdfTheme& theme, const PdfRasterMap& rasters, double width,
                               PdfLayoutMode mode)
    : m_theme(theme), m_rasters(rasters),
      m_width(std::isfinite(width) && width > 10 ? width : kContentWidth), m_mode(mode)
{
}

PdfElementPtr PdfBlockLayout::blockElement(const BlockNode& block,
                                           const DocumentPageData& page) const
{
    const BlockKind* kind = block.content ? block.content->kind() : nullptr;
    return kind ? kind->pdfElement(block, page, *this) : nullptr;
}

std::vector<PdfFlowItem> PdfBlockLayout::pageItems(const DocumentPageData& page) const
{
    std::vector<PdfFlowItem> items;
    for (const BlockNode& block : page.nodes) {
        PdfElementPtr element = blockElement(block, page);
        if (!element)
            continue;
        // The break's element is dropped here: the marker carries just the block's id and the
        // flag, with no gap.
        if (element->breaksPage())
            items.push_back({block.id, nullptr, 0, true});
        else
            items.push_back({block.id, std::move(element), kPdfBlockGap, false});
    }
    return items;
}

PdfElementPtr PdfBlockLayout::rasterElement(const QString& key) const
{
    const auto raster = m_rasters.constFind(key);
    if (raster == m_rasters.constEnd() || raster->isNull())
        return nullptr;
    // On a free-layout canvas the picture fills the block's own box, whatever its height.
    if (onFreeCanvas())
        return std::make_unique<PdfPicture>(
            *raster, QSizeF(m_width, m_width * raster->height() / raster->width()));
    const QSizeF size =
        pdfFitPicture(*raster, std::min(kPdfRasterBlockWidth, m_width), kMaxPdfPictureHeight);
    if (size.isEmpty())
        return nullptr;
    return std::make_unique<PdfPicture>(*raster, size);
}

} // namespace tavora::notes::exporting
