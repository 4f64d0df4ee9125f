/*
 * Paints a set's cards as a grid in a scroll area and turns mouse input into signals carrying card
 * ids. The geometry all derives from layout(), which is worked out afresh from the viewport width,
 * the style and the size, so painting and hit testing agree without a cache. Rects are in content
 * coordinates: painting shifts by the scroll value, and mouse positions have it added before they
 * are compared. Whatever changes the set, style, size or viewport must call updateScroll, or the
 * scroll range no longer fits the content.
 */
#include "card_grid_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <cmath>

#include "card_selection.h"
#include "sets_look.h"

namespace tavora::sets {

namespace {

constexpr int kSidePadding = 16;
constexpr int kTopPadding = 8;
constexpr int kBottomPadding = 24;

} // namespace

// The selection is kept by reference and must outlive the view.
CardGridView::CardGridView(const CardSelection& selection, QWidget* parent)
    : QAbstractScrollArea(parent), m_selection(selection)
{
    setObjectName(QStringLiteral("cardGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    styleCardGrid(this);
    // Without tracking, moves arrive only while a button is held and the hover cursor would not
    // follow the mouse.
    viewport()->setMouseTracking(true);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMs);
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        // The cell is turned into an id when the timer fires. The add tile has no id, so holding
        // it does nothing and its release still counts as a tap.
        const QString id = cardIdAt(m_pressedCell);
        if (id.isEmpty())
            return;
        m_longPressFired = true;
        emit cardLongPressed(id);
    });
    // The tiles are drawn on the viewport, so that is the widget to update, not the scroll area
    // itself.
    connect(&selection, &CardSelection::changed, viewport(), qOverload<>(&QWidget::update));
    verticalScrollBar()->setSingleStep(40);
}

void CardGridView::setSet(std::shared_ptr<const FlashSet> set, bool showAddTile)
{
    m_set = std::move(set);
    m_showAddTile = showAddTile;
    updateScroll();
    viewport()->update();
}

void CardGridView::setStyle(TileStyle style)
{
    m_style = style;
    updateScroll();
    viewport()->update();
}

void CardGridView::setChosenSize(std::optional<CardSize> size)
{
    m_chosen = size;
    updateScroll();
    viewport()->update();
}

// The automatic size depends on the viewport width, so a resize can change the tile size as well
// as the column count.
CardSize CardGridView::effectiveSize() const
{
    if (m_chosen)
        return *m_chosen;
    return autoCardSize(m_set ? int(m_set->cards.size()) : 0, viewport()->width());
}

// The extra cell is counted even when the add tile is hidden, so the count is at least 1.
int CardGridView::cellCount() const
{
    return (m_set ? int(m_set->cards.size()) : 0) + 1;
}

CardGridView::Layout CardGridView::layout() const
{
    const GridMetrics metrics = gridMetrics(effectiveSize(), m_style == TileStyle::mirel);
    const qreal available = std::max(1, viewport()->width() - 2 * kSidePadding);
    Layout out;
    out.spacing = metrics.spacing;
    // Rounding up fills the row. With 800 available, a maximum width of 200 and spacing 12, 800 /
    // 212 gives 4 columns, and the tiles become (800 - 36) / 4 = 191 wide.
    out.columns = std::max(1, int(std::ceil(available / (metrics.maxTileWidth + metrics.spacing))));
    out.tileWidth = (available - (out.columns - 1) * metrics.spacing) / out.columns;
    out.tileHeight = out.tileWidth / metrics.ratio;
    return out;
}

QRectF CardGridView::cellRect(int index) const
{
    const Layout l = layout();
    const int row = index / l.columns;
    const int column = index % l.columns;
    return QRectF(kSidePadding + column * (l.tileWidth + l.spacing),
                  kTopPadding + row * (l.tileHeight + l.spacing), l.tileWidth, l.tileHeight);
}

int CardGridView::contentHeight() const
{
    const Layout l = layout();
    // Rounds up to whole rows: 7 cells in 3 columns give (7 + 2) / 3 = 3.
    const int rows = (cellCount() + l.columns - 1) / l.columns;
    return int(kTopPadding + rows * l.tileHeight + std::max(0, rows - 1) * l.spacing +
               kBottomPadding);
}

QRectF CardGridView::verdictRect(int index) const
{
    if (!m_set || index < 0 || index >= m_set->cards.size())
        return {};
    const FlashCard& card = m_set->cards[index];
    return verdictMarkRect(cellRect(index), card, lookFor(card));
}

// Row and column come from division, then the cell's rect has the last word, so a point in the gap
// between tiles gives -1.
int CardGridView::cellAt(const QPoint& pos) const
{
    const QPointF content(pos.x(), pos.y() + verticalScrollBar()->value());
    const Layout l = layout();
    const int row = int((content.y() - kTopPadding) / (l.tileHeight + l.spacing));
    const int column = int((content.x() - kSidePadding) / (l.tileWidth + l.spacing));
    // Casting to int rounds toward zero, so a point just inside the top or left padding would land
    // in row or column 0. A column past the last would otherwise name a cell of the next row.
    if (content.y() < kTopPadding || content.x() < kSidePadding || column >= l.columns)
        return -1;
    const int index = row * l.columns + column;
    if (index < 0 || index >= cellCount() || !cellRect(index).contains(content))
        return -1;
    return index;
}

// Empty for -1 and for the add tile, which lets callers tell a card from everything else with one
// check.
QString CardGridView::cardIdAt(int cell) const
{
    if (!m_set || cell < 0 || cell >= m_set->cards.size())
        return {};
    return m_set->cards[cell].id;
}

CardTileLook CardGridView::lookFor(const FlashCard& card) const
{
    const CardSize size = effectiveSize();
    CardTileLook look;
    look.style = m_style;
    look.compact = size == CardSize::micro && m_style != TileStyle::flat;
    look.large = size == CardSize::large;
    look.accent = QColor::fromRgba(m_set ? m_set->color : kDefaultLibraryColor);
    look.selectionMode = m_selection.isActive();
    look.selected = look.selectionMode && m_selection.contains(card.id);
    return look;
}

// The scroll area knows nothing of painted content, so the range is set by hand: content of 1000
// in a page of 600 scrolls from 0 to 400, and content that fits gives 0 to 0.
void CardGridView::updateScroll()
{
    const int pageHeight = viewport()->height();
    verticalScrollBar()->setPageStep(pageHeight);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight() - pageHeight));
}

void CardGridView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int offset = verticalScrollBar()->value();
    p.translate(0, -offset);
    const Layout l = layout();
    const qreal rowHeight = l.tileHeight + l.spacing;
    // At the top, offset less padding is negative, hence the clamp to row 0.
    const int firstRow = std::max(0, int((offset - kTopPadding) / rowHeight));
    const int lastRow = int((offset + viewport()->height() - kTopPadding) / rowHeight);
    const int cards = m_set ? int(m_set->cards.size()) : 0;
    m_lastPainted = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < l.columns; ++column) {
            const int index = row * l.columns + column;
            if (index >= cellCount())
                break;
            const QRectF rect = cellRect(index);
            if (index < cards) {
                const FlashCard& card = m_set->cards[index];
                paintCardTile(p, rect, card, lookFor(card));
            } else if (m_showAddTile) {
                paintAddCardTile(p, rect, m_style);
            }
            // Counts the add cell too, even when nothing is drawn in it.
            ++m_lastPainted;
        }
    }
}

void CardGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScroll();
}

void CardGridView::mousePressEvent(QMouseEvent* event)
{
    m_pressedCell = cellAt(event->position().toPoint());
    m_longPressFired = false;
    if (event->button() == Qt::RightButton) {
        // A right click is the desktop's long press.
        const QString id = cardIdAt(m_pressedCell);
        if (!id.isEmpty()) {
            // Marks the press as handled, so that a release ends without a tap.
            m_longPressFired = true;
            emit cardLongPressed(id);
        }
        return;
    }
    if (m_pressedCell >= 0)
        m_longPress.start();
}

void CardGridView::mouseMoveEvent(QMouseEvent* event)
{
    // Leaving the pressed cell cancels the long press; small moves within it do not.
    if (m_longPress.isActive() && cellAt(event->position().toPoint()) != m_pressedCell)
        m_longPress.stop();
    const int cell = cellAt(event->position().toPoint());
    viewport()->setCursor(cell >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CardGridView::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped before any return, so the timer cannot fire after the button is up.
    m_longPress.stop();
    if (event->button() != Qt::LeftButton || m_longPressFired)
        return;
    const QPoint pos = event->position().toPoint();
    const int cell = cellAt(pos);
    // Press and release must meet the same cell, so dragging off a tile cancels the tap.
    if (cell < 0 || cell != m_pressedCell)
        return;
    const QString id = cardIdAt(cell);
    if (id.isEmpty()) {
        if (m_showAddTile)
            emit addTapped();
        return;
    }
    const QPointF content(pos.x(), pos.y() + verticalScrollBar()->value());
    const CardTileLook look = lookFor(m_set->cards[cell]);
    const QRectF rect = cellRect(cell);
    // The small targets lie on the tile, so they are tested before the tile's own tap; the first
    // hit wins and a release sends one signal at most.
    if (menuButtonRect(rect, look).contains(content)) {
        emit cardMenuRequested(id, event->globalPosition().toPoint());
        return;
    }
    if (verdictRect(cell).contains(content)) {
        emit verdictTapped(id);
        return;
    }
    if (look.selectionMode && checkboxRect(rect, look).contains(content)) {
        // The checkbox sends the same signal as a long press.
        emit cardLongPressed(id);
        return;
    }
    emit cardTapped(id);
}

bool CardGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int cell = cellAt(help->pos());
        if (!cardIdAt(cell).isEmpty()) {
            const QPointF content(help->pos().x(), help->pos().y() + verticalScrollBar()->value());
            const FlashCard& card = m_set->cards[cell];
            if (menuButtonRect(cellRect(cell), lookFor(card)).contains(content)) {
                QToolTip::showText(help->globalPos(), QStringLiteral("Card actions"), this);
                return true;
            }
            if (verdictMarkRect(cellRect(cell), card, lookFor(card)).contains(content)) {
                // A mark without a notice falls through to hideText, as does any spot without a
                // tip.
                if (const auto notice = verdictNotice(card.aiVerdict, card.aiVerdictNote)) {
                    QToolTip::showText(help->globalPos(), notice->title, this);
                    return true;
                }
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace tavora::sets
