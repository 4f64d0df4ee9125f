#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

#include "chart_statistics.h"

// Draws a chart block's chart area and legend into any painter (the canvas, thumbnails, a
// PDF), from data already resolved.
namespace tavora::notes::chart {

inline const QString kNoDataText = QStringLiteral("No data — add rows below or link a table");
inline const QString kPieNoDataText = QStringLiteral("No data");
inline const QString kNoHistogramText = QStringLiteral("Add numeric values to bin");
inline const QString kNoBoxText = QStringLiteral("Add numeric values for a box plot");

struct ChartOptions {
    ChartType type = ChartType::bar;
    std::int64_t bins = 8;
    bool showMean = false;
    bool showMedian = false;
};

// The chart of `data` filling `area`, or the centred text of a chart with nothing to draw.
void paintChart(QPainter& painter, const QRectF& area, const ChartData& data,
                const ChartOptions& options);

// The text shown instead of a chart, or an empty text when there is a chart to draw.
QString emptyChartText(const ChartData& data, const ChartOptions& options);

struct PieSector {
    double size = 0; // the value's absolute amount
    Argb color = 0;
    QString title;   // empty without a category
    double startDegrees = 0;
    double spanDegrees = 0;
};
// The first series' sectors, clockwise from the top; empty when the sizes add up to 0.
std::vector<PieSector> pieSectors(const ChartData& data);

// The legend is shown for two or more series and never for a pie.
bool showsLegend(bool showLegend, ChartType type, const ChartData& data);
qreal legendHeight(const std::vector<ResolvedSeries>& series, qreal width);
void paintLegend(QPainter& painter, const QRectF& rect, const std::vector<ResolvedSeries>& series);

} // namespace tavora::notes::chart
