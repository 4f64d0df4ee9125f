/*
 * Shows decks as a horizontally scrolling list view and turns clicks into callbacks. The
 * constructor joins a model, which holds the entries, to a delegate, which sizes and paints the
 * tiles. A press remembers its tile, and a release on the same tile goes through tap(), where
 * deckTapAction() picks the callback. Hit tests, cursor and badge positions share tileRect(), so
 * they agree on where a tile ends. In the warm style each paint first copies the backdrop under
 * the tiles.
 */
#include "deck_carousel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <utility>

#include "deck_carousel_model.h"
#include "deck_tile_delegate.h"
#include "home_look.h"

namespace tavora::home {

DeckCarousel::DeckCarousel(const QList<DeckInfo>& items, bool showProgress,
                           const DashboardLook& look, bool narrow, std::function<void()> onCreate,
                           SetOpener openSet, QWidget* parent)
    : QListView(parent), m_model(new DeckCarouselModel(this)),
      m_delegate(new DeckTileDelegate(look, narrow, showProgress, this)),
      m_onCreate(std::move(onCreate)), m_openSet(std::move(openSet))
{
    setObjectName(QStringLiteral("deckCarousel"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    homelook::style(this, homelook::TodaySheet::deckCarousel);
    viewport()->setAutoFillBackground(false);
    // In the warm design the row shows the window's backdrop through its white section.
    m_backdropBehind = look.warm();
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Move events have to arrive with no button held, or mouseMoveEvent() could not switch the
    // cursor on hover.
    setMouseTracking(true);
    // Fixed at the tile height plus 14, so 224 for normal tiles and 194 for narrow ones.
    setFixedHeight(m_delegate->tileSize().height() + 14);
    setItemDelegate(m_delegate);
    m_model->setDecks(items);
    setModel(m_model);
    // The row moves only as a scroll area does: clicks and keys leave the scroll position.
    setAutoScroll(false);
}

void DeckCarousel::setDecks(const QList<DeckInfo>& items)
{
    m_model->setDecks(items);
}

int DeckCarousel::count() const
{
    return m_model->rowCount();
}

const DeckInfo& DeckCarousel::deck(int index) const
{
    // The index goes to the model unchecked, so callers pass a row from 0 to count() - 1.
    return m_model->deckAt(index);
}

QRect DeckCarousel::tileRect(int index) const
{
    // A cell also holds the gap that the delegate's sizeHint() adds, so the cell is cut back to
    // the tile size from its top left corner. An index without a cell gives an empty rectangle.
    const QRect cell = visualRect(m_model->index(index));
    return cell.isValid() ? QRect(cell.topLeft(), m_delegate->tileSize()) : QRect();
}

QRect DeckCarousel::badgeRect(int index) const
{
    // The delegate answers in tile coordinates; an empty badge stays empty instead of being moved.
    const QRect badge = DeckTileDelegate::badgeRect(deck(index), m_delegate->tileSize());
    return badge.isEmpty() ? badge : badge.translated(tileRect(index).topLeft());
}

void DeckCarousel::tap(int index)
{
    if (index < 0 || index >= count())
        return;
    const DeckInfo& deck = m_model->deckAt(index);
    switch (deckTapAction(deck, bool(m_onCreate))) {
    case DeckTap::create:
        m_onCreate();
        break;
    case DeckTap::openSet:
        // The opener may be an empty function, and calling that would throw.
        if (m_openSet)
            m_openSet(*deck.setId);
        break;
    case DeckTap::nothing:
        break;
    }
}

int DeckCarousel::tileAt(const QPoint& viewportPos) const
{
    // indexAt() also finds a cell by its gap, so the second test makes the space between tiles
    // count as no tile.
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid() || !tileRect(index.row()).contains(viewportPos))
        return -1;
    return index.row();
}

void DeckCarousel::mousePressEvent(QMouseEvent* event)
{
    // Any other button stores -1, which also cancels a left press still waiting for its release.
    m_pressedTile = event->button() == Qt::LeftButton ? tileAt(event->position().toPoint()) : -1;
    QListView::mousePressEvent(event);
}

void DeckCarousel::mouseReleaseEvent(QMouseEvent* event)
{
    // A card acts on a left click released inside it, as a button does.
    const int pressed = std::exchange(m_pressedTile, -1);
    // The view finishes with the event before tap() runs a callback, which may do anything,
    // including setting new decks. Pressing tile 2 and releasing over tile 3 runs none.
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pressed >= 0 &&
        tileAt(event->position().toPoint()) == pressed)
        tap(pressed);
}

void DeckCarousel::mouseMoveEvent(QMouseEvent* event)
{
    // The hand over the cards only, as over a button.
    viewport()->setCursor(tileAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor
                                                                   : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

void DeckCarousel::keyPressEvent(QKeyEvent* event)
{
    // The arrows scroll the row; there is no current card to move.
    QAbstractScrollArea::keyPressEvent(event);
}

void DeckCarousel::updateGeometries()
{
    // The base class works out its own scroll step here, so the step of 20 pixels has to be set
    // after it, on every call.
    QListView::updateGeometries();
    horizontalScrollBar()->setSingleStep(20);
}

void DeckCarousel::paintEvent(QPaintEvent* event)
{
    if (m_backdropBehind) {
        if (QWidget* backdrop = window()->findChild<QWidget*>(QStringLiteral("homeBackdropFade"))) {
            // This painter must be gone before QListView::paintEvent() opens its own on the same
            // viewport, which the enclosing block ensures. The exposed area is mapped through
            // global coordinates because the backdrop is found by name and need not be a parent of
            // the row.
            QPainter painter(viewport());
            const QRect area = event->rect();
            const QPoint from = backdrop->mapFromGlobal(viewport()->mapToGlobal(area.topLeft()));
            painter.drawPixmap(area.topLeft(), backdrop->grab(QRect(from, area.size())));
        }
    }
    QListView::paintEvent(event);
}

void DeckCarousel::scrollContentsBy(int dx, int dy)
{
    // The base class may shift pixels already on screen, backdrop included, so the whole viewport
    // is repainted afterwards.
    QListView::scrollContentsBy(dx, dy);
    // The backdrop stays while the cards move.
    if (m_backdropBehind)
        viewport()->update();
}

// QListView would turn a vertical wheel into sideways scrolling for an unwrapped row, so its
// handler is bypassed.
void DeckCarousel::wheelEvent(QWheelEvent* event)
{
    // A vertical wheel scrolls the page, not the row.
    QAbstractScrollArea::wheelEvent(event);
}

} // namespace tavora::home
