/*
 * Lays out a table as fixed-width labels inside a scroll area, asking a callback for the text of
 * each cell. The same grid can therefore show a table's own values or a learner's attempt.
 */
#include "table_grids.h"
#include "learn_look.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

namespace tavora::learn {

QWidget* makeTextGrid(std::int64_t rows, std::int64_t cols,
                      const std::function<QString(const QString& key)>& textOf, bool dark,
                      bool attempt, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(3);
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < cols; ++c) {
            const QString text = textOf(FlashTable::cellKey(r, c));
            auto* cell = new QLabel(text.isEmpty() ? QStringLiteral("-") : text, inner);
            cell->setFixedWidth(160);
            cell->setWordWrap(true);
            styleTableGridCell(cell, dark, attempt);
            grid->addWidget(cell, int(r), int(c));
        }
    }
    // The scroll area takes ownership of inner, which was created without a parent.
    scroll->setWidget(inner);
    // Two rows ask for 88 pixels; from six rows on, 248 and more is held at 240.
    scroll->setMinimumHeight(qMin(int(rows) * 40 + 8, 240));
    return scroll;
}

QWidget* makeReadOnlyTable(const FlashTable& table, bool dark, QWidget* parent)
{
    // Capturing the table by reference is enough, since the callback is used only while the grid
    // is built.
    return makeTextGrid(
        table.rows, table.cols, [&table](const QString& key) { return table.cells.value(key); },
        dark, false, parent);
}

} // namespace tavora::learn
