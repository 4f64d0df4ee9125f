#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tavora::notes {

using TableGrid = std::vector<std::vector<QString>>; // [row][column]

// Spreadsheet-style formulas in table cells ("=A1+SUM(B1:B3)"). Nothing is stored: the cell
// keeps its formula text and values are computed from the current texts on each call. Within
// one call every cell is evaluated at most once, except cells on a reference cycle, whose
// value depends on the path they are reached by.
namespace TableFormula {

// The text, with leading white space removed, starts with "=".
bool isFormula(QStringView text);

// Text shown for one cell: unchanged for a non-formula, the formatted number or "#ERR".
QString display(const TableGrid& cells, int row, int column);

// Every cell's shown text at once; each formula cell is evaluated once per call.
TableGrid displayAll(const TableGrid& cells);

// The computed value of a cell (a number cell read with "," removed, a formula's result);
// nullopt for text, errors, empty cells. Charts and graphs read linked tables through it.
std::optional<double> value(const TableGrid& cells, int row, int column);

// value() of every cell at once, [row][column] as in cells; each formula cell is evaluated
// once per call, where a value() per cell re-evaluates what each one refers to.
std::vector<std::vector<std::optional<double>>> valueAll(const TableGrid& cells);

// Whole numbers below 1e15 in magnitude as integers, others with at most six decimals.
QString formatNumber(double value);

// The LaTeX body of a cell written between two "$" (trimmed text at least 2 long, starts and
// ends with "$", trimmed inside not empty), else nullopt.
std::optional<QString> mathCellBody(QStringView text);

} // namespace TableFormula
} // namespace tavora::notes
