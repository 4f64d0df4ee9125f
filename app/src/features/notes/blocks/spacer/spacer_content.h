#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

class SpacerContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "SpacerContent"; }
    const BlockKind* kind() const override;
    double height = 80;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const SpacerContent* of(const BlockContent* content);
    static SpacerContent* of(BlockContent* content);
};

} // namespace tavora::notes
