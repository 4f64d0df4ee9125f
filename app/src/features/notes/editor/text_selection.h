#pragma once

#include <QString>

namespace tavora::notes {

// A selection inside one text block, as its view last reported it (node ids and offsets
// of the block's rich-text document).
struct TextSelection {
    QString blockId;
    QString baseNodeId;
    int baseOffset = 0;
    QString extentNodeId;
    int extentOffset = 0;

    bool isCollapsed() const { return baseNodeId == extentNodeId && baseOffset == extentOffset; }
    bool operator==(const TextSelection&) const = default;
};

} // namespace tavora::notes
