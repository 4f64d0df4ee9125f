/*
 * Turns a table block into a Markdown pipe table, with the trimmed title, if there is one, as a
 * bold paragraph above it. Row 0 becomes the header, the dash line follows it, and the other rows
 * come after as body lines. Cells are taken as stored, not as displayed values, so a formula cell
 * exports its source.
 */
#include "src/features/notes/blocks/table/table_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

// One line of a Markdown table; a cell's breaks and bars would end the row or the cell.
QString tableMarkdownRow(const TableContent& table, int row, int columns)
{
    QStringList cells;
    for (int column = 0; column < columns; ++column) {
        QString text;
        // A row may hold fewer cells than the table has columns; the missing ones become empty
        // cells, so the line keeps as many columns as the dash line.
        if (row < int(table.cells.size()) && column < int(table.cells[row].size())) {
            text = table.cells[row][column];
            text.replace(u'\n', u' ');
            text.replace(QStringLiteral("|"), QStringLiteral("\\|"));
        }
        cells.append(text.trimmed());
    }
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

} // namespace

QString TableKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    const auto& table = static_cast<const TableContent&>(*block.content);
    const int rows = table.rows();
    const int columns = table.columns();
    if (rows == 0 || columns == 0)
        return {};
    QString out;
    const QString title = table.title.trimmed();
    if (!title.isEmpty())
        out += QStringLiteral("**") + title + QStringLiteral("**\n\n");
    out += tableMarkdownRow(table, 0, columns) + u'\n';
    out += QStringLiteral("| ") +
           QStringList(columns, QStringLiteral("---")).join(QStringLiteral(" | ")) +
           QStringLiteral(" |");
    for (int row = 1; row < rows; ++row)
        out += u'\n' + tableMarkdownRow(table, row, columns);
    return exporting::markdown::trimEnd(out);
}

} // namespace tavora::notes
