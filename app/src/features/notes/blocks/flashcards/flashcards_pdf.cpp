#include "src/features/notes/blocks/flashcards/flashcards_kind.h"

#include "src/features/notes/export/pdf_block_layout.h"

namespace tavora::notes {

// Cards are studied in the app; the PDF leaves them out.
std::unique_ptr<exporting::PdfElement>
FlashcardsKind::pdfElement(const BlockNode&, const DocumentPageData&,
                           const exporting::PdfBlockLayout&) const
{
    return nullptr;
}

} // namespace tavora::notes
