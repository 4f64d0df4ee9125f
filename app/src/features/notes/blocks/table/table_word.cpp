/*
 * Writes a table block as WordprocessingML: a bold title paragraph if there is a title, the table
 * head with its borders, the column grid, then the rows. A math cell becomes a centred picture,
 * other cells their displayed value, bold in row 0. Math is recognised in the stored cells while
 * the text comes from the displayed ones, so both are read at the same row and column.
 */
#include "src/features/notes/blocks/table/table_kind.h"

#include <cmath>

#include "src/features/notes/export/export_keys.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"
#include "src/features/notes/model/table_formula.h"

namespace tavora::notes {

namespace {

// Leaves w:tbl open; wordXml closes it after the last row. The width of 9000 twentieths of a point
// is the same 9000 that wordXml shares out among the columns, so the two change together.
const QString kWordTableHead = QStringLiteral(
    R"(<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr>)");

// A cell written as "$ ... $" as its typeset formula, 12 points tall; none for other cells.
std::optional<exporting::WordPicture> wordCellFormula(const TableContent& table, int row,
                                                      int column, exporting::WordBlockWriter& word)
{
    const std::vector<QString>& cells = table.cells[std::size_t(row)];
    // A short row has no cell here; wordXml then takes its text branch and writes an empty cell.
    if (std::size_t(column) >= cells.size())
        return std::nullopt;
    const std::optional<QString> body = exporting::mathCellBody(cells[std::size_t(column)]);
    return body ? word.formula(*body, 12) : std::nullopt;
}

} // namespace

QString TableKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    using exporting::WordBlockWriter;
    const auto& table = static_cast<const TableContent&>(*block.content);
    // Rows and columns beyond the limits are left out of the document.
    const int rows = std::min(table.rows(), TableContent::kMaxRows);
    const int columns = std::min(table.columns(), TableContent::kMaxColumns);
    if (rows <= 0 || columns <= 0)
        return {};
    // Rounded to whole units, so the columns may not add up to exactly 9000: seven columns get
    // 1286 each, 9002 in all.
    const QString width = QString::number(std::lround(9000.0 / columns));
    QString out;
    const QString title = table.title.trimmed();
    if (!title.isEmpty())
        out += WordBlockWriter::paragraph(WordBlockWriter::run(title, {.bold = true}));
    out += kWordTableHead + QLatin1String("<w:tblGrid>");
    for (int c = 0; c < columns; ++c)
        out += QLatin1String(R"(<w:gridCol w:w=")") + width + QLatin1String(R"("/>)");
    out += QLatin1String("</w:tblGrid>");
    // Formula cells write their values, as the editor shows them.
    const TableGrid shown = TableFormula::displayAll(table.cells);
    for (int r = 0; r < rows; ++r) {
        out += QLatin1String("<w:tr>");
        const std::vector<QString>& row = shown[std::size_t(r)];
        for (int c = 0; c < columns; ++c) {
            out += QLatin1String(R"(<w:tc><w:tcPr><w:tcW w:w=")") + width +
                   QLatin1String(R"(" w:type="dxa"/></w:tcPr>)");
            if (const auto picture = wordCellFormula(table, r, c, word)) {
                out += WordBlockWriter::paragraph(word.pictureRun(*picture, 12.0),
                                                  WordBlockWriter::centred());
            } else {
                // A missing cell still gets a paragraph, because w:tc must contain at least one.
                const QString cell = std::size_t(c) < row.size() ? row[std::size_t(c)] : QString();
                out += WordBlockWriter::paragraph(WordBlockWriter::run(cell, {.bold = r == 0}));
            }
            out += QLatin1String("</w:tc>");
        }
        out += QLatin1String("</w:tr>");
    }
    // Word joins two tables that follow each other directly; the empty paragraph keeps them apart.
    return out + QLatin1String("</w:tbl><w:p></w:p>");
}

} // namespace tavora::notes
