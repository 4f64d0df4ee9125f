/*
 * Lays out image blocks for PDF export. pdfRasters names the pictures a block needs, and
 * imagePdfGroup looks them up by imageKey in the layout's raster map. Those found are fitted to a
 * width, packed left to right into rows and stacked in a centred column with the caption below.
 * When no picture can be shown, a label takes the place of the whole block, caption included, and
 * imageElement turns a standard exception into an error label.
 */
#include "src/features/notes/blocks/image/image_kind.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_emoji.h"
#include "src/features/notes/export/pdf_look.h"
#include "src/features/notes/export/pdf_rasters.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
ImageKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                      const exporting::PdfBlockLayout& layout) const
{
    return layout.imageElement(static_cast<const ImageContent&>(*block.content));
}

void ImageKind::pdfRasters(const BlockContent& content,
                           exporting::PdfRasterCollector& rasters) const
{
    for (const QString& path : static_cast<const ImageContent&>(content).imagePaths)
        rasters.putPicture(path);
}

double ImageKind::pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>&,
                                  double) const
{
    // The stored height is held between 40 and 2000, so 150 stays as it is and 10 becomes 40.
    return exporting::pdfFiniteClamp(static_cast<const ImageContent&>(*block.content).height, 40,
                                     2000);
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

namespace {

constexpr double kImagePdfSingleWidth = 400;
constexpr double kImagePdfGroupWidth = 190;

PdfElementPtr imagePdfGroup(const ImageContent& image, const PdfBlockLayout& layout)
{
    const PdfRasterMap& rasters = layout.rasters();
    const PdfTheme& theme = layout.theme();
    const double width = layout.width();
    std::vector<QImage> pictures;
    for (const QString& path : image.imagePaths) {
        // Absent and null rasters are passed over, so the width chosen below depends on the
        // pictures found: three paths with one raster get the single width of 400.
        const auto raster = rasters.constFind(imageKey(path));
        if (raster != rasters.constEnd() && !raster->isNull())
            pictures.push_back(*raster);
    }
    if (pictures.empty())
        return pdfLabel(kImageNotFound, theme.sans(10), theme, width);

    const double pictureWidth = pictures.size() == 1 ? kImagePdfSingleWidth : kImagePdfGroupWidth;
    std::vector<PdfElementPtr> rows;
    std::vector<PdfElementPtr> row;
    double x = 0;
    // Turns the pending pictures into one group and starts a new row. It does nothing for an empty
    // row, so it can be called without a check.
    const auto closeRow = [&] {
        if (row.empty())
            return;
        std::vector<PdfGroup::Child> children;
        double rowX = 0, rowH = 0;
        for (auto& picture : row) {
            if (rowX > 0)
                rowX += 6;
            rowH = std::max(rowH, picture->height());
            // Height and width are read before the move below leaves the pointer empty.
            const double w = picture->width();
            children.push_back({std::move(picture), QPointF(rowX, 0)});
            rowX += w;
        }
        // Bottoms aligned within a row.
        for (auto& child : children)
            child.position.setY(rowH - child.element->height());
        rows.push_back(std::make_unique<PdfGroup>(QSizeF(rowX, rowH), std::move(children),
                                                  std::vector<double>{}, true));
        row.clear();
        x = 0;
    };
    for (const QImage& picture : pictures) {
        const QSizeF size =
            pdfFitPicture(picture, std::min(pictureWidth, width), kMaxPdfPictureHeight);
        if (size.isEmpty())
            continue;
        // With a width of 500 and pictures 190 wide, two take 190 + 6 + 190 = 386; a third would
        // reach 582 and opens a new row. The test on x lets the first picture of a row in whatever
        // its width.
        if (x > 0 && x + 6 + size.width() > width)
            closeRow();
        x += (x > 0 ? 6 : 0) + size.width();
        row.push_back(std::make_unique<PdfPicture>(picture, size));
    }
    // The last row is still open when the loop ends.
    closeRow();
    // Rasters were found, but each had an empty size once fitted.
    if (rows.empty())
        return pdfLabel(kImageNotFound, theme.sans(10), theme, width);

    std::vector<PdfElementPtr> parts;
    parts.push_back(pdfColumn(std::move(rows), 0, PdfAlign::centre, 6));
    if (!image.caption.isEmpty()) {
        auto document = newPdfDocument(theme);
        QTextCursor cursor(document.get());
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat format;
        format.setFont(theme.sans(9, false, true), QTextCharFormat::FontPropertiesAll);
        format.setForeground(QColor::fromRgba(look::kPdfInk));
        PdfEmojiPictures(theme).insertText(cursor, image.caption.left(kMaxPdfTextChars), format);
        parts.push_back(std::make_unique<PdfText>(std::move(document), theme, width));
    }
    return pdfColumn(std::move(parts), 0, PdfAlign::centre, 4, true);
}

} // namespace

PdfElementPtr PdfBlockLayout::imageElement(const ImageContent& image) const
{
    try {
        return imagePdfGroup(image, *this);
    } catch (const std::exception&) {
        return pdfLabel(kImageError, m_theme.sans(10), m_theme, m_width);
    }
}

} // namespace tavora::notes::exporting
