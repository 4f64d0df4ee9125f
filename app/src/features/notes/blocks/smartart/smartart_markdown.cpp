#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/smartart/smartart_parser.h"

namespace tavora::notes {

// No picture files are written beside the text, so a reader gets the diagram's items.
QString SmartArtKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    return smartart::SmartArtParser::toMarkdown(
        static_cast<const SmartArtContent&>(*block.content).data.nodes);
}

} // namespace tavora::notes
