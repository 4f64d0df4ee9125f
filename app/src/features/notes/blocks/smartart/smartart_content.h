#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"
#include "src/features/notes/model/smartart/smartart_models.h"

namespace tavora::notes {

// The block of a SmartArt diagram. `data` is the diagram itself; its `id` follows the block
// content's id (the writer uses id()).
class SmartArtContent final : public BlockContent {
public:
    explicit SmartArtContent(
        QString id, smartart::SmartArtLayout layout = smartart::SmartArtLayout::basicProcess);
    explicit SmartArtContent(smartart::SmartArtContent data);
    const char* typeName() const override { return "SmartArtContent"; }
    const BlockKind* kind() const override;
    smartart::SmartArtContent data;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const SmartArtContent* of(const BlockContent* content);
    static SmartArtContent* of(BlockContent* content);
};

} // namespace tavora::notes
