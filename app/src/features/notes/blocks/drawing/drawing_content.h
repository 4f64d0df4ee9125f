#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

class DrawingContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "DrawingContent"; }
    const BlockKind* kind() const override;
    void dispose() override { strokes.clear(); }
    std::vector<std::vector<Point>> strokes;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const DrawingContent* of(const BlockContent* content);
    static DrawingContent* of(BlockContent* content);
};

} // namespace tavora::notes
