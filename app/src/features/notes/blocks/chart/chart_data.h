#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

#include "src/features/notes/canvas/chart_statistics.h"

// Where a chart's data comes from (its inline grid, a table of the page, a CSV file) and the
// edits of the inline grid. Widget-free; every edit changes the content in place.
namespace tavora::notes::chart {

// Imports beyond these are cut: the inline grid holds one field per value.
inline constexpr int kMaxImportedRows = 500;
inline constexpr int kMaxImportedSeries = 50;
inline constexpr qsizetype kMaxCsvBytes = 8 * 1024 * 1024;

// The text of a value field read as a number: trimmed, a finite decimal number, else 0.
double readValue(QStringView text);
// The text a value field starts with: "3", "2.5"; "0" where the series has no value there.
QString valueFieldText(const ChartContent& content, int row, int series);

// The data drawn: from the linked table when it is among `tableBlocks`, else the inline data.
ChartData resolve(const ChartContent& content, const std::vector<const BlockNode*>& tableBlocks);
// Row 0 names the series, column 0 labels the rows; every cell is charted by its computed
// value (a formula's result), 0 where there is none.
ChartData fromTable(const TableContent& table);
// The inline data as drawn.
ChartData inlineData(const ChartContent& content);

// "Untitled table" for a table without a title.
QString tableLabel(const BlockNode& block);

// Inline grid edits. The structural ones (marked) make the grid start afresh.
void seedInline(ChartContent& content);                  // structural
void addSeries(ChartContent& content);                   // structural
void addRow(ChartContent& content);                      // structural
void deleteRow(ChartContent& content, int row);          // structural
void setSeriesName(ChartContent& content, int series, const QString& name);
void setCategory(ChartContent& content, int row, const QString& text);
void setValue(ChartContent& content, int row, int series, QStringView text);

// Rows of a CSV file: decoded as UTF-8 with bad sequences replaced, split on commas with
// quoting, rows whose fields are all blank dropped.
QList<QStringList> parseCsv(QByteArrayView bytes);
// Replaces the inline data with the rows (a header row, then one row per category) and
// unlinks any table. False, and nothing changed, with fewer than 2 rows or header fields.
bool applyCsv(ChartContent& content, const QList<QStringList>& rows);

} // namespace tavora::notes::chart
