/*
 * Gives a chart its line in the outline: the title or a name made from the type, an icon chosen by
 * type, a teal tint and a thumbnail.
 */
#include "src/features/notes/blocks/chart/chart_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

QString chartOutlineIcon(ChartType type)
{
    // Bar and histogram share an icon. There is no default case, so a compiler can warn when a new
    // ChartType is not handled; the return after the switch covers values outside the enum's
    // names.
    switch (type) {
    case ChartType::bar:
    case ChartType::histogram:
        return QStringLiteral("bar_chart");
    case ChartType::line:
        return QStringLiteral("stacked_line_chart");
    case ChartType::pie:
        return QStringLiteral("pie_chart");
    case ChartType::scatter:
        return QStringLiteral("scatter_plot");
    case ChartType::box:
        return QStringLiteral("candlestick_chart");
    }
    return QStringLiteral("insert_chart");
}

} // namespace

// An untitled chart goes by its type.
bool ChartKind::outlineLine(const BlockNode& block, OutlineSweep&, OutlineItem& line) const
{
    const auto& chart = static_cast<const ChartContent&>(*block.content);
    // A title of blanks trims to nothing and so counts as untitled.
    const QString title = chart.title.trimmed();
    setOutlineLine(line,
                   title.isEmpty() ? humanise(chartTypeName(chart.type)) + QStringLiteral(" chart")
                                   : title,
                   chartOutlineIcon(chart.type), OutlineTint::teal);
    line.showThumbnail = true;
    return true;
}

} // namespace tavora::notes
