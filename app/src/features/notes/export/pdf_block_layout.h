#pragma once

#include <optional>
#include <vector>

#include "export_keys.h"
#include "pdf_flow.h"
#include "pdf_raster_map.h"
#include "pdf_theme.h"
#include "src/features/notes/model/document_model.h"

// Lays a notes page's blocks out to the flow's width through their kinds, and the toolkit the
// kinds' pdfElement() hooks build their elements with.
namespace tavora::notes::exporting {

// A text block's text beyond this many characters is not laid out.
inline constexpr int kMaxPdfTextChars = 200000;
// Attribution spans of one text node beyond this many are ignored.
inline constexpr int kMaxPdfSpans = 4096;
// A picture is never taller than this, so that it fits a page with a line to spare.
inline constexpr double kMaxPdfPictureHeight = kContentHeight - 40;

inline const QString kImageNotFound = QStringLiteral("[Image not found]");
inline const QString kImageError = QStringLiteral("[Image error]");

// The canvas height a block is given on a free-layout page: its kind's pdfCanvasHeight().
double estimateBlockHeight(const BlockNode& block, const PdfRasterMap& rasters, double width);

// `value` within lo ... hi; lo when it is not finite.
double pdfFiniteClamp(double value, double lo, double hi);
// The picture's size at `width`, aspect kept, shrunk to fit `maxHeight`; empty for no picture.
QSizeF pdfFitPicture(const QImage& image, double width, double maxHeight);
// The height the raster under `key` takes at `width`; none when the map has no such picture.
std::optional<double> pdfRasterHeight(const PdfRasterMap& rasters, const QString& key,
                                      double width);

// Where the blocks go: down the flow of pages, or at their own places on a free-layout canvas.
enum class PdfLayoutMode { flow, freeCanvas };

class PdfBlockLayout {
public:
    PdfBlockLayout(const PdfTheme& theme, const PdfRasterMap& rasters, double width = kContentWidth,
                   PdfLayoutMode mode = PdfLayoutMode::flow);

    // The block's element from its kind; none for blocks that leave no trace (flashcards, a
    // picture block whose raster is missing, a content with no kind). A page break gives an
    // element that breaksPage().
    PdfElementPtr blockElement(const BlockNode& block, const DocumentPageData& page) const;
    // The page's blocks as flow items: each element followed by 6 points of space, page
    // breaks as markers, blocks without an element left out.
    std::vector<PdfFlowItem> pageItems(const DocumentPageData& page) const;

    // ---- the toolkit of the kinds' elements

    const PdfTheme& theme() const { return m_theme; }
    const PdfRasterMap& rasters() const { return m_rasters; }
    double width() const { return m_width; }
    bool onFreeCanvas() const { return m_mode == PdfLayoutMode::freeCanvas; }
    // A picture block's raster: at most 420 points wide in the flow, as wide as the block on a
    // free-layout canvas; none when the picture is absent.
    PdfElementPtr rasterElement(const QString& key) const;

    // ---- the built-in kinds' elements, each defined in its kind's folder beside pdfElement()

    PdfElementPtr textElement(const TextContent& text) const;
    PdfElementPtr tableElement(const TableContent& table) const;
    PdfElementPtr imageElement(const ImageContent& image) const;
    PdfElementPtr mathElement(const MathContent& math) const;
    PdfElementPtr quoteElement(const QuoteContent& quote) const;
    PdfElementPtr codeElement(const CodeContent& code) const;
    PdfElementPtr fileElement(const FileContent& file) const;
    PdfElementPtr dividerElement(const DividerContent& divider) const;
    PdfElementPtr spacerElement(const SpacerContent& spacer) const;

private:
    PdfTheme m_theme;
    const PdfRasterMap& m_rasters;
    double m_width;
    PdfLayoutMode m_mode;
};

} // namespace tavora::notes::exporting
