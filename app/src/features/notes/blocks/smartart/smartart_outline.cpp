/*
 * Fills in a SmartArt block's outline entry from its diagram and asks for a thumbnail in either
 * case.
 */
#include "src/features/notes/blocks/smartart/smartart_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// Titled by its first item, else by its layout.
bool SmartArtKind::outlineLine(const BlockNode& block, OutlineSweep&, OutlineItem& line) const
{
    const auto& art = static_cast<const SmartArtContent&>(*block.content);
    const QString layout = humanise(smartart::smartArtLayoutName(art.data.layout));
    // Emptiness is tested first because front() on an empty vector is undefined. A first node of
    // blanks trims to nothing and is titled by the layout too.
    const QString first =
        art.data.nodes.empty() ? QString() : art.data.nodes.front().text.trimmed();
    if (first.isEmpty()) {
        setOutlineLine(line, layout, QStringLiteral("account_tree"), OutlineTint::indigo);
    } else {
        setOutlineLine(line, QStringLiteral("SmartArt · ") + first, QStringLiteral("account_tree"),
                       OutlineTint::indigo);
        line.subtitle = layout;
    }
    line.showThumbnail = true;
    return true;
}

} // namespace tavora::notes
