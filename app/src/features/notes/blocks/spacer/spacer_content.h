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
};

} // namespace tavora::notes
