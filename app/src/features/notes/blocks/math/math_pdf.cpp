/*
 * Puts formulas into the PDF in two steps that meet through mathKey() of the content's id. First
 * pdfRasters() collects a picture of the formula, then mathElement() looks that picture up and
 * lays it out. When no usable picture is found, the source text is laid out instead, so the
 * formula is still readable.
 */
#include "src/features/notes/blocks/math/math_kind.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_look.h"
#include "src/features/notes/export/pdf_rasters.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
MathKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                     const exporting::PdfBlockLayout& layout) const
{
    return layout.mathElement(static_cast<const MathContent&>(*block.content));
}

void MathKind::pdfRasters(const BlockContent& content, exporting::PdfRasterCollector& rasters) const
{
    const auto& math = static_cast<const MathContent&>(content);
    // The blank test comes first so that an empty formula does not use up a slot.
    if (!math.latex.trimmed().isEmpty() && rasters.takeFormulaSlot())
        rasters.put(exporting::mathKey(math.id()),
                    exporting::rasterMath(math, rasters.sources().typesetter));
}

double MathKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>& rasters,
                                 double width) const
{
    // Without a height from a raster, 48 is used.
    return exporting::pdfRasterHeight(rasters, exporting::mathKey(block.content->id()), width)
        .value_or(48);
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

namespace {

constexpr double kMaxMathPdfWidth = 480;

} // namespace

PdfElementPtr PdfBlockLayout::mathElement(const MathContent& math) const
{
    const QString latex = math.latex.trimmed();
    if (latex.isEmpty())
        return std::make_unique<PdfSpace>(0, 0);
    const auto raster = m_rasters.constFind(mathKey(math.id()));
    // Reached, for example, when the formula got no slot while the rasters were collected.
    if (raster == m_rasters.constEnd() || raster->isNull() || raster->width() <= 0) {
        auto document = newPdfDocument(m_theme);
        document->setDefaultFont(m_theme.mono(13));
        QTextCursor cursor(document.get());
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat format;
        format.setFont(m_theme.mono(13), QTextCharFormat::FontPropertiesAll);
        format.setForeground(QColor::fromRgba(look::kPdfInk));
        cursor.insertText(latex.left(kMaxPdfTextChars), format);
        PdfBox box;
        box.fullWidth = true;
        box.padTop = box.padBottom = 8;
        return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
    }
    // A third of the pixel width, capped by the limit and the column: 900 pixels give 300, while
    // 1800 would give 600 and are cut to 480 or to a narrower column.
    const double natural = std::min({raster->width() / 3.0, kMaxMathPdfWidth, m_width});
    const QSizeF size = pdfFitPicture(*raster, natural, kMaxPdfPictureHeight);
    // Display equations are centred, inline ones start at the left edge: a picture 300 wide in a
    // column of 500 starts at 100.
    const double x = math.displayMode ? (m_width - size.width()) / 2 : 0;
    std::vector<PdfGroup::Child> children;
    children.push_back({std::make_unique<PdfPicture>(*raster, size), QPointF(x, 8)});
    // The extra 16 is the 8 above the picture, set by its offset, and 8 below.
    return std::make_unique<PdfGroup>(QSizeF(m_width, size.height() + 16), std::move(children),
                                      std::vector<double>{}, true);
}

} // namespace tavora::notes::exporting
