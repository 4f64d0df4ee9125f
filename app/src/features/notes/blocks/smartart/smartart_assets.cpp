#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include <vector>

#include "src/features/notes/blocks/block_assets.h"

namespace tavora::notes {

// Items nest: a stack, so that a deep tree costs no call depth.
void SmartArtKind::visitAssets(BlockContent& content, const AssetVisitor& visit) const
{
    std::vector<smartart::SmartArtNode*> pending;
    for (smartart::SmartArtNode& item : static_cast<SmartArtContent&>(content).data.nodes)
        pending.push_back(&item);
    while (!pending.empty()) {
        smartart::SmartArtNode* item = pending.back();
        pending.pop_back();
        if (item->imageRef && !visit(*item->imageRef, AssetUse::picture))
            item->imageRef.reset();
        for (smartart::SmartArtNode& child : item->children)
            pending.push_back(&child);
    }
}

} // namespace tavora::notes
