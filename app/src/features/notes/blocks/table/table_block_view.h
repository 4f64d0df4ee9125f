#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <optional>

#include "src/features/notes/canvas/simple_block_views.h"
#include "src/features/notes/canvas/table_editing.h"
#include "src/features/notes/math/math_typesetter.h"
#include "src/features/notes/model/table_formula.h"

class QLineEdit;
class QPlainTextEdit;
class QAbstractButton;
class QTimer;

namespace tavora {
class PopupMenu;
class PromptDialog;
} // namespace tavora

namespace tavora::notes::canvas {

class TableArea;
class TableGridView;
class TableFullScreen;

// A small spreadsheet: a title line over a grid with lettered and numbered headers, cells
// edited in place, formulas and $...$ cells shown computed or typeset while not edited, row
// and column menus, a resize handle and a full-screen view. Titles, cells and structural
// edits change the content in place and are reported with the title as the text.
class TableBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    struct Services {
        // The window's typesetter; none: $...$ cells show their raw text.
        const math::MathTypesetter* typesetter = nullptr;
        // One step of the resize drag: width delta as a share of the block's width, height
        // delta in pixels.
        std::function<void(double widthDelta, double heightDelta)> onResize;
    };

    static constexpr int kTitleHeight = 24;
    static constexpr int kGap = 6;
    static constexpr int kHandleSize = 20;
    static constexpr int kHandleOverhang = 8;
    static constexpr int kRowSizeDelayMs = 120;

    TableBlockView(TableContent* content, Inputs inputs, Services services,
                   QWidget* parent = nullptr);
    ~TableBlockView() override;

    TableContent* content() const { return m_content; }
    TableEditor& editor() { return m_editor; }
    QLineEdit* titleField() const { return m_title; }
    TableArea* area() const { return m_area; }
    QWidget* resizeHandle() const { return m_handle; }
    // The full-screen view while it is open.
    TableArea* fullScreenArea() const;
    const math::MathTypesetter* typesetter() const { return m_services.typesetter; }

    void openFullScreen();
    void showRowMenu(int row);
    void showColumnMenu(int column);
    // The size dialogs of the menus.
    PromptDialog* askRowHeight(int row);
    PromptDialog* askColumnWidth(int column);
    // The menu entries' effects.
    void insertRow(int at);
    void deleteRow(int row);
    void insertColumn(int at);
    void deleteColumn(int column);
    bool hasPendingRowSizing(int row) const;

    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

    // For the grids.
    void cellTapped(int row, int column);
    void cellEdited(int row, int column, const QString& text);
    void resizeDragged(QPointF delta);
    // The typeset body of a $...$ cell, kept while the body stays the same; none: rejected.
    const std::optional<math::MathBox>& typesetCell(const QString& body);
    // The inline grid has laid its rows out: the box grows to show every row.
    void fitToRows();
    // Tab or Shift+Tab in the cell being edited of `grid`: the neighbouring cell is edited,
    // after a new row when Tab left the last one.
    void tabFromCell(TableGridView* grid, int row, int column, bool forward);

signals:
    // Widths, heights or counts changed: the grids lay out again.
    void layoutChanged();
    // A cell's text changed: the grids paint again.
    void cellsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void selectionChanged() override;

private:
    void placeChildren();
    int tableHeight() const;
    // The style sheet pads line edits, so the title line is as tall as its field asks.
    int titleHeight() const;
    double tableWidth() const;
    void scheduleAutoSize(int row);
    void structureChanged();
    void titleEdited(const QString& text);

    TableContent* m_content;
    Services m_services;
    TableEditor m_editor;
    QLineEdit* m_title = nullptr;
    TableArea* m_area = nullptr;
    QWidget* m_handle = nullptr;
    QPointer<TableFullScreen> m_fullScreen;
    QHash<int, QTimer*> m_rowTimers;
    QHash<QString, std::optional<math::MathBox>> m_mathCache;
    // The height the rows ask of the table area; 0 before the grid has laid them out.
    int m_rowsHeight = 0;
    bool m_fitting = false;
};

// The boxed table: padding, border, optional full-screen and close buttons, and the grid.
class TableArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 8;
    static constexpr int kButtonRow = 36;

    TableArea(TableBlockView* block, bool showClose, bool showFullScreen, QWidget* parent);

    TableGridView* grid() const { return m_grid; }
    QAbstractButton* fullScreenButton() const { return m_fullScreenButton; }
    QAbstractButton* closeButton() const { return m_closeButton; }
    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void place();

    TableBlockView* m_block;
    TableGridView* m_grid = nullptr;
    QAbstractButton* m_fullScreenButton = nullptr;
    QAbstractButton* m_closeButton = nullptr;
};

// The header row, the row headers and the cells; scrolls both ways inside the area with the
// header row kept in view. One editor opens over the cell being edited.
class TableGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    TableGridView(TableBlockView* block, QWidget* parent);

    // Laid out for a box `boxWidth` wide (the width columns are shared out over).
    void setBoxWidth(double boxWidth);
    double gridWidth() const { return m_gridWidth; }
    // Viewport coordinates of a cell and of the headers, scrolling included.
    QRectF cellRect(int row, int column) const;
    QRectF columnHeaderRect(int column) const;
    QRectF rowHeaderRect(int row) const;
    // The text a cell shows while not edited, as the last paint computed it.
    QString shownText(int row, int column) const;
    // The editor over the cell being edited; null while none is.
    QPlainTextEdit* cellEditor() const { return m_cellEditor; }
    std::optional<std::pair<int, int>> editedCell() const { return m_edited; }
    void editCell(int row, int column);
    void closeEditor();
    void relayout();
    // The height that shows the header and every row, with the sideways scroll bar if any.
    int heightForRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void computeShown();
    void placeEditor();
    double contentHeight() const;

    TableBlockView* m_block;
    // A header pressed: column (true) or row (false) and its index, for the release.
    std::optional<std::pair<bool, int>> m_menuOnRelease;
    double m_boxWidth = 0;
    double m_gridWidth = 0;
    TableGrid m_shownFor;
    TableGrid m_shown;
    QPlainTextEdit* m_cellEditor = nullptr;
    std::optional<std::pair<int, int>> m_edited;
    bool m_loadingEditor = false;
    // The column widths the rows were last grown to fit.
    std::vector<double> m_grownFor;
};

} // namespace tavora::notes::canvas
