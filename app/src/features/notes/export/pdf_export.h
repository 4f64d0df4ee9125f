#pragma once

// A notes document written as one A4 PDF: its pictures prepared first, then a contents list,
// the flow pages and the free-layout pages, with the document's title and author.

#include <QByteArray>
#include <QString>

#include "pdf_rasters.h"
#include "pdf_theme.h"

namespace tavora::notes::exporting {

struct PdfExportResult {
    QByteArray bytes; // the whole file; empty on failure
    QString error;    // why it failed; empty on success
    bool ok() const { return error.isEmpty() && !bytes.isEmpty(); }
};

// The author the document information names.
inline const QString kPdfAuthor = QStringLiteral("Mirel' Notes");

// Builds the PDF of `pages` titled `title`. Never throws; a failure comes back as an error.
PdfExportResult buildPdfDocument(const DocumentPages& pages, const QString& title,
                                 const PdfTheme& theme, const PdfRasterSources& sources);

} // namespace tavora::notes::exporting
