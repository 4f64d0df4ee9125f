#include "src/features/notes/blocks/chart/chart_kind.h"

#include "src/features/notes/blocks/chart/chart_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const ChartKind& ChartKind::get()
{
    static const ChartKind kind;
    return kind;
}

const BlockKind* ChartContent::kind() const
{
    return &ChartKind::get();
}

BlockType ChartKind::blockType(const BlockContent&) const
{
    return BlockType::chart;
}

} // namespace tavora::notes
