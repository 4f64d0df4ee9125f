/*
 * Edits a table's size and cell texts in a grid. The constructor fills the spin boxes and the grid
 * from the given table, and from then on the spin boxes resize the grid. table() reads the result
 * back from the grid and puts it on top of the original, so whatever the dialog does not edit is
 * carried over.
 */
#include "src/features/cards/table_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavora::cards {

namespace {
constexpr int kMaxSide = 30;
}

TableDialog::TableDialog(const std::optional<FlashTable>& table, QWidget* parent)
    : QDialog(parent), m_original(table)
{
    setWindowTitle(QStringLiteral("Table"));
    resize(640, 420);
    auto* layout = new QVBoxLayout(this);
    auto* size = new QHBoxLayout;
    m_rows = new QSpinBox(this);
    m_cols = new QSpinBox(this);
    m_rows->setRange(1, kMaxSide);
    m_cols->setRange(1, kMaxSide);
    // Clamped while still 64-bit, so the narrowing to int cannot overflow: 0 rows open as 1, 45 as
    // 30. A new table starts with 3 rows and 2 columns.
    m_rows->setValue(table ? int(std::clamp<std::int64_t>(table->rows, 1, kMaxSide)) : 3);
    m_cols->setValue(table ? int(std::clamp<std::int64_t>(table->cols, 1, kMaxSide)) : 2);
    size->addWidget(new QLabel(QStringLiteral("Rows"), this));
    size->addWidget(m_rows);
    size->addWidget(new QLabel(QStringLiteral("Columns"), this));
    size->addWidget(m_cols);
    size->addStretch(1);
    layout->addLayout(size);
    m_grid = new QTableWidget(m_rows->value(), m_cols->value(), this);
    if (table)
        for (int r = 0; r < m_grid->rowCount(); ++r)
            for (int c = 0; c < m_grid->columnCount(); ++c)
                m_grid->setItem(r, c, new QTableWidgetItem(table->getCellValue(r, c)));
    layout->addWidget(m_grid, 1);
    // Connected after the grid has been filled, so only later changes resize it. Shrinking deletes
    // the items cut off; growing back gives empty cells.
    connect(m_rows, &QSpinBox::valueChanged, m_grid, &QTableWidget::setRowCount);
    connect(m_cols, &QSpinBox::valueChanged, m_grid, &QTableWidget::setColumnCount);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

FlashTable TableDialog::table() const
{
    FlashTable table = m_original.value_or(FlashTable{});
    table.rows = m_grid->rowCount();
    table.cols = m_grid->columnCount();
    // Cleared first, since only filled cells are inserted below and an emptied cell would
    // otherwise keep its old text.
    table.cells = {};
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (const QTableWidgetItem* item = m_grid->item(r, c); item && !item->text().isEmpty())
                table.cells.insert(FlashTable::cellKey(r, c), item->text());
    return table;
}

} // namespace tavora::cards
