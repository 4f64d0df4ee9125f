#include "src/features/learn/table_grids.h"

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
    const QString fill = dark ? QStringLiteral("rgba(255,255,255,5)")
                              : (attempt ? QStringLiteral("#F7F9FF") : QStringLiteral("#EFF3FF"));
    for (std::int64_t r = 0; r < rows; ++r) {
        for (std::int64_t c = 0; c < cols; ++c) {
            const QString text = textOf(FlashTable::cellKey(r, c));
            auto* cell = new QLabel(text.isEmpty() ? QStringLiteral("-") : text, inner);
            cell->setFixedWidth(160);
            cell->setWordWrap(true);
            cell->setStyleSheet(
                QStringLiteral("background:%1;padding:8px;border-radius:6px;color:%2;")
                    .arg(fill, dark ? QStringLiteral("white") : QStringLiteral("#222")));
            grid->addWidget(cell, int(r), int(c));
        }
    }
    scroll->setWidget(inner);
    scroll->setMinimumHeight(qMin(int(rows) * 40 + 8, 240));
    return scroll;
}

QWidget* makeReadOnlyTable(const FlashTable& table, bool dark, QWidget* parent)
{
    return makeTextGrid(
        table.rows, table.cols, [&table](const QString& key) { return table.cells.value(key); },
        dark, false, parent);
}

} // namespace tavora::learn
