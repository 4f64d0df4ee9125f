#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

class PageBreakContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "PageBreakContent"; }
    const BlockKind* kind() const override;
};

} // namespace tavora::notes
