#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "src/features/notes/blocks/block_content.h"

namespace tavora::notes {

enum class ChartType { bar, line, pie, scatter, histogram, box };

QString chartTypeName(ChartType type);

ChartType chartTypeFromStored(QStringView name); // exact name, else bar

struct ChartSeries {
    QString name = QStringLiteral("Series");
    Argb color = 0xFF2563EBu;
    std::vector<double> values;
    bool operator==(const ChartSeries&) const = default;
};

class ChartContent final : public BlockContent {
public:
    ChartContent(QString id, ChartType type, QStringList categories,
                 std::vector<ChartSeries> series)
        : BlockContent(std::move(id)), type(type), categories(std::move(categories)),
          series(std::move(series))
    {
    }
    const char* typeName() const override { return "ChartContent"; }
    const BlockKind* kind() const override;
    double height = 300;
    QString title;
    ChartType type = ChartType::bar;
    QStringList categories;
    std::vector<ChartSeries> series;
    std::optional<QString> linkedTableId;
    bool showLegend = true;
    std::int64_t bins = 8;
    bool showMean = false;
    bool showMedian = false;

    // ---- typed access, for features that draw the kind's data with a look of their own
    // `content` as this class when its kind holds it; null for none or another kind's.
    static const ChartContent* of(const BlockContent* content);
    static ChartContent* of(BlockContent* content);
};

} // namespace tavora::notes
