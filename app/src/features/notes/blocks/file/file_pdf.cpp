#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/export/pdf_block_layout.h"

namespace tavora::notes {

// Forwards to the central PDF layout until the element's body moves here.
std::unique_ptr<exporting::PdfElement>
FileKind::pdfElement(const BlockNode& block, const DocumentPageData& page,
                     const exporting::PdfBlockLayout& layout) const
{
    return layout.blockElement(block, page);
}

} // namespace tavora::notes
