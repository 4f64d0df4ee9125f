#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

struct PlotFunction {
    QString id;
    QString expression;
    Argb color = 0xFF2563EBu;
    bool visible = true;
    bool operator==(const PlotFunction&) const = default;
};

struct GraphSeries {
    QString id;
    QString name = QStringLiteral("Data");
    Argb color = 0xFFDC2626u;
    std::vector<Point> points;
    bool showLine = false;
    bool showDots = true;
    bool fit = false;
    std::optional<QString> linkedTableId;
    bool operator==(const GraphSeries&) const = default;
};

class GraphContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "GraphContent"; }
    const BlockKind* kind() const override;
    double height = 320;
    std::vector<PlotFunction> functions;
    double xMin = -10, xMax = 10;
    double yMin = -7, yMax = 7;
    bool degrees = false;
    bool showGrid = true;
    std::vector<GraphSeries> dataSeries;
    QMap<QString, double> parameters;
    bool showRoots = false;
    bool showIntersections = false;
    std::optional<double> tangentX;
    std::optional<double> areaFrom, areaTo;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const GraphContent* of(const BlockContent* content);
    static GraphContent* of(BlockContent* content);
};

} // namespace tavora::notes
