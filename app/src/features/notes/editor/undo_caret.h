#pragma once

#include <QString>
#include <optional>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// Where the caret belongs after a page was replaced by another version of itself (undo,
// redo): in the first block that changed, where its text changed, so that the next keys
// land there.
struct UndoCaret {
    QString blockId;
    // A text block: the paragraph and the offset; none: the block is only made active.
    QString nodeId;
    std::optional<int> offset;
};

// `before` and `after` are the same page before and after the replacement (no `before`: the
// page is new). Nothing when the page did not change.
std::optional<UndoCaret> caretAfterRestore(const DocumentPageData* before,
                                           const DocumentPageData& after);

} // namespace tavora::notes
