/*
 * Paints the table as a zoomable grid with column letters and row numbers, and turns mouse input
 * into changes of the shared model. A single text editor is moved over whichever cell is open, and
 * m_editing says which one that is; each change of its text goes straight into the model. The
 * changed signal tells the owner about edits, and the owner is expected to answer with refresh(),
 * which fits the widget and the editor to the model again. Painting, hit testing and editor
 * placement share the same rectangle functions, so they agree on where a cell lies.
 */
#include "table_grid_widget.h"
#include "cards_look.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextBlock>

namespace tavora::cards {

namespace {

// In screen pixels and not scaled by the zoom, so an edge stays equally easy to grab at 50%.
constexpr int kEdgeStrip = 8;

QFont styledFont(const CellStyle& style, double zoom, const QFont& base)
{
    QFont font = base;
    // Qt wants a pixel size above zero, so a tiny font at a low zoom is held at 1.
    font.setPixelSize(std::max(1, int(std::lround(style.fontSize * zoom))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

} // namespace

TableGridWidget::TableGridWidget(TableEditorModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_editor(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("tableGrid"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is down, and the resize cursor would
    // not show on hover.
    setMouseTracking(true);
    m_editor->setObjectName(QStringLiteral("tableCellEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->hide();
    m_editor->installEventFilter(this);
    // Runs on each change of the text, so closing the editor later has nothing left to store. The
    // places that load text from the model block this signal.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_editing)
            return;
        m_model.setCellValue(m_editing->first, m_editing->second, m_editor->toPlainText());
        emit changed();
    });
    // A click on a cell waits for the double-click interval before it selects and opens the cell.
    // A double click within that time cancels it, so marking a cell does not open the editor.
    m_singleClick.setSingleShot(true);
    m_singleClick.setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
    connect(&m_singleClick, &QTimer::timeout, this, [this] {
        if (!m_pendingClick)
            return;
        const auto [row, col] = *std::exchange(m_pendingClick, std::nullopt);
        m_model.selectCell(row, col);
        startEditing(row, col);
        emit changed();
    });
    redraw(true);
}

// The letters start again after 26 columns: 25 is Z, 26 is A and 27 is B.
QString TableGridWidget::columnLabel(std::int64_t col)
{
    return QString(QChar(u'A' + int(col % 26)));
}

// The order of the tests is the order of precedence: the cell's own colour, then grey for a
// permanent cell that is neither open nor selected, then the open cell, the selection and last the
// row stripes.
QColor TableGridWidget::cellBackground(const CellStyle& style, bool permanent, bool editing,
                                       bool selected, bool evenRow)
{
    if (style.backgroundColor)
        return QColor::fromRgba(*style.backgroundColor);
    if (permanent && !editing && !selected)
        return QColor(kTableFixedCell);
    if (editing)
        return QColor(kTableEditingCell);
    if (selected)
        return QColor(kTableSelectedCell);
    return evenRow ? QColor(kTableEvenRow) : QColor(Qt::white);
}

// Adds up the unzoomed widths left of the column and scales the sum once. Passing cols() is
// allowed and gives the right edge of the last column, which sizeHint() relies on.
double TableGridWidget::x(std::int64_t col) const
{
    double at = kCorner;
    for (std::int64_t c = 0; c < col; ++c)
        at += m_model.columnWidth(c);
    return at * m_model.zoom();
}

double TableGridWidget::y(std::int64_t row) const
{
    double at = kHeaderHeight;
    for (std::int64_t r = 0; r < row; ++r)
        at += m_model.rowHeight(r);
    return at * m_model.zoom();
}

QRect TableGridWidget::cellRect(std::int64_t row, std::int64_t col) const
{
    const double z = m_model.zoom();
    return QRectF(x(col), y(row), m_model.columnWidth(col) * z, m_model.rowHeight(row) * z)
        .toRect();
}

QRect TableGridWidget::columnHeaderRect(std::int64_t col) const
{
    const double z = m_model.zoom();
    return QRectF(x(col), 0, m_model.columnWidth(col) * z, kHeaderHeight * z).toRect();
}

QRect TableGridWidget::rowNumberRect(std::int64_t row) const
{
    const double z = m_model.zoom();
    return QRectF(0, y(row), kCorner * z, m_model.rowHeight(row) * z).toRect();
}

// Rounds up and adds a pixel, so the far edges of the last row and column are not cut off.
QSize TableGridWidget::sizeHint() const
{
    return QSize(int(std::ceil(x(m_model.cols()))) + 1, int(std::ceil(y(m_model.rows()))) + 1);
}

// Pass true when sizes, zoom or the cell count may have changed. The widget lies in a scroll area
// and sets its own size, and the open editor has to follow its cell.
void TableGridWidget::redraw(bool resized)
{
    if (resized) {
        setFixedSize(sizeHint());
        placeEditor();
    }
    QWidget::update();
}

// Fits the widget to a model that was changed from outside. It emits nothing, so an owner can call
// it in answer to changed().
void TableGridWidget::refresh()
{
    // The open cell may have been deleted, so this comes before its value is read.
    if (m_editing && (m_editing->first >= m_model.rows() || m_editing->second >= m_model.cols()))
        stopEditing();
    if (m_editing) {
        // A paste or a deletion may have changed the text under the open editor.
        const QString text = m_model.cellValue(m_editing->first, m_editing->second);
        // Typing leads back here through changed() with the text already equal. Setting it again
        // would throw the cursor back to the start on each key.
        if (m_editor->toPlainText() != text) {
            // Keeps the reload from being taken for typing, which would store the text and emit
            // changed() again.
            const QSignalBlocker block(m_editor);
            m_editor->setPlainText(text);
        }
    }
    redraw(true);
}

void TableGridWidget::placeEditor()
{
    if (!m_editing)
        return;
    const auto [row, col] = *m_editing;
    const double z = m_model.zoom();
    // Two pixels are left free on each side for the blue frame that paintEvent() draws around the
    // open cell.
    m_editor->setGeometry(cellRect(row, col).adjusted(2, 2, -2, -2));
    m_editor->document()->setDocumentMargin(4 * z);
    const CellStyle style = m_model.cellStyle(row, col);
    m_editor->setFont(styledFont(style, z, font()));
    QPalette palette = m_editor->palette();
    // Passed as not permanent, open and selected, so the editor gets the cell's own colour or else
    // the colour of an open cell.
    palette.setColor(QPalette::Base, cellBackground(style, false, true, true, row % 2 == 0));
    palette.setColor(QPalette::Text,
                     style.textColor ? QColor::fromRgba(*style.textColor) : QColor(Qt::black));
    m_editor->setPalette(palette);
}

void TableGridWidget::startEditing(std::int64_t row, std::int64_t col)
{
    // Has to be set before placeEditor(), which does nothing without an open cell.
    m_editing = std::pair{row, col};
    {
        // Loading the text is not an edit, so it must neither be written back nor reported.
        const QSignalBlocker block(m_editor);
        m_editor->setPlainText(m_model.cellValue(row, col));
    }
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
    QWidget::update();
}

void TableGridWidget::stopEditing()
{
    if (!m_editing)
        return;
    // Cleared first, because hiding the editor takes its focus away and the event filter then
    // calls this method again, which now returns at once.
    m_editing.reset();
    // Read before hide(), which would lose the answer. The grid takes the focus over only if the
    // editor had it, so focus that moved elsewhere stays there.
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus)
        setFocus();
    QWidget::update();
}

// Losing the focus closes the open cell, except to a popup such as the editor's context menu or to
// another window. The event is only watched and still goes on to the editor.
bool TableGridWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            stopEditing();
    }
    return QWidget::eventFilter(watched, event);
}

// Finds what lies under a point, with -1 for the index that does not apply. The header strip is
// tested first, so a point in the top left corner matches no column and gives an empty hit.
TableGridWidget::Hit TableGridWidget::hitAt(QPoint pos) const
{
    const double z = m_model.zoom();
    if (pos.y() < kHeaderHeight * z) {
        for (std::int64_t c = 0; c < m_model.cols(); ++c) {
            const QRect r = columnHeaderRect(c);
            // Tested before the header itself, which contains most of the strip. With right() at
            // 159 the edge runs from 152 to 160, so it also takes the first pixel of the next
            // column.
            if (pos.x() >= r.right() - kEdgeStrip + 1 && pos.x() <= r.right() + 1)
                return {Hit::columnEdge, -1, c};
            if (r.contains(pos))
                return {Hit::columnHeader, -1, c};
        }
        return {};
    }
    if (pos.x() < kCorner * z) {
        for (std::int64_t r = 0; r < m_model.rows(); ++r) {
            const QRect rect = rowNumberRect(r);
            if (pos.y() >= rect.bottom() - kEdgeStrip + 1 && pos.y() <= rect.bottom() + 1)
                return {Hit::rowEdge, r, -1};
            if (rect.contains(pos))
                return {Hit::rowNumber, r, -1};
        }
        return {};
    }
    for (std::int64_t r = 0; r < m_model.rows(); ++r) {
        const QRect rowRect = rowNumberRect(r);
        // Skips rows by height first, so cell rectangles, each of which sums up sizes, are worked
        // out for matching rows only.
        if (pos.y() < rowRect.top() || pos.y() > rowRect.bottom())
            continue;
        for (std::int64_t c = 0; c < m_model.cols(); ++c)
            if (cellRect(r, c).contains(pos))
                return {Hit::cell, r, c};
    }
    return {};
}

// Edges start a drag, or open the menu on a right click. A row number opens its menu with any
// button, a column header with the right one alone.
void TableGridWidget::mousePressEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    const bool secondary = event->button() == Qt::RightButton;
    switch (hit.kind) {
    case Hit::columnEdge:
        if (!secondary) {
            m_drag = hit;
            // Global coordinates, because the grid itself can shift in its scroll area while the
            // drag changes its size.
            m_dragStart = event->globalPosition().x();
            return;
        }
        columnMenu(hit.col, event->globalPosition().toPoint());
        return;
    case Hit::rowEdge:
        if (!secondary) {
            m_drag = hit;
            m_dragStart = event->globalPosition().y();
            return;
        }
        rowMenu(hit.row, event->globalPosition().toPoint());
        return;
    case Hit::columnHeader:
        if (secondary)
            columnMenu(hit.col, event->globalPosition().toPoint());
        return;
    case Hit::rowNumber:
        rowMenu(hit.row, event->globalPosition().toPoint());
        return;
    case Hit::cell:
        if (secondary)
            return;
        // The cell that was open closes at once, while selecting and opening the new one is left
        // to the timer.
        stopEditing();
        setFocus();
        m_pendingClick = std::pair{hit.row, hit.col};
        m_singleClick.start();
        return;
    case Hit::none:
        stopEditing();
        setFocus();
        return;
    }
}

void TableGridWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.kind != Hit::cell) {
        // Qt sends the second press of a quick pair as a double click, so outside the cells it is
        // treated as an ordinary press. A second drag begun quickly therefore still works.
        mousePressEvent(event);
        return;
    }
    // Drops the click that the first press left waiting, or the cell would open after being
    // marked.
    m_singleClick.stop();
    m_pendingClick.reset();
    m_model.toggleCellPermanentVisibility(hit.row, hit.col);
    emit changed();
    QWidget::update();
}

void TableGridWidget::mouseMoveEvent(QMouseEvent* event)
{
    const double z = m_model.zoom();
    if (m_drag.kind == Hit::columnEdge) {
        // The distance since the last move, not since the press. Sizes are stored without zoom, so
        // 20 pixels at zoom 2 add 10 to the width, which is then held between 40 and 1000.
        const double d = event->globalPosition().x() - m_dragStart;
        m_dragStart = event->globalPosition().x();
        m_model.setColumnWidth(m_drag.col,
                               std::clamp(m_model.columnWidth(m_drag.col) + d / z, 40.0, 1000.0));
        // Just this widget is updated during the drag; the owner hears of it once, on release.
        redraw(true);
        return;
    }
    if (m_drag.kind == Hit::rowEdge) {
        const double d = event->globalPosition().y() - m_dragStart;
        m_dragStart = event->globalPosition().y();
        m_model.setRowHeight(m_drag.row,
                             std::clamp(m_model.rowHeight(m_drag.row) + d / z, 20.0, 500.0));
        redraw(true);
        return;
    }
    const Hit hover = hitAt(event->position().toPoint());
    setCursor(hover.kind == Hit::columnEdge ? Qt::SizeHorCursor
              : hover.kind == Hit::rowEdge  ? Qt::SizeVerCursor
                                            : Qt::ArrowCursor);
}

void TableGridWidget::mouseReleaseEvent(QMouseEvent*)
{
    // Read before m_drag is cleared, since only the end of a drag is reported here.
    if (m_drag.kind != Hit::none)
        emit changed();
    m_drag = {};
}

void TableGridWidget::columnMenu(std::int64_t col, QPoint global)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Make Permanently Visible"),
                   [this, col] { m_model.toggleColPermanentVisibility(col); });
    menu.addAction(QStringLiteral("Insert Column Left"),
                   [this, col] { m_model.insertColumn(col); });
    menu.addAction(QStringLiteral("Delete Column"), [this, col] { m_model.deleteColumn(col); });
    menu.addAction(QStringLiteral("Hide Column"),
                   [this, col] { m_model.toggleColumnVisibility(col); });
    // exec() waits for the choice, whose action has already run when it returns, and gives null
    // when the menu is dismissed. A cell can still be open at this point, so refresh() closes it
    // if it is gone or loads the text that now stands at its position.
    if (menu.exec(global)) {
        refresh();
        emit changed();
    }
}

void TableGridWidget::rowMenu(std::int64_t row, QPoint global)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Make Permanently Visible"),
                   [this, row] { m_model.toggleRowPermanentVisibility(row); });
    menu.addAction(QStringLiteral("Insert Row Above"), [this, row] { m_model.insertRow(row); });
    menu.addAction(QStringLiteral("Delete Row"), [this, row] { m_model.deleteRow(row); });
    menu.addAction(QStringLiteral("Hide Row"), [this, row] { m_model.toggleRowVisibility(row); });
    if (menu.exec(global)) {
        refresh();
        emit changed();
    }
}

void TableGridWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double z = m_model.zoom();
    const auto& selection = m_model.selection();
    // Draws the right and bottom lines only, so neighbouring boxes do not double the line between
    // them.
    auto headerBox = [&](const QRect& r) {
        p.fillRect(r, QColor(kTableHeaderBackground));
        p.setPen(QColor(kTableHeaderBorder));
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
    };
    headerBox(QRectF(0, 0, kCorner * z, kHeaderHeight * z).toRect());
    QFont headerFont = font();
    headerFont.setBold(true);
    headerFont.setPixelSize(std::max(1, int(std::lround(12 * z))));
    for (std::int64_t c = 0; c < m_model.cols(); ++c) {
        const QRect r = columnHeaderRect(c);
        headerBox(r);
        p.setFont(headerFont);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, columnLabel(c));
    }
    QFont numberFont = font();
    numberFont.setWeight(QFont::Medium);
    numberFont.setPixelSize(std::max(1, int(std::lround(11 * z))));
    for (std::int64_t r = 0; r < m_model.rows(); ++r) {
        const QRect rect = rowNumberRect(r);
        headerBox(rect);
        p.setFont(numberFont);
        p.setPen(Qt::black);
        p.drawText(rect, Qt::AlignCenter, QString::number(r + 1));
        for (std::int64_t c = 0; c < m_model.cols(); ++c) {
            const QRect cell = cellRect(r, c);
            const CellStyle style = m_model.cellStyle(r, c);
            const bool editing = m_editing && *m_editing == std::pair{r, c};
            const bool selected = selection && selection->contains(r, c);
            p.fillRect(cell, cellBackground(style, m_model.isCellMarkedPermanent(r, c), editing,
                                            selected, r % 2 == 0));
            const bool blue = editing || selected;
            p.setPen(QPen(QColor(blue ? kTableFocus : kTableFixedCell), editing ? 2 : 1));
            // One pixel smaller, because drawRect() with a thin pen reaches one pixel beyond the
            // rectangle and would spill into the next cell.
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            // The editor lies over this cell and shows the text itself.
            if (editing)
                continue;
            p.setFont(styledFont(style, z, font()));
            p.setPen(style.textColor ? QColor::fromRgba(*style.textColor) : QColor(Qt::black));
            const int pad = int(std::lround(4 * z));
            // The saved state is restored after the text, or this cell's clip would cut off the
            // cells painted next.
            p.save();
            p.setClipRect(cell.adjusted(1, 1, -1, -1));
            p.drawText(cell.adjusted(pad, pad, -pad, -pad), Qt::AlignLeft | Qt::AlignTop,
                       m_model.cellValue(r, c));
            p.restore();
        }
    }
}

} // namespace tavora::cards
