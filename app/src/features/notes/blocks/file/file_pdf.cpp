/*
 * Draws a file block in a PDF as a bordered box that holds the attachment's name and size. The
 * kind passes its content to the layout, which writes the text into a new document and wraps it in
 * an element with padding and colours. On the canvas the block gets a fixed height, whatever its
 * name.
 */
#include "src/features/notes/blocks/file/file_kind.h"

#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_emoji.h"
#include "src/features/notes/export/pdf_look.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
FileKind::pdfElement(const BlockNode& block, const DocumentPageData&,
                     const exporting::PdfBlockLayout& layout) const
{
    return layout.fileElement(static_cast<const FileContent&>(*block.content));
}

double FileKind::pdfCanvasHeight(const BlockNode&, const QHash<QString, QImage>&, double) const
{
    return 56;
}

} // namespace tavora::notes

namespace tavora::notes::exporting {

namespace {

constexpr int kMaxFilePdfNameChars = 1000;

} // namespace

PdfElementPtr PdfBlockLayout::fileElement(const FileContent& file) const
{
    // The name is cut to its first 1000 characters, so an overlong one cannot swell the box.
    QString text = QStringLiteral("Attachment: ") + file.fileName.left(kMaxFilePdfNameChars);
    // Rounded to whole KB, halves upwards: 1536 bytes are 1.5 and print as 2 KB. A size of zero or
    // less is left out.
    if (file.sizeBytes >= 1)
        text += QStringLiteral(" · ") +
                QString::number(std::llround(double(file.sizeBytes) / 1024)) +
                QStringLiteral(" KB");
    auto document = newPdfDocument(m_theme);
    QTextCursor cursor(document.get());
    QTextCharFormat format;
    format.setFont(m_theme.sans(11), QTextCharFormat::FontPropertiesAll);
    format.setForeground(QColor::fromRgba(look::kPdfInk));
    PdfEmojiPictures(m_theme).insertText(cursor, text, format);
    PdfBox box;
    box.padLeft = box.padTop = box.padRight = box.padBottom = 8;
    box.fill = QColor::fromRgba(look::kFileFill);
    box.border = QColor::fromRgba(look::kFileBorder);
    box.borderWidth = 0.5;
    box.radius = 4;
    return std::make_unique<PdfText>(std::move(document), m_theme, m_width, box);
}

} // namespace tavora::notes::exporting
