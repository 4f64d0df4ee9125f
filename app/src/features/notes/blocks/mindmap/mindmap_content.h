#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/mindmaps/model/mindmap_model.h"
#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

enum class MindmapMode { diagram, embedded };

QString mindmapModeName(MindmapMode mode);

MindmapMode mindmapModeFromStored(QStringView name); // exact name, else diagram

class MindmapContent final : public BlockContent {
public:
    // A new map titled "Mind Map".
    explicit MindmapContent(QString id);
    MindmapContent(QString id, mindmap::MindMapData mapData);
    const char* typeName() const override { return "MindmapContent"; }
    const BlockKind* kind() const override;
    MindmapMode mode = MindmapMode::diagram;
    mindmap::MindMapData mapData;
    std::optional<double> heightOverride;
    // Set by the editor on a block it has just inserted, so that the block's first view
    // seeds the starter branches; never stored, so a map emptied on purpose stays empty.
    bool seedOnFirstShow = false;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const MindmapContent* of(const BlockContent* content);
    static MindmapContent* of(BlockContent* content);
};

} // namespace tavora::notes
