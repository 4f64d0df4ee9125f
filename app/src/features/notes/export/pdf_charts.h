#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "pdf_elements.h"
#include "src/features/notes/model/document_model.h"

// Chart and function-graph blocks as vector drawings for the PDF.
namespace tavora::notes::exporting {

// An axis never gets more ticks than this, whatever its range.
inline constexpr int kMaxAxisTicks = 64;
// Values of one series beyond this are not drawn (rows of a pie, bars of a category).
inline constexpr int kMaxChartValues = 1000;

// A sixth of the range rounded to 1, 2, 5 or 10 times a power of ten; 1 for a range that is
// not a positive finite number.
double niceStep(double range);
// Tick values from the first multiple of niceStep(b - a) at or above a up to b, each rounded
// to 4 decimals, equal neighbours merged, at most kMaxAxisTicks. Empty unless a and b are
// finite with a < b and a finite difference.
std::vector<double> ticks(double a, double b);

// "3.0", "0.25", "-2.0": the shortest text that reads back, with ".0" on whole numbers.
QString tickLabel(double value);
QString oneDecimal(double value);
QString wholeNumber(double value);

struct PdfSeries {
    QString name;
    Argb color = 0;
    std::vector<double> values;
    bool operator==(const PdfSeries&) const = default;
};

struct PdfChartData {
    QStringList categories;
    std::vector<PdfSeries> series;
};

// From the first table block of `page` named by the chart's link that has more than one row
// and column; otherwise the chart's own data.
PdfChartData resolveChart(const ChartContent& chart, const DocumentPageData& page);
// The largest finite value of all series, at least 1.
double seriesMax(const std::vector<PdfSeries>& series);

struct PdfHistogram {
    QStringList labels; // each bin's lower edge as a whole number
    std::vector<double> counts;
};
// Six bins over the finite values of one series.
PdfHistogram histogramBins(const std::vector<double>& values);

// The rows of a pie of the first series: "<category>: <value> (<share>%)".
QStringList pieRowTexts(const PdfChartData& data);

struct PdfBoxRow {
    QString name;
    bool empty = true;
    double min = 0, q1 = 0, median = 0, q3 = 0, max = 0;
};
PdfBoxRow boxRow(const PdfSeries& series);

// A data set on a cartesian grid: points in order, optional joining line, optional dots.
struct PdfDataSet {
    std::vector<QPointF> points;
    Argb color = 0;
    double lineWidth = 0;
    bool line = false;
    double dotSize = 0;
    bool dots = false;
};

struct PdfCartesian {
    std::vector<double> xTicks, yTicks;
    QStringList xLabels, yLabels;
    bool gridLines = false;
    std::vector<PdfDataSet> sets;
    // An axis needs two distinct ticks to have a scale.
    bool isValid() const { return xTicks.size() >= 2 && yTicks.size() >= 2; }
};
// The plot area of a grid drawn in `rect`: inside the room kept for the tick labels.
QRectF cartesianPlotRect(const PdfCartesian& grid, const PdfTheme& theme, const QRectF& rect);
void paintCartesian(QPainter& painter, const PdfTheme& theme, const PdfCartesian& grid,
                    const QRectF& rect);

// The sampled curves and data points of a function graph, before any axis.
std::vector<PdfDataSet> graphDataSets(const GraphContent& graph);

PdfElementPtr chartElement(const ChartContent& chart, const DocumentPageData& page,
                           const PdfTheme& theme, double width);
PdfElementPtr graphElement(const GraphContent& graph, const PdfTheme& theme, double width);

PdfElementPtr pieElement(const PdfChartData& data, const PdfTheme& theme, double width);
PdfElementPtr barElement(const QStringList& categories, const std::vector<PdfSeries>& series,
                         const PdfTheme& theme, double width);
PdfElementPtr histogramElement(const std::vector<PdfSeries>& series, const PdfTheme& theme,
                               double width);
PdfElementPtr boxElement(const std::vector<PdfSeries>& series, const PdfTheme& theme, double width);
PdfElementPtr lineChartElement(const PdfChartData& data, ChartType type, const PdfTheme& theme,
                               double width);
PdfElementPtr legendElement(const std::vector<PdfSeries>& series, const PdfTheme& theme,
                            double width);

} // namespace tavora::notes::exporting
