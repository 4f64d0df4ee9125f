/*
 * Gives a table block its line in the outline: the trimmed title or a numbered name, an icon that
 * changes above four columns, and the column count as subtitle.
 */
#include "src/features/notes/blocks/table/table_kind.h"

#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

bool TableKind::outlineLine(const BlockNode& block, OutlineSweep& sweep, OutlineItem& line) const
{
    const auto& table = static_cast<const TableContent&>(*block.content);
    // The number is drawn before the title is looked at, so titled tables count too.
    const int n = sweep.next(QStringLiteral("table"));
    const QString title = table.title.trimmed();
    const int columns = table.columns();
    setOutlineLine(line, title.isEmpty() ? numberedOutlineTitle(QStringLiteral("Table"), n) : title,
                   columns > 4 ? QStringLiteral("grid_on") : QStringLiteral("table_chart"),
                   OutlineTint::teal);
    if (columns >= 1)
        line.subtitle = QString::number(columns) + QStringLiteral(" columns");
    return true;
}

} // namespace tavora::notes
