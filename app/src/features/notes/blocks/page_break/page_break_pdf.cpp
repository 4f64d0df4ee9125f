/*
 * Turns a page break into a bare PDF element; block, page data and layout have no influence on the
 * result.
 */
#include "src/features/notes/blocks/page_break/page_break_kind.h"

#include "src/features/notes/export/pdf_block_layout.h"

namespace tavora::notes {

std::unique_ptr<exporting::PdfElement>
PageBreakKind::pdfElement(const BlockNode&, const DocumentPageData&,
                          const exporting::PdfBlockLayout&) const
{
    return std::make_unique<exporting::PdfPageBreak>();
}

} // namespace tavora::notes
