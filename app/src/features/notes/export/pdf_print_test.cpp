/*
 * Prints a small generated PDF into another PDF file and reads that back with Poppler, so the
 * whole path is tested without a device. It checks the page count, the ink on the second page, and
 * that unreadable input gives an error.
 */
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

#include "pdf_print.h"

namespace tavora::notes::exporting {
namespace {

// Builds an A4 source whose second page holds a large black square, which is easy to detect after
// scaling.
QByteArray twoPagePdf()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Sans"), 48));
    painter.drawText(QPointF(500, 1500), QStringLiteral("first"));
    writer.newPage();
    painter.fillRect(QRectF(500, 500, 3000, 3000), Qt::black);
    // Ending the painter completes the PDF, so the buffer must not be read before this.
    painter.end();
    return buffer.data();
}

TEST(PdfPrint, EveryPageReachesThePrinterAndUnreadableBytesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("printed.pdf"));
    {
        // The scope destroys the printer before Poppler opens the file it wrote.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPageSize(QPageSize(QPageSize::Letter)); // other paper than the A4 source
        const PdfPrintResult result = printPdfPages(twoPagePdf(), printer);
        EXPECT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.pages, 2);
    }
    std::unique_ptr<Poppler::Document> printed = Poppler::Document::load(out);
    ASSERT_TRUE(printed);
    ASSERT_EQ(printed->numPages(), 2);
    // The second page carries the black square: its picture is far from blank.
    const QImage second = printed->page(1)->renderToImage(36, 36);
    ASSERT_FALSE(second.isNull());
    // Each comparison adds 0 or 1, so this counts the pixels with a grey value below 64.
    int dark = 0;
    for (int y = 0; y < second.height(); ++y)
        for (int x = 0; x < second.width(); ++x)
            dark += qGray(second.pixel(x, y)) < 64;
    // Letter paper at 36 dpi is 306 by 396 pixels, so more than 6058 of them must be dark, about a
    // twentieth of the sheet.
    EXPECT_GT(dark, second.width() * second.height() / 20);

    // Empty data, a header with no document behind it, and zero bytes must each fail with a
    // message.
    for (const QByteArray& bad : {QByteArray(), QByteArray("%PDF-1.4 not really"),
                                  QByteArray(4096, '\0')}) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bad.pdf")));
        const PdfPrintResult result = printPdfPages(bad, printer);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
    }
}

} // namespace
} // namespace tavora::notes::exporting
