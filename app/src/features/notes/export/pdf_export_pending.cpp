#include "pdf_export.h"

namespace tavora::notes::exporting {

// Stands in until the PDF writer lands; goes away with it.
PdfExportResult buildPdfDocument(const DocumentPages&, const QString&, const PdfTheme&,
                                 const PdfRasterSources&)
{
    return PdfExportResult{.bytes = {}, .error = QStringLiteral("not ready")};
}

} // namespace tavora::notes::exporting
