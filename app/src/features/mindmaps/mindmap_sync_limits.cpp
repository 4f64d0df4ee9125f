/*
 * Measures a map's content as the JSON text it is sent as, and turns outlines over a limit into a
 * message for the user. The node count is checked first and the whole map is serialized last,
 * since that costs most.
 */
#include "mindmap_sync_limits.h"

#include "src/core/text.h"

namespace tavora::mindmaps {

qsizetype syncedBytes(const Json& content)
{
    return qsizetype(dumpJson(content).size());
}

bool fitsSync(const Json& content)
{
    // The limit itself still fits: 4,194,304 bytes pass, 4,194,305 do not.
    return syncedBytes(content) <= kMaxSyncedMapBytes;
}

std::optional<QString> outlineMapRefusal(const mindmap::MindMapData& map)
{
    if (map.nodeCount() > kMaxOutlineNodes)
        return QStringLiteral("That outline has too many items to import (over %1).")
            .arg(kMaxOutlineNodes);
    // Code units first: no text has more characters than code units.
    const auto tooLong = [](const QString& label) {
        // For example, 6,000 emoji of two code units each have size 12,000 but count as 6,000
        // characters, so they pass.
        return label.size() > kMaxOutlineLabelChars && graphemeCount(label) > kMaxOutlineLabelChars;
    };
    bool anyTooLong = tooLong(map.title);
    for (const auto& [id, node] : map.nodesMap())
        anyTooLong = anyTooLong || tooLong(node.label);
    if (anyTooLong)
        return QStringLiteral("An item of that outline is too long to import (over %1 "
                              "characters).")
            .arg(kMaxOutlineLabelChars);
    if (!fitsSync(map.toJson()))
        return QStringLiteral("That outline makes a mind map too large to sync (over 4 MB).");
    return std::nullopt;
}

} // namespace tavora::mindmaps
