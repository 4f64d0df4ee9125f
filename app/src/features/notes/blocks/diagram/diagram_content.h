#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

enum class ShapeType { rectangle, ellipse, line, arrow, text };

QString shapeTypeName(ShapeType type);

ShapeType shapeTypeFromStored(QStringView name); // exact name, else rectangle

struct DiagramShape {
    QString id;
    ShapeType type = ShapeType::rectangle;
    double x = 0, y = 0, width = 0, height = 0;
    std::optional<Argb> fill;
    Argb stroke = 0xFF1F2937u;
    double strokeWidth = 2;
    QString text;
    bool operator==(const DiagramShape&) const = default;
};

class DiagramContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "DiagramContent"; }
    const BlockKind* kind() const override;
    std::vector<DiagramShape> shapes;
    double height = 300;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const DiagramContent* of(const BlockContent* content);
    static DiagramContent* of(BlockContent* content);
};

} // namespace tavora::notes
