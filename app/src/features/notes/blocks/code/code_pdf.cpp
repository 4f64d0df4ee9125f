/*
 * Lays out a code block for PDF as monospace text in a padded, filled box. CodeKind::pdfElement
 * passes the content to PdfBlockLayout::codeElement, which is defined here too and uses the
 * layout's theme and width.
 */
#include "src/features/notes/blocks/code/code_kind.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_emoji.h"
#include "src/features/notes/export/pdf_look.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
CodeKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                     const exporting::PdfBlockLayout& layout) const
{
    return layout.codeElement(static_cast<const CodeContent&>(*block.content));
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

PdfElementPtr PdfBlockLayout::codeElement(const CodeContent& code) const
{
    auto document = newPdfDocument(m_theme);
    // defaultTextOption() returns a copy, so the changed option has to be set again. Breaking
    // anywhere lets a long token without spaces wrap instead of running out of the box.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setDefaultFont(m_theme.mono(10));
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFont(m_theme.mono(10), QTextCharFormat::FontPropertiesAll);
    format.setForeground(QColor::fromRgba(look::kPdfInk));
    // Text beyond kMaxPdfTextChars is left out of the PDF; shorter code goes in whole.
    PdfEmojiPictures(m_theme).insertText(cursor, code.code.left(kMaxPdfTextChars), format);
    PdfBox box;
    box.padLeft = box.padTop = box.padRight = box.padBottom = 8;
    box.fill = QColor::fromRgba(look::kCodeFill);
    box.radius = 4;
    // The element takes over the document, so nothing may be inserted through the local pointer
    // after this.
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
}

} // namespace tavora::notes::exporting
