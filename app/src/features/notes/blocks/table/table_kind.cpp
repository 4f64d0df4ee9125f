/*
 * Turns a table block into JSON and back, copies it and flattens it to plain text. The single
 * TableKind object also identifies the content: kind() returns it, and the of() helpers look for
 * it. encode writes the counts before the cells, so decode can fill the grid in one pass, yet
 * decode accepts the keys in any order. A field added to TableContent has to be added to encode,
 * decode and duplicate too, or it gets lost there.
 */
#include "src/features/notes/blocks/table/table_kind.h"

#include <algorithm>

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/table/table_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

namespace {

// Clamps while the value is still 64 bits wide: cast first, 4294967299 would turn into 3 instead
// of the limit of 500.
int clampedRows(std::int64_t rows)
{
    return int(std::clamp<std::int64_t>(rows, 0, TableContent::kMaxRows));
}

int clampedColumns(std::int64_t columns)
{
    return int(std::clamp<std::int64_t>(columns, 0, TableContent::kMaxColumns));
}

// Fills the grid the table already has and never resizes it: surplus rows and cells are skipped,
// missing ones stay empty. In a 2 × 2 table, [["a","b","c"],["d"]] gives a and b, then d and an
// empty cell.
void readCells(BlockReader& in, TableContent& table)
{
    if (!in.list("cells"))
        return;
    std::size_t i = 0;
    while (in.cursor().nextItem()) {
        if (i >= std::size_t(table.rows())) {
            in.cursor().skip();
            continue;
        }
        if (in.cursor().peek() != JsonCursor::Type::array)
            BlockReader::typeError("cells", "a list of lists");
        in.cursor().enterArray();
        std::size_t j = 0;
        while (in.cursor().nextItem()) {
            if (j >= std::size_t(table.columns())) {
                in.cursor().skip();
                continue;
            }
            table.cells[i][j] = in.text("cells", QString());
            ++j;
        }
        ++i;
    }
}

} // namespace

const TableKind& TableKind::get()
{
    static const TableKind kind;
    return kind;
}

const BlockKind* TableContent::kind() const
{
    return &TableKind::get();
}

BlockType TableKind::blockType(const BlockContent&) const
{
    return BlockType::table;
}

void TableKind::encode(const BlockContent& content, BlockWriter& out) const
{
    // The cast is unchecked, so content must be a TableContent. The same holds for
    // encodedSizeHint, duplicate and plainText.
    const auto* c = static_cast<const TableContent*>(&content);
    out.head("table", content);
    out.raw(R"(,"rows":)");
    out.integer(c->rows());
    out.raw(R"(,"columns":)");
    out.integer(c->columns());
    out.raw(R"(,"title":)");
    out.string(c->title);
    out.raw(R"(,"widthFraction":)");
    // This 0.9 and the 200 below match the member defaults and the fallbacks in decode, so they
    // have to change together.
    out.real(c->widthFraction, 0.9);
    out.raw(R"(,"height":)");
    out.real(c->height, 200);
    out.raw(R"(,"background":)");
    out.optionalColor(c->background);
    out.raw(R"(,"cells":[)");
    for (std::size_t i = 0; i < c->cells.size(); ++i) {
        if (i)
            out.raw(',');
        out.raw('[');
        for (std::size_t j = 0; j < c->cells[i].size(); ++j) {
            if (j)
                out.raw(',');
            out.string(c->cells[i][j]);
        }
        out.raw(']');
    }
    out.raw("]}");
}

std::size_t TableKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const TableContent*>(&content);
    std::size_t total = 0;
    total += 256;
    for (const auto& row : c->cells)
        for (const QString& cell : row)
            total += BlockWriter::textSize(cell);
    return total;
}

std::unique_ptr<BlockContent> TableKind::duplicate(const BlockContent& content,
                                                   const QString& newId) const
{
    const auto* s = static_cast<const TableContent*>(&content);
    // m_columns is private and gets its value from the constructor, so the copy is built at the
    // source's size before the cells are assigned.
    auto c = std::make_unique<TableContent>(newId, s->rows(), s->columns());
    c->title = s->title;
    c->widthFraction = s->widthFraction;
    c->height = s->height;
    c->background = s->background;
    c->cells = s->cells;
    return c;
}

std::unique_ptr<BlockContent> TableKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    std::optional<std::int64_t> rows, columns;
    QString title;
    double widthFraction = 0.9, height = 200;
    std::optional<Argb> background;
    std::optional<JsonCursor> cells; // where "cells" starts, when met before the counts
    std::optional<TableContent> cellsRead;
    std::string_view key;
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "rows")
            rows = in.integer("rows");
        else if (key == "columns")
            columns = in.integer("columns");
        else if (key == "title")
            title = in.text("title", QString());
        else if (key == "widthFraction")
            widthFraction = in.real("widthFraction", 0.9);
        else if (key == "height")
            height = in.real("height", 200);
        else if (key == "background")
            background = in.color("background");
        else if (key == "cells") {
            // Cells can be read at once only when both counts are known. Once one "cells" has been
            // put off, a later one is put off too, so that the last one in the object wins.
            if (rows && columns && !cells) {
                // The id may still be to come. Only the cells are ever taken from this table, so
                // "-" will do.
                cellsRead.emplace(in.contentId(id.value_or(QStringLiteral("-"))),
                                  clampedRows(*rows), clampedColumns(*columns));
                readCells(in, *cellsRead);
            } else {
                // Counts not known yet: come back once the object is read.
                cellsRead.reset();
                cells = in.cursor();
                in.cursor().skip();
            }
        } else
            in.cursor().skip();
    }
    if (!rows)
        BlockReader::typeError("rows", "an integer");
    if (!columns)
        BlockReader::typeError("columns", "an integer");
    // The counts are clamped: a stored 10^9 must not allocate.
    auto table = std::make_unique<TableContent>(in.contentId(id), clampedRows(*rows),
                                                clampedColumns(*columns));
    // A count repeated after "cells" can change the size. Cells read for another size are left
    // out, because their width would no longer agree with m_columns.
    if (cellsRead && cellsRead->rows() == table->rows() && cellsRead->columns() == table->columns())
        table->cells = std::move(cellsRead->cells);
    table->title = std::move(title);
    table->widthFraction = widthFraction;
    table->height = height;
    table->background = background;
    if (cells) {
        // The first swap takes the reader back to the saved "cells" and keeps the position after
        // the object; the second restores it, so the caller reads on from there.
        std::swap(in.cursor(), *cells);
        readCells(in, *table);
        std::swap(in.cursor(), *cells);
    }
    return table;
}

QString TableKind::plainText(const BlockContent& content) const
{
    const auto& table = static_cast<const TableContent&>(content);
    // Title first, then the cells row by row. Empty cells are joined too, so title T with cells a,
    // empty and b gives two spaces between a and b.
    QStringList parts{table.title};
    for (const auto& row : table.cells)
        for (const QString& cell : row)
            parts << cell;
    return parts.join(QLatin1Char(' '));
}

const TableContent* TableContent::of(const BlockContent* content)
{
    return contentOfKind<TableContent>(content, TableKind::get());
}

TableContent* TableContent::of(BlockContent* content)
{
    return contentOfKind<TableContent>(content, TableKind::get());
}

TableContent* TableContent::of(const BlockNode& block)
{
    return of(block.content.get());
}

} // namespace tavora::notes
