#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

#include "table_editor_model.h"

class QPlainTextEdit;

namespace tavora::cards {

// The table editor's grid: column letters, row numbers and cells, drawn from the model.
// A click selects a cell and opens its editor; a double click marks it permanently visible;
// header edges resize, header menus delete, hide and mark rows and columns.
class TableGridWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCorner = 50;
    static constexpr double kHeaderHeight = 36;

    TableGridWidget(TableEditorModel& model, QWidget* parent = nullptr);

    // The grid's shortcuts are off while a cell editor is open: the editor has its own.
    bool isEditing() const { return m_editing.has_value(); }
    QPlainTextEdit* editor() const { return m_editor; }
    void startEditing(std::int64_t row, std::int64_t col);
    void stopEditing();
    // After any change of the model from outside.
    void refresh();

    QRect cellRect(std::int64_t row, std::int64_t col) const;
    QRect columnHeaderRect(std::int64_t col) const;
    QRect rowNumberRect(std::int64_t row) const;

    // Column letter: A to Z, then A again.
    static QString columnLabel(std::int64_t col);
    static QColor cellBackground(const CellStyle& style, bool permanent, bool editing,
                                 bool selected, bool evenRow);

    QSize sizeHint() const override;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hit {
        enum Kind { none, cell, columnHeader, rowNumber, columnEdge, rowEdge } kind = none;
        std::int64_t row = -1;
        std::int64_t col = -1;
    };
    Hit hitAt(QPoint pos) const;
    double x(std::int64_t col) const;
    double y(std::int64_t row) const;
    void columnMenu(std::int64_t col, QPoint global);
    void rowMenu(std::int64_t row, QPoint global);
    void placeEditor();
    void redraw(bool resized);

    TableEditorModel& m_model;
    QPlainTextEdit* m_editor;
    std::optional<std::pair<std::int64_t, std::int64_t>> m_editing;
    Hit m_drag;
    double m_dragStart = 0;
    QTimer m_singleClick;
    std::optional<std::pair<std::int64_t, std::int64_t>> m_pendingClick;
};

} // namespace tavora::cards
