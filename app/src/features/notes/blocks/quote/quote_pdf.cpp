/*
 * Lays out a quote for PDF export as a padded text box with a left border. QuoteKind::pdfElement
 * casts the block's content and passes it to PdfBlockLayout::quoteElement, which fills a new
 * document and moves it into a PdfText. Colours come from the PDF look constants, not from the
 * quote's own fields.
 */
#include "src/features/notes/blocks/quote/quote_kind.h"

#include <QTextCursor>
#include <QTextDocument>

#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_emoji.h"
#include "src/features/notes/export/pdf_look.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
QuoteKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                      const exporting::PdfBlockLayout& layout) const
{
    return layout.quoteElement(static_cast<const QuoteContent&>(*block.content));
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

PdfElementPtr PdfBlockLayout::quoteElement(const QuoteContent& quote) const
{
    auto document = newPdfDocument(m_theme);
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFont(m_theme.sans(11, false, true), QTextCharFormat::FontPropertiesAll);
    format.setForeground(QColor::fromRgba(look::kPdfInk));
    // The text is cut before the quote marks go on, so the closing mark survives the cut. An empty
    // quote prints as two marks.
    PdfEmojiPictures(m_theme).insertText(
        cursor, QLatin1Char('"') + quote.text.left(kMaxPdfTextChars) + QLatin1Char('"'), format);
    PdfBox box;
    box.padLeft = 12;
    box.padTop = box.padRight = box.padBottom = 8;
    box.fill = QColor::fromRgba(look::kQuoteFill);
    box.leftBorder = QColor::fromRgba(look::kQuoteBorder);
    box.leftBorderWidth = 3;
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
}

} // namespace tavora::notes::exporting
