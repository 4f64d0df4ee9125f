/*
 * Walks pages and blocks in order and leaves each content's references to its kind; blocks with no
 * content or no kind are passed over.
 */
#include "src/features/notes/blocks/block_assets.h"

#include "src/features/notes/blocks/block_kind.h"

namespace tavora::notes {

void visitDocumentAssets(DocumentPages& pages, const AssetVisitor& visit)
{
    for (DocumentPageData& page : pages) {
        for (BlockNode& node : page.nodes) {
            if (!node.content)
                continue;
            if (const BlockKind* kind = node.content->kind())
                kind->visitAssets(*node.content, visit);
        }
    }
}

} // namespace tavora::notes
