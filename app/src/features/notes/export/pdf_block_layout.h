#pragma once

#include <optional>
#include <vector>

#include "export_keys.h"
#include "pdf_flow.h"
#include "pdf_raster_map.h"
#include "pdf_theme.h"
#include "src/features/notes/model/document_model.h"

// The PDF element of every kind of notes block, laid out to the flow's width.
namespace tavora::notes::exporting {

// A text block's text beyond this many characters is not laid out.
inline constexpr int kMaxPdfTextChars = 200000;
// Attribution spans of one text node beyond this many are ignored.
inline constexpr int kMaxPdfSpans = 4096;

inline const QString kImageNotFound = QStringLiteral("[Image not found]");
inline const QString kImageError = QStringLiteral("[Image error]");

// 20 for heading level 1, 16 for level 2, else the block's size clamped to 8 ... 36.
double effectiveFontSize(const TextContent& text);

// The canvas height a block is given on a free-layout page.
double estimateBlockHeight(const BlockNode& block, const PdfRasterMap& rasters, double width);

class PdfBlockLayout {
public:
    PdfBlockLayout(const PdfTheme& theme, const PdfRasterMap& rasters,
                   double width = kContentWidth);

    // The block's element; none for blocks that leave no trace (flashcards, a picture block
    // whose raster is missing) and for page breaks.
    PdfElementPtr blockElement(const BlockNode& block, const DocumentPageData& page) const;
    // The page's blocks as flow items: each element followed by 6 points of space, page
    // breaks as markers, blocks without an element left out.
    std::vector<PdfFlowItem> pageItems(const DocumentPageData& page) const;

    PdfElementPtr textElement(const TextContent& text) const;
    PdfElementPtr tableElement(const TableContent& table) const;
    PdfElementPtr imageElement(const ImageContent& image) const;
    PdfElementPtr mathElement(const MathContent& math) const;
    PdfElementPtr quoteElement(const QuoteContent& quote) const;
    PdfElementPtr codeElement(const CodeContent& code) const;
    PdfElementPtr fileElement(const FileContent& file) const;
    PdfElementPtr dividerElement(const DividerContent& divider) const;
    PdfElementPtr spacerElement(const SpacerContent& spacer) const;
    // None when the picture is absent.
    PdfElementPtr rasterElement(const QString& key) const;

    double width() const { return m_width; }

private:
    PdfElementPtr imageGroup(const ImageContent& image) const;

    PdfTheme m_theme;
    const PdfRasterMap& m_rasters;
    double m_width;
};

} // namespace tavora::notes::exporting
