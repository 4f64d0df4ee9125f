/*
 * Shows a table block inline and, on request, over the whole window, with editing of title, cells,
 * rows, columns and size. TableBlockView holds the TableEditor and carries out the changes; a
 * TableArea frames a TableGridView, which paints the cells and turns mouse and keys into calls on
 * the block. Inline and full-screen grids share one content and one editor, so selection, hover
 * and sizes are common to both. The block emits cellsChanged for a repaint and layoutChanged for a
 * new layout. The inline grid ends its layout by asking the block to fit its height.
 */
#include "src/features/notes/blocks/table/table_block_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "src/features/notes/canvas/table_math_look.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/modal_overlay.h"
#include "src/shared/widgets/theme.h"

namespace tavora::notes::canvas {

namespace {

constexpr double kTableCellPixelSize = 14;
constexpr double kTableCellLineHeight = 1.25;
constexpr int kTableMathCacheLimit = 512;

// Painting, measuring and the cell editor all take this font. If one of them used another, text
// would no longer fit the heights measured for it.
QFont tableCellFont()
{
    QFont font;
    font.setPixelSize(int(kTableCellPixelSize));
    return font;
}

QFont tableMonoFont()
{
    QFont font(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(int(kTableCellPixelSize));
    return font;
}

// Measuring and painting share these flags, so text breaks into the same lines in both.
constexpr int kTableWrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

// Lines of the cell style (line height 1.25) that the text takes at `maxWidth`, and never
// less than the cell paints: its lines are drawn at the font's own spacing.
double measureTableCell(const QString& text, double maxWidth)
{
    const QFontMetricsF metrics(tableCellFont());
    double lines = 1;
    double painted = 0;
    if (!text.isEmpty()) {
        // The height of 1e6 leaves the text room to run down, so that only maxWidth shapes the
        // result.
        const QRectF box = metrics.boundingRect(QRectF(0, 0, maxWidth, 1e6), kTableWrapFlags, text);
        lines = std::max(1.0, std::round(box.height() / metrics.lineSpacing()));
        painted = box.height();
    }
    return std::max(lines * kTableCellPixelSize * kTableCellLineHeight, painted);
}

// Used on stored sizes before they are clamped, because std::clamp would pass NaN on unchanged.
double tableFiniteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// The white square at the table's corner that drags its size.
class TableResizeHandle : public QWidget {
public:
    explicit TableResizeHandle(TableBlockView* block) : QWidget(block), m_block(block)
    {
        setObjectName(QStringLiteral("table-resize-handle"));
        setFixedSize(TableBlockView::kHandleSize, TableBlockView::kHandleSize);
        setCursor(Qt::SizeFDiagCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor edge = m_block->isSelected() ? Theme::of(this).palette.primary
                                                  : QColor::fromRgba(kTableBorderGrey);
        p.setPen(QPen(edge, 1.1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 6, 6);
        p.setFont(iconFont(14));
        p.setPen(QColor::fromRgba(kTableHandleIcon));
        p.drawText(rect(), Qt::AlignCenter, iconText(u"drag_indicator"));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Global coordinates are needed because the handle moves along with the corner it drags;
        // its local ones would shift under the pointer.
        m_last = event->globalPosition();
        m_dragging = true;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging)
            return;
        const QPointF now = event->globalPosition();
        // The block gets the movement since the last event, not since the press, so m_last has to
        // be updated every time.
        m_block->resizeDragged(now - m_last);
        m_last = now;
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = false; }

private:
    TableBlockView* m_block;
    QPointF m_last;
    bool m_dragging = false;
};

} // namespace

// The table over the window: 90 % of its width and 80 % of its height, a close button, the
// same content and cells as the inline table.
class TableFullScreen : public ModalOverlay {
public:
    explicit TableFullScreen(TableBlockView* block) : ModalOverlay(block)
    {
        setObjectName(QStringLiteral("table-full-screen"));
        m_area = new TableArea(block, true, false, this);
        // The area is a child of this overlay, so the callback cannot outlive the object it
        // captures.
        m_area->onClose = [this] { dismiss(); };
    }
    TableArea* area() const { return m_area; }

protected:
    QRect contentRect() const override
    {
        // An overlay of 1000 by 800 gives a table of 900 by 640 placed at (50, 80).
        const QSize size(int(width() * 0.9), int(height() * 0.8));
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    void layoutContent() override { m_area->setGeometry(contentRect()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // An alpha of 51 out of 255 dims the window by one fifth.
        p.fillRect(rect(), QColor(0, 0, 0, 51));
    }

private:
    TableArea* m_area;
};

// ---- TableBlockView

TableBlockView::TableBlockView(TableContent* content, Inputs inputs, Services services,
                               QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content),
      m_services(std::move(services)), m_editor(*content)
{
    setObjectName(QStringLiteral("table-block"));
    m_title = new QLineEdit(this);
    m_title->setObjectName(QStringLiteral("table-title-") + blockId());
    m_title->setFrame(false);
    m_title->setPlaceholderText(QStringLiteral("Add table title"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::Text, QColor::fromRgba(kTableTitleText));
    titlePalette.setColor(QPalette::Base, Qt::transparent);
    m_title->setPalette(titlePalette);
    m_title->setText(m_content->title);
    // The filter lets the block notice when the title gets the focus; see eventFilter.
    m_title->installEventFilter(this);
    // textEdited is sent for the user's typing and not for setText, so syncFromContent can refill
    // the field without reporting a change.
    connect(m_title, &QLineEdit::textEdited, this, &TableBlockView::titleEdited);

    m_area = new TableArea(this, false, true, this);
    m_handle = new TableResizeHandle(this);
    // Has to come last: it places the title, the area and the handle, which must all exist by
    // then.
    syncFromContent();
}

// The full-screen table works through this block's content and editor, so it is dismissed before
// they go away.
TableBlockView::~TableBlockView()
{
    if (m_fullScreen)
        m_fullScreen->dismiss();
}

TableArea* TableBlockView::fullScreenArea() const
{
    return m_fullScreen ? m_fullScreen->area() : nullptr;
}

double TableBlockView::tableWidth() const
{
    // A block 1000 wide with a fraction of 0.9 gives 900. Fractions under 0.05 count as 0.05, and
    // a value that is not finite counts as 0.9.
    const double fraction = std::clamp(tableFiniteOr(m_content->widthFraction, 0.9), 0.05, 1.0);
    // The handle reaches past the table's corner; it stays inside the block.
    return std::max(0.0, std::min(width() * fraction, double(width() - kHandleOverhang)));
}

int TableBlockView::titleHeight() const
{
    return std::max(kTitleHeight, m_title->sizeHint().height());
}

int TableBlockView::tableHeight() const
{
    // At least as tall as its rows: a table never hides rows behind a scroll bar of its own
    // unless they need more than a screenful many times over.
    constexpr int kMostFitted = 20000;
    const int stored = int(std::clamp(tableFiniteOr(m_content->height, 200), 40.0, 2000.0));
    // A stored 200 with rows that need 340 gives 340, while a stored 500 stays 500. The stored
    // part is held between 40 and 2000; rows can push the height beyond that.
    return std::max(stored, std::min(m_rowsHeight, kMostFitted));
}

// Called by the inline grid at the end of its relayout. It works out the height the rows need,
// including padding and the button row, and resizes the block only when the resulting table height
// differs.
void TableBlockView::fitToRows()
{
    if (m_fitting)
        return;
    const bool buttons = m_area->fullScreenButton() || m_area->closeButton();
    const int needed = TableArea::kPadding + (buttons ? TableArea::kButtonRow : 0) +
                       m_area->grid()->heightForRows() + TableArea::kPadding;
    if (needed == m_rowsHeight)
        return;
    const int before = tableHeight();
    m_rowsHeight = needed;
    // Rows that still fit in the stored height change nothing on screen, but their new height has
    // been kept for the next call of tableHeight.
    if (tableHeight() == before)
        return;
    // Placing the area lays the grid out again, which asks here once more.
    m_fitting = true;
    // The same sum stands in syncFromContent; the two must agree or the block would jump between
    // two heights.
    setFixedHeight(titleHeight() + kGap + tableHeight() + kHandleOverhang);
    placeChildren();
    m_fitting = false;
}

// The editor works out which cell comes next. If that needs a new row, the row is appended first,
// and the move is given up when it could not be added. The grid passed in is the one the key came
// from, so editing goes on there, inline or full screen.
void TableBlockView::tabFromCell(TableGridView* grid, int row, int column, bool forward)
{
    const auto move = m_editor.tabMove(row, column, forward);
    if (!move || m_readOnly)
        return;
    if (move->addRow) {
        insertRow(m_content->rows());
        if (m_content->rows() <= move->row)
            return; // the table is full
    }
    cellTapped(move->row, move->column);
    grid->editCell(move->row, move->column);
}

void TableBlockView::placeChildren()
{
    const int w = int(tableWidth());
    const int h = tableHeight();
    const int top = titleHeight() + kGap;
    m_title->setGeometry(0, 0, w, titleHeight());
    m_area->setGeometry(0, top, w, h);
    // The handle ends kHandleOverhang beyond the table's right and bottom edges. tableWidth and
    // the block's height leave that much room, and raising it keeps the area from covering it.
    m_handle->move(w - kHandleSize + kHandleOverhang, top + h - kHandleSize + kHandleOverhang);
    m_handle->raise();
}

void TableBlockView::resizeEvent(QResizeEvent* event)
{
    SimpleBlockView::resizeEvent(event);
    placeChildren();
}

bool TableBlockView::eventFilter(QObject* watched, QEvent* event)
{
    // The title field takes the click for itself, so gaining the focus is what selects the block.
    if (watched == m_title && event->type() == QEvent::FocusIn)
        select();
    return SimpleBlockView::eventFilter(watched, event);
}

void TableBlockView::syncFromContent()
{
    // The field is left alone while it has the focus: setText would move the cursor to the end
    // under the user's hands.
    if (!m_title->hasFocus() && m_title->text() != m_content->title)
        m_title->setText(m_content->title);
    setFixedHeight(titleHeight() + kGap + tableHeight() + kHandleOverhang);
    placeChildren();
    // The content may have changed its rows, columns or sizes from outside, so the grids have to
    // lay themselves out again.
    emit layoutChanged();
    update();
}

void TableBlockView::selectionChanged()
{
    // Areas and handle choose their outline colour by whether the block is selected, so each needs
    // a repaint.
    m_area->update();
    if (TableArea* full = fullScreenArea())
        full->update();
    m_handle->update();
}

void TableBlockView::setReadOnly(bool readOnly)
{
    SimpleBlockView::setReadOnly(readOnly);
    m_title->setReadOnly(readOnly);
    m_handle->setVisible(!readOnly);
    if (readOnly) {
        // An open cell editor would still accept typing that cellEdited then refuses, so it is
        // closed in both grids.
        m_area->grid()->closeEditor();
        if (TableArea* full = fullScreenArea())
            full->grid()->closeEditor();
    }
}

void TableBlockView::titleEdited(const QString& text)
{
    if (m_readOnly)
        return;
    m_content->title = text;
    reportChange(text);
}

// Row and column can be -1: the grid passes that for presses outside the cells when nothing was
// selected before.
void TableBlockView::cellTapped(int row, int column)
{
    select();
    m_editor.selectCell(row, column);
    emit cellsChanged();
}

void TableBlockView::cellEdited(int row, int column, const QString& text)
{
    if (m_readOnly || row < 0 || row >= m_content->rows() || column < 0
        || column >= m_content->columns())
        return;
    auto& cell = m_content->cells[std::size_t(row)][std::size_t(column)];
    // Text that equals the stored cell stops here, so it starts no row sizing and reports no
    // change.
    if (cell == text)
        return;
    cell = text;
    // The row is measured after a pause in typing and not at every key.
    scheduleAutoSize(row);
    emit cellsChanged();
    // Reported so that the edit is saved and can be undone like every other.
    reportChange(m_content->title);
}

// Keeps one single-shot timer for each row index, made at the first edit. Every further edit
// starts it afresh, so the row is sized once kRowSizeDelayMs have passed without another one. The
// grids are laid out again only if autoSizeRow says so.
void TableBlockView::scheduleAutoSize(int row)
{
    QTimer* timer = m_rowTimers.value(row);
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(kRowSizeDelayMs);
        connect(timer, &QTimer::timeout, this, [this, row] {
            if (m_editor.autoSizeRow(row, m_editor.columnWidths(), measureTableCell))
                emit layoutChanged();
        });
        m_rowTimers.insert(row, timer);
    }
    timer->start();
}

bool TableBlockView::hasPendingRowSizing(int row) const
{
    // value() gives null for a row that has had no timer yet.
    const QTimer* timer = m_rowTimers.value(row);
    return timer && timer->isActive();
}

// Ignored when read-only, without a resize callback, or at zero width, which would divide by zero
// below.
void TableBlockView::resizeDragged(QPointF delta)
{
    if (m_readOnly || width() <= 0 || !m_services.onResize)
        return;
    // The drag starts from the height shown, which its rows may have made taller.
    m_content->height = tableHeight();
    // The sideways part is passed as a share of the block's width and the downward part in pixels:
    // 45 to the right on a block 900 wide is 0.05.
    m_services.onResize(delta.x() / width(), delta.y());
}

// Results are cached by formula text, and an empty one is kept like any other. The reference
// returned points into the cache, so it must be used before the next call, which may insert or
// clear.
const std::optional<math::MathBox>& TableBlockView::typesetCell(const QString& body)
{
    auto found = m_mathCache.constFind(body);
    if (found != m_mathCache.constEnd())
        return *found;
    // At 512 entries the whole cache is dropped and fills up again from the cells that are painted
    // next.
    if (m_mathCache.size() >= kTableMathCacheLimit)
        m_mathCache.clear();
    std::optional<math::MathBox> box;
    if (m_services.typesetter && m_services.typesetter->isReady())
        box = m_services.typesetter->typeset(body, kTableCellPixelSize, false);
    return *m_mathCache.insert(body, std::move(box));
}

// The common end of adding and removing rows and columns. The layout comes first, so the sizes
// match the new cells before the change is reported.
void TableBlockView::structureChanged()
{
    emit layoutChanged();
    reportChange(m_content->title);
}

// The new row gets the index given: the menu passes row to insert before it and row + 1 to insert
// after, and rows() appends. Nothing is signalled when the editor inserts nothing.
void TableBlockView::insertRow(int at)
{
    if (!m_readOnly && m_editor.insertRow(at))
        structureChanged();
}

void TableBlockView::deleteRow(int row)
{
    if (m_readOnly)
        return;
    // Open editors remember their cell by index, and after the deletion that index could mean
    // another cell or none. They are closed before the rows move.
    m_area->grid()->closeEditor();
    if (TableArea* full = fullScreenArea())
        full->grid()->closeEditor();
    if (m_editor.deleteRow(row))
        structureChanged();
}

void TableBlockView::insertColumn(int at)
{
    if (!m_readOnly && m_editor.insertColumn(at))
        structureChanged();
}

void TableBlockView::deleteColumn(int column)
{
    if (m_readOnly)
        return;
    // Closed first for the same reason as in deleteRow, here for column indexes.
    m_area->grid()->closeEditor();
    if (TableArea* full = fullScreenArea())
        full->grid()->closeEditor();
    if (m_editor.deleteColumn(column))
        structureChanged();
}

void TableBlockView::showRowMenu(int row)
{
    if (m_readOnly || row < 0 || row >= m_content->rows())
        return;
    select();
    // Marks the row's header while its menu is open; the signal repaints both grids.
    m_editor.selectedRow = row;
    emit cellsChanged();
    auto* menu = new PopupMenu(window());
    menu->setObjectName(QStringLiteral("table-row-menu"));
    // The menu belongs to the window and not to the block, so its actions check that the block
    // still exists before they run.
    QPointer<TableBlockView> self(this);
    menu->addItem(MenuItem{.text = QStringLiteral("Increase Height"),
                           .iconName = QStringLiteral("swap_vert"),
                           .action = [self, row] { if (self) self->askRowHeight(row); }});
    menu->addItem(MenuItem{.text = QStringLiteral("Add Row Before"),
                           .iconName = QStringLiteral("add"),
                           .action = [self, row] { if (self) self->insertRow(row); }});
    menu->addItem(MenuItem{.text = QStringLiteral("Add Row After"),
                           .iconName = QStringLiteral("add"),
                           .action = [self, row] { if (self) self->insertRow(row + 1); }});
    // The last remaining row cannot be deleted from here.
    menu->addItem(MenuItem{.text = QStringLiteral("Delete Row"),
                           .iconName = QStringLiteral("delete"),
                           .destructive = true,
                           .enabled = m_content->rows() > 1,
                           .action = [self, row] { if (self) self->deleteRow(row); }});
    // Nothing else deletes the menu before the window goes, so it removes itself once closed.
    connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
    menu->popup(window()->mapToGlobal(QPoint(100, 100)));
}

// Works like showRowMenu. The column's header is not marked by this selection, though: paintEvent
// marks headers by hoverColumn.
void TableBlockView::showColumnMenu(int column)
{
    if (m_readOnly || column < 0 || column >= m_content->columns())
        return;
    select();
    m_editor.selectedColumn = column;
    emit cellsChanged();
    auto* menu = new PopupMenu(window());
    menu->setObjectName(QStringLiteral("table-column-menu"));
    QPointer<TableBlockView> self(this);
    menu->addItem(MenuItem{.text = QStringLiteral("Increase Width"),
                           .iconName = QStringLiteral("swap_vert"),
                           .action = [self, column] { if (self) self->askColumnWidth(column); }});
    menu->addItem(MenuItem{.text = QStringLiteral("Add Column Before"),
                           .iconName = QStringLiteral("add"),
                           .action = [self, column] { if (self) self->insertColumn(column); }});
    menu->addItem(MenuItem{.text = QStringLiteral("Add Column After"),
                           .iconName = QStringLiteral("add"),
                           .action = [self, column] { if (self) self->insertColumn(column + 1); }});
    menu->addItem(MenuItem{.text = QStringLiteral("Delete Column"),
                           .iconName = QStringLiteral("delete"),
                           .destructive = true,
                           .enabled = m_content->columns() > 1,
                           .action = [self, column] { if (self) self->deleteColumn(column); }});
    connect(menu, &PopupMenu::closed, menu, &QObject::deleteLater);
    menu->popup(window()->mapToGlobal(QPoint(100, 100)));
}

// Returns the open dialog, or null when read-only or when the row has no height in the editor. The
// range is checked against the heights, since the prompt starts from one of them.
PromptDialog* TableBlockView::askRowHeight(int row)
{
    if (m_readOnly || row < 0 || std::size_t(row) >= m_editor.rowHeights().size())
        return nullptr;
    PromptOptions options;
    options.title = QStringLiteral("Row Height");
    options.initialText = QString::number(m_editor.rowHeights()[std::size_t(row)]);
    options.cancelLabel = QStringLiteral("Cancel");
    options.allowEmpty = true;
    auto* dialog = new PromptDialog(this, std::move(options));
    // The answer arrives later, through finished. A result that is not a string changes nothing,
    // and neither does text that setRowHeight turns down. With the block as receiver, the
    // connection ends if the block is destroyed.
    connect(dialog, &ModalOverlay::finished, this, [this, row](const QVariant& result) {
        if (result.typeId() == QMetaType::QString && m_editor.setRowHeight(row, result.toString()))
            emit layoutChanged();
    });
    dialog->open();
    dialog->field()->setFocus();
    // The old number is selected, so typing replaces it.
    dialog->field()->selectAll();
    return dialog;
}

// The counterpart of askRowHeight for a column, with the same checks and the same handling of the
// answer.
PromptDialog* TableBlockView::askColumnWidth(int column)
{
    if (m_readOnly || column < 0 || std::size_t(column) >= m_editor.columnWidths().size())
        return nullptr;
    PromptOptions options;
    options.title = QStringLiteral("Column Width");
    options.initialText = QString::number(m_editor.columnWidths()[std::size_t(column)]);
    options.cancelLabel = QStringLiteral("Cancel");
    options.allowEmpty = true;
    auto* dialog = new PromptDialog(this, std::move(options));
    connect(dialog, &ModalOverlay::finished, this, [this, column](const QVariant& result) {
        if (result.typeId() == QMetaType::QString
            && m_editor.setColumnWidth(column, result.toString()))
            emit layoutChanged();
    });
    dialog->open();
    dialog->field()->setFocus();
    dialog->field()->selectAll();
    return dialog;
}

void TableBlockView::openFullScreen()
{
    // One full-screen table at a time: while it is open, another call does nothing.
    if (m_fullScreen)
        return;
    select();
    m_fullScreen = new TableFullScreen(this);
    m_fullScreen->open();
}

// ---- TableArea

TableArea::TableArea(TableBlockView* block, bool showClose, bool showFullScreen, QWidget* parent)
    : QWidget(parent), m_block(block)
{
    setObjectName(QStringLiteral("table-area"));
    m_grid = new TableGridView(block, this);
    if (showFullScreen) {
        auto* button = new IconButton(QStringLiteral("open_in_new"),
                                      QStringLiteral("Open full screen"), this);
        button->setGlyphSize(18);
        button->setFixedSize(30, 30);
        connect(button, &QAbstractButton::clicked, block, &TableBlockView::openFullScreen);
        m_fullScreenButton = button;
    }
    if (showClose) {
        auto* button = new IconButton(QStringLiteral("close"), QStringLiteral("Close"), this);
        button->setGlyphSize(18);
        button->setFixedSize(30, 30);
        connect(button, &QAbstractButton::clicked, this, [this] {
            // onClose is set after construction, so it is looked up at the click and may be empty.
            if (onClose)
                onClose();
        });
        m_closeButton = button;
    }
    place();
}

void TableArea::place()
{
    const bool buttons = m_fullScreenButton || m_closeButton;
    int x = width() - kPadding;
    // Laid from the right edge leftwards, close button first, with a gap of 4 between them; a
    // button that was not created takes no room.
    for (QAbstractButton* button : {m_closeButton, m_fullScreenButton}) {
        if (!button)
            continue;
        x -= button->width();
        button->move(x, kPadding);
        x -= 4;
    }
    const int top = kPadding + (buttons ? kButtonRow : 0);
    // An area smaller than its padding gives the grid a size of zero and not a negative one.
    m_grid->setGeometry(kPadding, top, std::max(0, width() - 2 * kPadding),
                        std::max(0, height() - top - kPadding));
    // Passes the area's full width, not the grid's narrower one. The call also runs relayout, even
    // when the geometry did not change.
    m_grid->setBoxWidth(width());
}

void TableArea::resizeEvent(QResizeEvent*)
{
    place();
}

void TableArea::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // The hovered column is kept in the shared editor, so it has to be cleared when the mouse
    // goes, or the header would stay marked.
    if (m_block->editor().hoverColumn) {
        m_block->editor().hoverColumn.reset();
        m_grid->viewport()->update();
    }
}

void TableArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = m_block->isSelected();
    // A table without a background colour of its own gets kTableFill.
    const QColor fill = QColor::fromRgba(m_block->content()->background.value_or(kTableFill));
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    if (selected) {
        // A soft glow in the primary colour, inside the box's own rectangle.
        QColor glow = Theme::of(this).palette.primary;
        glow.setAlphaF(0.08);
        p.setPen(QPen(glow, 4));
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 11, 11);
    }
    p.setBrush(fill);
    if (selected)
        p.setPen(QPen(Theme::of(this).palette.primary, 1.4));
    else
        p.setPen(QPen(QColor::fromRgba(kTableBorderGrey), 1));
    p.drawRoundedRect(box, 12, 12);
}

// ---- TableGridView

TableGridView::TableGridView(TableBlockView* block, QWidget* parent)
    : QAbstractScrollArea(parent), m_block(block)
{
    setObjectName(QStringLiteral("table-grid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    // The viewport stays unfilled so that the area's rounded background shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Both grids listen to the same block, so an edit in one is shown in the other. layoutChanged
    // recomputes sizes, while cellsChanged just repaints.
    connect(block, &TableBlockView::layoutChanged, this, &TableGridView::relayout);
    connect(block, &TableBlockView::cellsChanged, viewport(), qOverload<>(&QWidget::update));
}

void TableGridView::setBoxWidth(double boxWidth)
{
    m_boxWidth = boxWidth;
    relayout();
}

double TableGridView::contentHeight() const
{
    double sum = 0;
    for (double h : m_block->editor().rowHeights())
        sum += h;
    return sum;
}

// relayout returns at once while the grid is hidden, so whatever it missed is made up for here.
void TableGridView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    relayout();
}

// One full pass in a set order: the editor settles the column widths, rows grow to their text,
// then scroll ranges, cell editor and block height follow from those sizes.
void TableGridView::relayout()
{
    // Fresh column widths are shared out over the box's real width: nothing before it shows.
    if (!isVisible())
        return;
    TableEditor& editor = m_block->editor();
    m_gridWidth = editor.syncLayout(m_boxWidth);
    // Rows show their whole text from the start, imported ones too, and again after a
    // column changed its width.
    if (editor.columnWidths() != m_grownFor) {
        // Remembering the widths keeps the text from being measured again in passes where no
        // column changed.
        m_grownFor = editor.columnWidths();
        editor.growRowsToText(m_grownFor, measureTableCell);
    }
    const int viewWidth = viewport()->width();
    const int viewHeight = std::max(0, viewport()->height() - int(kTableHeaderHeight));
    // A grid 1200 wide in a viewport of 900 scrolls from 0 to 300; one that fits gets an empty
    // range.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_gridWidth)) - viewWidth));
    horizontalScrollBar()->setPageStep(std::max(1, viewWidth));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentHeight())) - viewHeight));
    verticalScrollBar()->setPageStep(std::max(1, viewHeight));
    // The cell being edited may have gone with its row or column; the editor is closed before it
    // is placed.
    if (m_edited && (m_edited->first >= editor.content().rows()
                     || m_edited->second >= editor.content().columns()))
        closeEditor();
    placeEditor();
    viewport()->update();
    // Only the inline grid sets the block's height; the full-screen one has the overlay's size.
    if (m_block->area() && m_block->area()->grid() == this)
        m_block->fitToRows();
}

int TableGridView::heightForRows() const
{
    // A grid wider than the widget shows a horizontal scroll bar, whose height is added so that it
    // takes no room from the rows.
    const int bar = m_gridWidth > width() ? horizontalScrollBar()->sizeHint().height() : 0;
    return int(kTableHeaderHeight) + int(std::ceil(contentHeight())) + bar;
}

void TableGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Cells are painted from the scroll values, so no pixels are shifted: the open editor is moved to
// its cell and the viewport repainted.
void TableGridView::scrollContentsBy(int, int)
{
    placeEditor();
    viewport()->update();
}

// Gives the cell in viewport coordinates, with scrolling taken off. With widths of 120 and 80,
// column 1 starts 120 after the corner's width, less the horizontal scroll. An index without a
// size gives an empty rectangle.
QRectF TableGridView::cellRect(int row, int column) const
{
    const auto& widths = m_block->editor().columnWidths();
    const auto& heights = m_block->editor().rowHeights();
    if (row < 0 || column < 0 || std::size_t(row) >= heights.size()
        || std::size_t(column) >= widths.size())
        return {};
    double x = kTableCornerWidth - horizontalScrollBar()->value();
    for (int c = 0; c < column; ++c)
        x += widths[std::size_t(c)];
    double y = kTableHeaderHeight - verticalScrollBar()->value();
    for (int r = 0; r < row; ++r)
        y += heights[std::size_t(r)];
    return QRectF(x, y, widths[std::size_t(column)], heights[std::size_t(row)]);
}

QRectF TableGridView::columnHeaderRect(int column) const
{
    const auto& widths = m_block->editor().columnWidths();
    if (column < 0 || std::size_t(column) >= widths.size())
        return {};
    double x = kTableCornerWidth - horizontalScrollBar()->value();
    for (int c = 0; c < column; ++c)
        x += widths[std::size_t(c)];
    return QRectF(x, 0, widths[std::size_t(column)], kTableHeaderHeight);
}

// Row headers move with sideways scrolling as well, while column headers keep their place at the
// top.
QRectF TableGridView::rowHeaderRect(int row) const
{
    const auto& heights = m_block->editor().rowHeights();
    if (row < 0 || std::size_t(row) >= heights.size())
        return {};
    double y = kTableHeaderHeight - verticalScrollBar()->value();
    for (int r = 0; r < row; ++r)
        y += heights[std::size_t(r)];
    return QRectF(-horizontalScrollBar()->value(), y, kTableCornerWidth,
                  heights[std::size_t(row)]);
}

void TableGridView::computeShown()
{
    const TableGrid& cells = m_block->content()->cells;
    // Every formula of the table evaluated once for this pass, and again only after an edit.
    if (m_shown.size() != cells.size() || m_shownFor != cells) {
        m_shown = TableFormula::displayAll(cells);
        // Storing a copy of the cells is what lets the next call notice an edit, by comparing the
        // whole grid.
        m_shownFor = cells;
    }
}

QString TableGridView::shownText(int row, int column) const
{
    // The cast lets this const method refresh the cached results, so the text is current even if
    // nothing was painted since the last edit.
    auto* self = const_cast<TableGridView*>(this);
    self->computeShown();
    if (row < 0 || std::size_t(row) >= m_shown.size() || column < 0
        || std::size_t(column) >= m_shown[std::size_t(row)].size())
        return QString();
    return m_shown[std::size_t(row)][std::size_t(column)];
}

void TableGridView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const TableEditor& editor = m_block->editor();
    const TableContent& content = *m_block->content();
    const auto& widths = editor.columnWidths();
    const auto& heights = editor.rowHeights();
    // The content can have more or fewer cells than the editor has sizes until the next relayout,
    // so the smaller count bounds both loops.
    const int rows = std::min(content.rows(), int(heights.size()));
    const int columns = std::min(content.columns(), int(widths.size()));
    computeShown();

    const double hs = horizontalScrollBar()->value();
    const double vs = verticalScrollBar()->value();
    const QRectF view = QRectF(viewport()->rect());
    const QPen border(QColor::fromRgba(kTableBorderGrey), 1);
    const QColor text = QColor::fromRgba(kTableCellText);
    const QFont font = tableCellFont();
    QFont headerFont = font;
    headerFont.setPixelSize(12);
    headerFont.setBold(true);
    QFont rowFont = font;
    rowFont.setPixelSize(12);

    // Data rows, under the header row.
    p.save();
    // Keeps rows scrolled up from painting into the header, which stays at the top.
    p.setClipRect(QRectF(0, kTableHeaderHeight, view.width(), view.height()));
    double y = kTableHeaderHeight - vs;
    for (int r = 0; r < rows; ++r) {
        const double h = heights[std::size_t(r)];
        // A row hidden above is skipped but still counted in y, or those below would be drawn too
        // high.
        if (y + h < kTableHeaderHeight) {
            y += h;
            continue;
        }
        if (y > view.bottom())
            break;
        const QRectF rowHead(-hs, y, kTableCornerWidth, h);
        p.fillRect(rowHead, QColor::fromRgba(editor.selectedRow == r ? kTableHeaderMarked : kTableHeaderFill));
        p.setPen(border);
        p.drawRect(rowHead);
        p.setFont(rowFont);
        p.setPen(text);
        p.drawText(rowHead, Qt::AlignCenter, QString::number(r + 1));
        double x = kTableCornerWidth - hs;
        for (int c = 0; c < columns; ++c) {
            const double w = widths[std::size_t(c)];
            const QRectF cell(x, y, w, h);
            // x moves on before the visibility test, so a skipped column still takes up its width.
            x += w;
            if (cell.right() < 0 || cell.left() > view.right())
                continue;
            if (editor.selectedRow == r && editor.selectedColumn == c)
                p.fillRect(cell, QColor::fromRgba(kTableSelectedCell));
            p.setPen(border);
            p.drawRect(cell);
            // The cell in editing gets its fill and border only. The editor over it is
            // transparent, so the text would show twice.
            if (m_edited && m_edited->first == r && m_edited->second == c)
                continue;
            const QString& raw = content.cells[std::size_t(r)][std::size_t(c)];
            const QRectF inner = cell.adjusted(kTableCellPadding, kTableCellPadding,
                                               -kTableCellPadding, -kTableCellPadding);
            p.save();
            // setClipRect replaces the clip set for the rows, so the data area is intersected in
            // again; otherwise text of a half-scrolled row would reach into the header.
            p.setClipRect(cell.intersected(QRectF(0, kTableHeaderHeight, view.width(),
                                                  view.height())));
            // Three kinds of cell follow: math is drawn typeset, or as raw red text when there is
            // no box for it; a formula shows its result; anything else is shown as stored.
            if (const auto body = TableFormula::mathCellBody(raw)) {
                const auto& box = m_block->typesetCell(*body);
                if (box) {
                    // The origin is on the baseline. With the centre at y 50, an ascent of 10 and
                    // a descent of 4, it is 50 - 7 + 10 = 53, and the box covers 43 to 57.
                    const QPointF origin(inner.center().x() - box->width() / 2,
                                         inner.center().y() - (box->ascent() + box->descent()) / 2
                                             + box->ascent());
                    box->draw(p, origin, text);
                } else {
                    p.setFont(tableMonoFont());
                    p.setPen(QColor::fromRgba(kMathErrorRed));
                    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | kTableWrapFlags, raw);
                }
            } else {
                const QString shown = TableFormula::isFormula(raw)
                                          ? m_shown[std::size_t(r)][std::size_t(c)]
                                          : raw;
                p.setFont(font);
                p.setPen(text);
                p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | kTableWrapFlags, shown);
            }
            p.restore();
        }
        y += h;
    }
    p.restore();

    // The header row stays in view.
    p.fillRect(QRectF(0, 0, view.width(), kTableHeaderHeight), Qt::transparent);
    const QRectF corner(-hs, 0, kTableCornerWidth, kTableHeaderHeight);
    p.fillRect(corner, QColor::fromRgba(kTableHeaderFill));
    p.setPen(border);
    p.drawRect(corner);
    double x = kTableCornerWidth - hs;
    p.setFont(headerFont);
    for (int c = 0; c < columns; ++c) {
        const double w = widths[std::size_t(c)];
        const QRectF head(x, 0, w, kTableHeaderHeight);
        x += w;
        if (head.right() < 0 || head.left() > view.right())
            continue;
        p.fillRect(head, QColor::fromRgba(editor.hoverColumn == c ? kTableHeaderMarked : kTableHeaderFill));
        p.setPen(border);
        p.drawRect(head);
        p.setPen(text);
        p.drawText(head, Qt::AlignCenter, tableColumnName(c));
    }
}

// Header menus open when the button is let go: a menu opened on the press would take the
// release outside it for a click away and close at once.
void TableGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // The pending menu is taken out before anything else, so it opens at most once, and the
    // release of another button discards it.
    const auto pending = std::exchange(m_menuOnRelease, std::nullopt);
    if (event->button() != Qt::LeftButton || !pending)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    event->accept();
    // first is true for a column header and false for a row header; second is its index.
    if (pending->first)
        m_block->showColumnMenu(pending->second);
    else
        m_block->showRowMenu(pending->second);
}

void TableGridView::mousePressEvent(QMouseEvent* event)
{
    m_menuOnRelease.reset();
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    event->accept();
    if (m_block->isReadOnly())
        return;
    const QPointF pos = event->position();
    const TableEditor& editor = m_block->editor();
    // Adding the scroll value turns the pointer into grid coordinates: x 150 with 100 scrolled is
    // 250.
    const double gx = pos.x() + horizontalScrollBar()->value();
    if (pos.y() < kTableHeaderHeight) {
        // Only a column header prepares a menu. A press on the corner selects the block and hands
        // the present selection back, with -1 where there is none.
        if (gx >= kTableCornerWidth && !editor.columnWidths().empty())
            m_menuOnRelease = {true, tableColumnAtX(editor.columnWidths(), gx - kTableCornerWidth)};
        else
            m_block->cellTapped(editor.selectedRow.value_or(-1), editor.selectedColumn.value_or(-1));
        return;
    }
    const double gy = pos.y() - kTableHeaderHeight + verticalScrollBar()->value();
    int row = -1;
    double sum = 0;
    const auto& heights = editor.rowHeights();
    // Finds the first row whose lower edge is beyond the pointer. With heights of 40 and 60, a gy
    // of 70 passes 40 but not 100 and gives row 1; exactly 40 is row 1 too. Below the last row,
    // row stays -1.
    for (std::size_t r = 0; r < heights.size(); ++r) {
        sum += heights[r];
        if (gy < sum) {
            row = int(r);
            break;
        }
    }
    if (row < 0) {
        m_block->cellTapped(editor.selectedRow.value_or(-1), editor.selectedColumn.value_or(-1));
        return;
    }
    if (gx < kTableCornerWidth) {
        m_menuOnRelease = {false, row};
        return;
    }
    const auto& widths = editor.columnWidths();
    double right = kTableCornerWidth;
    for (double w : widths)
        right += w;
    // A press to the right of the last column is dropped before a column is looked up for it.
    if (gx >= right)
        return;
    const int column = tableColumnAtX(widths, gx - kTableCornerWidth);
    m_block->cellTapped(row, column);
    editCell(row, column);
}

// Follows the pointer over the header only. Further down it returns early, so the last column
// stays marked until the mouse leaves.
void TableGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    TableEditor& editor = m_block->editor();
    if (pos.y() >= kTableHeaderHeight || editor.columnWidths().empty())
        return;
    const int column = tableColumnAtX(editor.columnWidths(),
                                      pos.x() + horizontalScrollBar()->value() - kTableCornerWidth);
    if (editor.hoverColumn != column) {
        editor.hoverColumn = column;
        viewport()->update();
    }
}

void TableGridView::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (m_block->editor().hoverColumn) {
        m_block->editor().hoverColumn.reset();
        viewport()->update();
    }
}

// One editor widget is made on first use and then serves every cell of this grid; m_edited says
// which one it stands for. Typing goes to the block at each change, so there is nothing left to
// store when it closes.
void TableGridView::editCell(int row, int column)
{
    const TableContent& content = *m_block->content();
    if (m_block->isReadOnly() || row < 0 || row >= content.rows() || column < 0
        || column >= content.columns())
        return;
    if (!m_cellEditor) {
        m_cellEditor = new QPlainTextEdit(viewport());
        m_cellEditor->setObjectName(QStringLiteral("table-cell-editor"));
        m_cellEditor->setFrameShape(QFrame::NoFrame);
        m_cellEditor->setFont(tableCellFont());
        m_cellEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_cellEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_cellEditor->document()->setDocumentMargin(kTableCellPadding - 4);
        m_cellEditor->document()->setUndoRedoEnabled(false); // the page's undo covers it
        QPalette palette = m_cellEditor->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, QColor::fromRgba(kTableCellText));
        m_cellEditor->setPalette(palette);
        m_cellEditor->viewport()->setAutoFillBackground(false);
        m_cellEditor->installEventFilter(this);
        connect(m_cellEditor, &QPlainTextEdit::textChanged, this, [this] {
            // Loading a cell's text also sends textChanged; the flag keeps that from being taken
            // for typing.
            if (m_loadingEditor || !m_edited)
                return;
            m_block->cellEdited(m_edited->first, m_edited->second, m_cellEditor->toPlainText());
        });
    }
    const bool same = m_edited && *m_edited == std::pair{row, column};
    m_edited = std::pair{row, column};
    // When the cell is already open, its text and cursor are left as they are.
    if (!same) {
        m_loadingEditor = true;
        // The stored text is loaded, so a formula is edited as written and not as its result.
        m_cellEditor->setPlainText(content.cells[std::size_t(row)][std::size_t(column)]);
        m_cellEditor->moveCursor(QTextCursor::End);
        m_loadingEditor = false;
    }
    placeEditor();
    m_cellEditor->show();
    m_cellEditor->setFocus(Qt::MouseFocusReason);
    viewport()->update();
}

void TableGridView::closeEditor()
{
    if (!m_edited)
        return;
    // Cleared before the focus is given up: losing it comes back through eventFilter into
    // closeEditor, and that second call then stops at the first check.
    m_edited.reset();
    if (m_cellEditor) {
        if (m_cellEditor->hasFocus())
            m_cellEditor->clearFocus();
        m_cellEditor->hide();
    }
    viewport()->update();
}

void TableGridView::placeEditor()
{
    if (!m_cellEditor || !m_edited)
        return;
    const QRectF cell = cellRect(m_edited->first, m_edited->second);
    // One pixel less on each side leaves the cell's border visible around the editor.
    m_cellEditor->setGeometry(cell.toRect().adjusted(1, 1, -1, -1));
}

bool TableGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cellEditor && event->type() == QEvent::KeyPress && m_edited) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        // Shift with Tab can arrive as Backtab or as Tab with the modifier, so both are accepted.
        const bool backTab = key->key() == Qt::Key_Backtab ||
                             (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if ((tab || backTab) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Copied out first, because tabFromCell may move or close the editor and so change
            // m_edited.
            const auto [row, column] = *m_edited;
            m_block->tabFromCell(this, row, column, tab);
            // The key is swallowed even when there is no cell to go to, so no tab character ends
            // up in the text.
            return true;
        }
    }
    if (watched == m_cellEditor && event->type() == QEvent::FocusOut) {
        // A menu or the window losing the keyboard keeps the cell in editing.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            closeEditor();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace tavora::notes::canvas
