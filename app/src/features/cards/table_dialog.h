#pragma once

#include <QDialog>
#include <optional>

#include "src/shared/models/flash_entities.h"

class QSpinBox;
class QTableWidget;

namespace tavora::cards {

// A plain grid editor for table cards: size and cell texts.
class TableDialog : public QDialog {
    Q_OBJECT
public:
    explicit TableDialog(const std::optional<FlashTable>& table, QWidget* parent = nullptr);

    FlashTable table() const;
    QTableWidget* grid() const { return m_grid; }

private:
    std::optional<FlashTable> m_original;
    QSpinBox* m_rows;
    QSpinBox* m_cols;
    QTableWidget* m_grid;
};

} // namespace tavora::cards
