#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "table_editor_model.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tavora::cards {

class TableGridWidget;

// The full-screen editor of a table card. Closes with the saved table on "Save" and with
// nothing on the back arrow or Escape.
class TableEditorPage : public QWidget {
    Q_OBJECT
public:
    using Close = std::function<void(std::optional<FlashTable>)>;

    TableEditorPage(const std::optional<FlashTable>& table, Close onClose,
                    QWidget* parent = nullptr);

    TableEditorModel& model() { return m_model; }
    TableGridWidget* grid() const { return m_grid; }

    void save();
    void close();
    // A CSV file, or pasted text when no file is chosen, replaces the table.
    QCoro::Task<> importCsv();
    void exportCsv();
    QCoro::Task<> pickTextColor();
    // Ctrl+A, Ctrl+C and Ctrl+V of the grid; false while a cell editor is open.
    bool gridShortcut(const QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void changed();
    void message(const QString& text);

    TableEditorModel m_model;
    Close m_onClose;
    TableGridWidget* m_grid;
    QLabel* m_zoom;
    QList<QPushButton*> m_styleButtons;
};

} // namespace tavora::cards
