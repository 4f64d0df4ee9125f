/*
 * Shows a popup list of items and separators and reports the chosen item through its action, the
 * triggered signal and a coroutine waiting in choose(). Rows have fixed heights, so hit testing,
 * scrolling and painting take their positions from rowTop(), which includes the scroll offset. A
 * choice by mouse or keyboard goes through activate(), which hides the menu; hideEvent() then
 * resolves the waiting coroutine. Item indices leave out separators, so they differ from row
 * numbers.
 */
#include "src/shared/widgets/menu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>

#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

namespace {
constexpr int kPadding = 8;   // around the rows, inside the rounded frame
constexpr int kRowInset = 16; // text and icons from the row's edges
constexpr int kIconSize = 20;
constexpr int kMinWidth = 200;
} // namespace

PopupMenu::PopupMenu(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    // Without tracking, move events come only while a button is held, and hovering would not
    // highlight rows.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Theme::of(parent).font(TextRole::Body));
}

// QWidget's destructor comes too late for this class's hideEvent() to run, so a pending choice
// must be ended here. The exchange empties m_choice before completing it, so code resumed by the
// completion finds nothing left to complete.
PopupMenu::~PopupMenu()
{
    // A coroutine still waiting in choose() learns that nothing was chosen.
    if (m_choice)
        std::exchange(m_choice, std::nullopt)->complete(std::nullopt);
}

// Returns the index among items, not rows: for an item, a separator and an item, the two calls
// give 0 and 1.
int PopupMenu::addItem(MenuItem item)
{
    m_items.push_back(std::move(item));
    const int index = static_cast<int>(m_items.size()) - 1;
    m_rows.push_back({false, index});
    updateGeometry();
    return index;
}

int PopupMenu::addItem(const QString& iconName, const QString& text, std::function<void()> action,
                       bool destructive)
{
    return addItem(MenuItem{.text = text,
                            .iconName = iconName,
                            .destructive = destructive,
                            .action = std::move(action)});
}

void PopupMenu::addSeparator()
{
    // itemAt() hands back this -1 for a separator, the same as for no row, so pointing at one
    // selects nothing.
    m_rows.push_back({true, -1});
    updateGeometry();
}

// Top of a row in widget coordinates, negative once scrolled far enough. For item, item,
// separator, item without scrolling the tops are 8, 56, 104 and 113. Passing m_rows.size() gives
// the bottom of the last row, which contentHeight() uses.
int PopupMenu::rowTop(size_t row) const
{
    int y = kPadding - m_scroll;
    for (size_t i = 0; i < row; ++i)
        y += m_rows[i].separator ? kSeparatorHeight : kRowHeight;
    return y;
}

QRect PopupMenu::itemRect(int index) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].item == index)
            return {0, rowTop(i), width(), kRowHeight};
    }
    return {};
}

// Looks at y alone; the padding above and below the rows gives -1.
int PopupMenu::itemAt(QPoint pos) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int top = rowTop(i);
        const int h = m_rows[i].separator ? kSeparatorHeight : kRowHeight;
        if (pos.y() >= top && pos.y() < top + h)
            return m_rows[i].item;
    }
    return -1;
}

QSize PopupMenu::sizeHint() const
{
    const QFontMetrics fm(font());
    int widest = 0;
    for (const auto& item : m_items) {
        int w = fm.horizontalAdvance(item.text);
        if (!item.iconName.isEmpty())
            w += kIconSize + kRowInset;
        if (!item.shortcutHint.isEmpty())
            w += fm.horizontalAdvance(item.shortcutHint) + 2 * kRowInset;
        widest = std::max(widest, w);
    }
    // A text 100 px wide with an icon needs 100 + 36, plus 32 for the insets, which is 168 and so
    // is raised to 200.
    return {std::max(kMinWidth, widest + 2 * kRowInset), contentHeight()};
}

int PopupMenu::contentHeight() const
{
    // rowTop() has m_scroll subtracted, so adding it back makes the height independent of
    // scrolling. One item gives 8 + 48 + 8 = 64.
    return rowTop(m_rows.size()) + m_scroll + kPadding;
}

void PopupMenu::scrollTo(int offset)
{
    // The inner max keeps the upper bound from going below 0 when everything fits, since
    // std::clamp requires ordered bounds. With 2896 px of content in a height of 1000 the offset
    // stops at 1896.
    const int limited = std::clamp(offset, 0, std::max(0, contentHeight() - height()));
    if (limited == m_scroll)
        return;
    m_scroll = limited;
    update();
}

// Scrolls just far enough to bring the row inside the padding. The + 1 is there because
// QRect::bottom() is the last pixel inside the row: at height 200, a row from 184 to 231 scrolls
// by 231 - 200 + 8 + 1 = 40 and ends at 191, leaving 8 px below it.
void PopupMenu::revealItem(int index)
{
    const QRect row = itemRect(index);
    if (row.isNull())
        return;
    if (row.top() < kPadding)
        scrollTo(m_scroll + row.top() - kPadding);
    else if (row.bottom() > height() - kPadding)
        scrollTo(m_scroll + row.bottom() - height() + kPadding + 1);
}

void PopupMenu::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units and moves one row; turning towards the user is negative, so -120
    // raises the offset by 48.
    scrollTo(m_scroll - event->angleDelta().y() / 120 * kRowHeight);
    // The row under the pointer changed.
    const int index = itemAt(event->position().toPoint());
    m_highlighted = index >= 0 && m_items[static_cast<size_t>(index)].enabled ? index : -1;
    update();
    event->accept();
}

void PopupMenu::popup(const QPoint& globalPos)
{
    m_scroll = 0;
    resize(sizeHint());
    QPoint pos = globalPos;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // Taller than the screen: it scrolls.
        if (height() > area.height())
            resize(width(), area.height());
        // The inner max covers a menu wider than the area, where the upper bound would fall below
        // the lower one. With right() at 1919 and a width of 200, an x of 1900 becomes 1719.
        pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() - width())));
        pos.setY(std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(pos);
    m_highlighted = -1;
    // hideEvent() leaves m_chosen as it is, so without this a reopened menu closed by Escape would
    // report the previous choice.
    m_chosen.reset();
    m_pressSeen = false;
    show();
    setFocus(Qt::PopupFocusReason);
}

QCoro::Task<std::optional<int>> PopupMenu::choose(const QPoint& globalPos)
{
    Completer<std::optional<int>> choice;
    // Stored before the menu shows, so that a later hide finds it. The coroutine waits on its own
    // copy, because hideEvent() and the destructor empty the member, and it touches no member
    // after resuming.
    m_choice = choice;
    popup(globalPos);
    co_return co_await choice.wait();
}

void PopupMenu::activate(int index)
{
    // The index is -1 over padding and separators or with no highlight; a disabled item also
    // leaves the menu open.
    if (index < 0 || !m_items[static_cast<size_t>(index)].enabled)
        return;
    // Must be set before hide(), which runs hideEvent() at once and passes m_chosen to the waiting
    // coroutine.
    m_chosen = index;
    // Close before running: the action may open a dialog or delete the menu's owner.
    auto action = m_items[static_cast<size_t>(index)].action;
    hide();
    emit triggered(index);
    if (action)
        action();
}

void PopupMenu::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
    if (m_choice) {
        // Emptied first, so another hide event has nothing to complete. m_chosen is still empty
        // when the menu closes without a choice.
        auto choice = *std::exchange(m_choice, std::nullopt);
        choice.complete(m_chosen);
    }
}

void PopupMenu::moveHighlight(int step)
{
    const int n = static_cast<int>(m_items.size());
    if (n == 0)
        return;
    int i = m_highlighted;
    for (int tries = 0; tries < n; ++tries) {
        // Starts at the first or last item when none is highlighted, else steps with wrap-around;
        // adding n keeps the left side of % from going negative. With three items and item 1
        // disabled, Down goes 0, 2, 0. If no item is enabled, the loop ends after n tries and the
        // highlight stays.
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (m_items[static_cast<size_t>(i)].enabled) {
            m_highlighted = i;
            revealItem(i);
            update();
            return;
        }
    }
}

void PopupMenu::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    const int next = index >= 0 && m_items[static_cast<size_t>(index)].enabled ? index : -1;
    if (next != m_highlighted) {
        m_highlighted = next;
        update();
    }
}

void PopupMenu::leaveEvent(QEvent*)
{
    m_highlighted = -1;
    update();
}

void PopupMenu::mousePressEvent(QMouseEvent* event)
{
    m_pressSeen = true;
    QWidget::mousePressEvent(event);
}

void PopupMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // An open popup also receives mouse events from outside its frame, so a click away arrives
    // here.
    if (!rect().contains(event->position().toPoint())) {
        if (m_pressSeen)
            hide();
        return;
    }
    activate(itemAt(event->position().toPoint()));
}

void PopupMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        moveHighlight(1);
        break;
    case Qt::Key_Up:
        moveHighlight(-1);
        break;
    case Qt::Key_Home:
        // With the highlight cleared, moveHighlight() begins at the first item and skips disabled
        // ones.
        m_highlighted = -1;
        moveHighlight(1);
        break;
    case Qt::Key_End:
        m_highlighted = -1;
        moveHighlight(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(m_highlighted);
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PopupMenu::resizeEvent(QResizeEvent* event)
{
    // Rounded by a mask, not by translucency: without a compositing manager a translucent
    // popup's corners come out black.
    const int radius = Theme::of(parentWidget()).radii.medium;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

void PopupMenu::paintEvent(QPaintEvent*)
{
    const auto& theme = Theme::of(parentWidget());
    const auto& pal = theme.palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.outline, 1));
    p.setBrush(pal.surface);
    // Half a pixel inwards puts the 1 px outline on pixel centres and inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme.radii.medium,
                      theme.radii.medium);
    const QFontMetrics fm(font());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const int top = rowTop(r);
        if (m_rows[r].separator) {
            p.setPen(QPen(pal.outline, 1));
            p.drawLine(QPointF(kRowInset, top + kSeparatorHeight / 2.0),
                       QPointF(width() - kRowInset, top + kSeparatorHeight / 2.0));
            continue;
        }
        const int index = m_rows[r].item;
        const auto& item = m_items[static_cast<size_t>(index)];
        const QRect row(kPadding, top, width() - 2 * kPadding, kRowHeight);
        if (index == m_highlighted) {
            p.setPen(Qt::NoPen);
            p.setBrush(item.destructive ? withAlpha(pal.danger, 0.1) : pal.primaryContainer);
            p.drawRoundedRect(row, theme.radii.small, theme.radii.small);
        }
        QColor ink = item.destructive ? pal.danger : pal.text;
        if (!item.enabled)
            ink = withAlpha(ink, 0.4);
        // The row already starts at kPadding, so this works out to kRowInset from the menu's edge.
        int x = row.left() + kRowInset - kPadding;
        if (!item.iconName.isEmpty()) {
            p.setFont(iconFont(kIconSize));
            p.setPen(item.destructive || !item.enabled ? ink : pal.textMuted);
            p.drawText(QRect(x, top + (kRowHeight - kIconSize) / 2, kIconSize, kIconSize),
                       Qt::AlignCenter, iconText(item.iconName));
            x += kIconSize + kRowInset - 4;
        }
        p.setFont(font());
        p.setPen(ink);
        const QRect textRect(x, top, row.right() - x - kRowInset + kPadding, kRowHeight);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(item.text, Qt::ElideRight, textRect.width()));
        if (!item.shortcutHint.isEmpty()) {
            p.setPen(pal.textMuted);
            p.drawText(textRect, Qt::AlignVCenter | Qt::AlignRight, item.shortcutHint);
        }
    }
}

} // namespace tavora
