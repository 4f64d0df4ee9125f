/*
 * Puts tables into the PDF export in two steps joined by a key of table id, row and column.
 * pdfRasters hands each math cell's formula to the collector under that key, and tableElement
 * later looks the image up under the same key, so the rasters must be ready before the layout
 * runs. Cells without a usable image print their displayed text. The result is the grid alone, or
 * a group of title and grid.
 */
#include "src/features/notes/blocks/table/table_kind.h"

#include <algorithm>

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_look.h"
#include "src/features/notes/export/pdf_rasters.h"
#include "src/features/notes/model/table_formula.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
TableKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                      const exporting::PdfBlockLayout& layout) const
{
    return layout.tableElement(static_cast<const TableContent&>(*block.content));
}

void TableKind::pdfRasters(const BlockContent& content,
                           exporting::PdfRasterCollector& rasters) const
{
    const auto& table = static_cast<const TableContent&>(content);
    // These indices go into the raster key; tableElement counts rows and columns from 0 in the
    // same way, and a differing count would put images in the wrong cells.
    for (std::size_t r = 0; r < table.cells.size(); ++r) {
        const std::vector<QString>& row = table.cells[r];
        for (std::size_t c = 0; c < row.size(); ++c)
            if (const auto body = exporting::mathCellBody(row[c]))
                rasters.putFormula(exporting::tableMathKey(table.id(), int(r), int(c)), *body, 12);
    }
}

double TableKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>&,
                                  double) const
{
    // One row more than the table has, 28 high each, plus 8: three rows give 4 * 28 + 8 = 120.
    return (static_cast<const TableContent&>(*block.content).rows() + 1) * 28.0 + 8;
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

namespace {

constexpr double kTablePdfFormulaHeight = 15;
constexpr double kTablePdfTitleSize = 14;
constexpr double kTablePdfTitleGap = 6;

} // namespace

PdfElementPtr PdfBlockLayout::tableElement(const TableContent& table) const
{
    const int rows = table.rows();
    const int columns = table.columns();
    // An empty table gives an element of no size rather than null.
    if (rows == 0 || columns == 0)
        return std::make_unique<PdfSpace>(0, 0);
    std::vector<std::vector<PdfTable::Cell>> cells(static_cast<std::size_t>(rows));
    // Formula cells print their values, as the editor shows them.
    const TableGrid shown = TableFormula::displayAll(table.cells);
    for (int r = 0; r < rows; ++r) {
        const auto& stored = shown[std::size_t(r)];
        for (int c = 0; c < columns; ++c) {
            PdfTable::Cell cell;
            const auto raster = m_rasters.constFind(tableMathKey(table.id(), r, c));
            // The height check also guards the division below.
            if (raster != m_rasters.constEnd() && !raster->isNull() && raster->height() > 0) {
                cell.image = *raster;
                // The height is fixed and the width keeps the image's proportions: 300 by 100
                // pixels give 15 * 300 / 100 = 45 wide and 15 high.
                cell.imageSize = QSizeF(kTablePdfFormulaHeight * raster->width() / raster->height(),
                                        kTablePdfFormulaHeight);
            } else if (std::size_t(c) < stored.size()) {
                cell.text = stored[std::size_t(c)];
            }
            cells[std::size_t(r)].push_back(std::move(cell));
        }
    }
    PdfTable::Style style;
    style.headerFont = m_theme.sans(11, true);
    style.bodyFont = m_theme.sans(10);
    auto grid = std::make_unique<PdfTable>(std::move(cells), style, m_theme, m_width);
    const QString title = table.title.trimmed();
    if (title.isEmpty())
        return grid;
    // The title above the grid, as the editor shows it; it moves on with the grid's first row.
    PdfElementPtr label =
        pdfLabel(title.left(kMaxPdfTextChars), m_theme.sans(kTablePdfTitleSize, true), m_theme,
                 m_width, QColor::fromRgba(look::kPdfTableTitle));
    // The grid's cut points count from its own top, so in the group they move down by this offset:
    // with a label 17 high, top is 23 and a cut at 40 becomes 63.
    const double top = label->height() + kTablePdfTitleGap;
    std::vector<double> cuts;
    for (const double cut : grid->cutPoints())
        cuts.push_back(top + cut);
    // Measured before label and grid are moved into the children, as both pointers are null
    // afterwards.
    const QSizeF size(std::max(label->width(), grid->width()), top + grid->height());
    std::vector<PdfGroup::Child> children;
    children.push_back({std::move(label), QPointF(0, 0)});
    children.push_back({std::move(grid), QPointF(0, top)});
    return std::make_unique<PdfGroup>(size, std::move(children), std::move(cuts), false);
}

} // namespace tavora::notes::exporting
