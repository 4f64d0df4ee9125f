#pragma once

// Printing a finished PDF: its pages, as laid out once for the export, drawn onto whatever
// paper the printer has, each page scaled to fit and centred. No new layout per paper size.

#include <QByteArray>
#include <QString>

class QPrinter;

namespace tavora::notes::exporting {

struct PdfPrintResult {
    bool ok = false;
    int pages = 0;
    QString error; // for the user; empty when ok
};

// Draws every page of `pdf` onto `printer` (already set up: paper, file or device).
PdfPrintResult printPdfPages(const QByteArray& pdf, QPrinter& printer);

} // namespace tavora::notes::exporting
