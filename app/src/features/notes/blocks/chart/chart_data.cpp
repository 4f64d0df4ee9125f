/*
 * Turns a chart's content into the series and labels to draw, and carries out the edits of its
 * inline grid. Drawing goes through `resolve`, which takes the linked table if it finds one and
 * otherwise copies the inline data. Edits write straight into the content, and field text becomes
 * a number through `readValue`. A CSV import runs in two steps, `parseCsv` for clean rows and then
 * `applyCsv` to replace the data. Series may be shorter than the category list, so code that
 * indexes their values checks the length first.
 */
#include "src/features/notes/blocks/chart/chart_data.h"

#include <algorithm>
#include <cmath>

#include "src/core/csv.h"
#include "src/features/notes/blocks/table/table_kind.h"
#include "src/features/notes/model/table_formula.h"

namespace tavora::notes::chart {

// Group separators are not understood: "1,200" fails to parse and gives 0, which is why `applyCsv`
// strips commas first.
double readValue(QStringView text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // "nan" and "inf" read as numbers, but no chart can draw them nor a file keep them.
    return ok && std::isfinite(v) ? v : 0;
}

QString valueFieldText(const ChartContent& content, int row, int series)
{
    // Negative indexes are ruled out before the casts, which would turn them into huge unsigned
    // numbers.
    if (series < 0 || std::size_t(series) >= content.series.size() || row < 0)
        return QStringLiteral("0");
    const std::vector<double>& values = content.series[std::size_t(series)].values;
    if (std::size_t(row) >= values.size() || !std::isfinite(values[std::size_t(row)]))
        return QStringLiteral("0");
    const double v = values[std::size_t(row)];
    // Whole numbers are written out in full, so 1000 gives "1000" and not an exponent form.
    // Fractions and very large values take the shortest text that reads back as the same double.
    if (v == std::trunc(v) && std::abs(v) < 1e21)
        return QString::number(v, 'f', 0);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

ChartData inlineData(const ChartContent& content)
{
    ChartData data;
    data.categories = content.categories;
    for (const ChartSeries& s : content.series)
        data.series.push_back(ResolvedSeries{s.name, s.color, s.values});
    return data;
}

ChartData fromTable(const TableContent& table)
{
    ChartData data;
    const TableGrid& cells = table.cells;
    const int rows = int(cells.size());
    // Row 0 sets the width; columns that a later row has beyond it are not charted.
    const int columns = rows > 0 ? int(cells[0].size()) : 0;
    if (rows < 2 || columns < 2)
        return data;
    // Labels read as the table shows them: a formula cell gives its result, not its text.
    const TableGrid shown = TableFormula::displayAll(cells);
    // For the cells {"", "Score"}, {"Ann", "4"}, {"Ben", "6"} the labels are Ann and Ben, and the
    // loop below gives one series, Score, with 4 and 6.
    for (int r = 1; r < rows; ++r)
        data.categories.append(shown[std::size_t(r)].empty() ? QString()
                                                             : shown[std::size_t(r)][0]);
    // Computed values: a formula cell charts its result.
    const std::vector<std::vector<std::optional<double>>> values = TableFormula::valueAll(cells);
    for (int c = 1; c < columns; ++c) {
        ResolvedSeries s;
        s.name = std::size_t(c) < shown[0].size() ? shown[0][std::size_t(c)].trimmed() : QString();
        if (s.name.isEmpty())
            s.name = QStringLiteral("Series ") + QString::number(c);
        // Column 0 holds labels, so column 1 takes the first palette colour.
        s.color = paletteColor(std::size_t(c - 1));
        for (int r = 1; r < rows; ++r) {
            // Rows keep the table's width; a short one reads as empty cells.
            const auto& row = values[std::size_t(r)];
            const std::optional<double> v =
                std::size_t(c) < row.size() ? row[std::size_t(c)] : std::nullopt;
            s.values.push_back(v && std::isfinite(*v) ? *v : 0);
        }
        data.series.push_back(std::move(s));
    }
    return data;
}

namespace {

// A linked block counts only while it is a table.
const TableContent* tableOf(const BlockNode& block)
{
    // This comparison is what makes the static cast below valid.
    if (!block.content || block.content->kind() != &TableKind::get())
        return nullptr;
    return static_cast<const TableContent*>(block.content.get());
}

} // namespace

ChartData resolve(const ChartContent& content, const std::vector<const BlockNode*>& tableBlocks)
{
    // A linked table that is too small still wins and gives empty data; the inline data is used
    // when no listed table has the id. The link itself is left as it is, so the table is charted
    // again if it comes back.
    if (content.linkedTableId) {
        for (const BlockNode* block : tableBlocks) {
            if (!block || block->id != *content.linkedTableId)
                continue;
            if (const TableContent* table = tableOf(*block))
                return fromTable(*table);
        }
    }
    return inlineData(content);
}

QString tableLabel(const BlockNode& block)
{
    const TableContent* table = tableOf(block);
    if (!table || table->title.isEmpty())
        return QStringLiteral("Untitled table");
    return table->title;
}

void seedInline(ChartContent& content)
{
    content.categories = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    content.series = {ChartSeries{QStringLiteral("Series 1"), kSeedSeries, {3, 5, 2}}};
}

void addSeries(ChartContent& content)
{
    // The count before the insertion picks both name and colour: with one series present, the new
    // one is "Series 2" in the second palette colour.
    const std::size_t before = content.series.size();
    content.series.push_back(
        ChartSeries{QStringLiteral("Series ") + QString::number(before + 1), paletteColor(before),
                    std::vector<double>(std::size_t(content.categories.size()), 0.0)});
}

void addRow(ChartContent& content)
{
    content.categories.append(QString());
    // A series shorter than the categories gets its zero at its own end. The new row still shows
    // 0, as a missing value does.
    for (ChartSeries& s : content.series)
        s.values.push_back(0);
}

void deleteRow(ChartContent& content, int row)
{
    if (row < 0 || row >= content.categories.size())
        return;
    content.categories.removeAt(row);
    // A series that ends before the row has nothing to remove: deleting row 1 turns {1, 2, 3} into
    // {1, 3} and leaves {9} alone.
    for (ChartSeries& s : content.series)
        if (s.values.size() > std::size_t(row))
            s.values.erase(s.values.begin() + row);
}

void setSeriesName(ChartContent& content, int series, const QString& name)
{
    if (series >= 0 && std::size_t(series) < content.series.size())
        content.series[std::size_t(series)].name = name;
}

void setCategory(ChartContent& content, int row, const QString& text)
{
    if (row >= 0 && row < content.categories.size())
        content.categories[row] = text;
}

void setValue(ChartContent& content, int row, int series, QStringView text)
{
    if (row < 0 || series < 0 || std::size_t(series) >= content.series.size())
        return;
    std::vector<double>& values = content.series[std::size_t(series)].values;
    // Fills the gap with zeros: writing 4 at row 2 of {7} gives {7, 0, 4}.
    if (values.size() <= std::size_t(row))
        values.resize(std::size_t(row) + 1, 0.0);
    values[std::size_t(row)] = readValue(text);
}

QList<QStringList> parseCsv(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    // A mark left in place would become part of the first field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows = csv::parse(text, u',');
    rows.removeIf([](const QStringList& row) {
        return std::all_of(row.begin(), row.end(),
                           [](const QString& field) { return field.trimmed().isEmpty(); });
    });
    return rows;
}

bool applyCsv(ChartContent& content, const QList<QStringList>& rows)
{
    // Checked before anything is written. The new data is then built in locals and moved in at the
    // end, so a refused import leaves the content and its link untouched.
    if (rows.size() < 2 || rows[0].size() < 2)
        return false;
    const QStringList& header = rows[0];
    const int seriesCount = std::min<int>(int(header.size()) - 1, kMaxImportedSeries);
    std::vector<ChartSeries> series;
    for (int i = 1; i <= seriesCount; ++i) {
        QString name = header[i].trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Series ") + QString::number(i);
        series.push_back(ChartSeries{name, paletteColor(std::size_t(i - 1)), {}});
    }
    QStringList categories;
    // Row 0 is the header, so the index of the last row equals the number of data rows, and the
    // cap counts data rows alone.
    const int last = std::min<int>(int(rows.size()) - 1, kMaxImportedRows);
    for (int r = 1; r <= last; ++r) {
        const QStringList& row = rows[r];
        categories.append(row.value(0).trimmed());
        for (int i = 1; i <= seriesCount; ++i) {
            QString field = row.value(i).trimmed();
            // Drops commas wherever they stand: "1,200" becomes 1200 and "1,2" becomes 12. A field
            // missing from a short row is empty here and reads as 0.
            field.remove(u',');
            series[std::size_t(i - 1)].values.push_back(readValue(field));
        }
    }
    content.linkedTableId.reset();
    content.categories = std::move(categories);
    content.series = std::move(series);
    return true;
}

} // namespace tavora::notes::chart
