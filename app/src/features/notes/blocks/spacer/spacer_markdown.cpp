#include "src/features/notes/blocks/spacer/spacer_kind.h"

namespace tavora::notes {

// A reader of the text gets nothing from this block.
QString SpacerKind::markdown(const BlockNode&, int, const QSet<QString>&) const
{
    return {};
}

} // namespace tavora::notes
