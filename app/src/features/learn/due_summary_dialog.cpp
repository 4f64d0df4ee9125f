/*
 * Shows the sets of a due summary as painted rows in a dialog card and ends the dialog with the id
 * of the chosen set. The model holds its own copy of the entries, the delegate paints each row
 * from the model's roles, and the list turns a click or a key press into `chosen`, which the
 * dialog hands to `done`. With a total of zero no list is built, and a message under the title
 * stands in for it.
 */
#include "due_summary_dialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "src/shared/widgets/theme.h"

namespace tavora::learn {

namespace {

constexpr int kDueAvatarRadius = 16;
// Eight rows of 48 make 384 pixels; with more sets the list scrolls inside that height.
constexpr int kDueRowsMaxHeight = 8 * DueSummaryDelegate::kRowHeight;

} // namespace

DueSummaryModel::DueSummaryModel(QList<DueSummaryEntry> entries, QObject* parent)
    : QAbstractListModel(parent), m_entries(std::move(entries))
{
}

int DueSummaryModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DueSummaryModel::data(const QModelIndex& index, int role) const
{
    // An index outside the entries gives an empty QVariant, so `at` below is reached only with a
    // row that exists.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const DueSummaryEntry& entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.set->name;
    case Qt::AccessibleTextRole:
        // The count is painted apart from the name, so it is added here for screen readers:
        // "Twelve, 12".
        return entry.set->name + QStringLiteral(", ") + QString::number(entry.count);
    case SetIdRole:
        return entry.set->id;
    case CountRole:
        return entry.count;
    case EmojiRole:
        return entry.set->emoji;
    case ColourRole:
        return QColor::fromRgba(entry.set->color);
    default:
        return {};
    }
}

QSize DueSummaryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The same size for every row, which the list's setUniformItemSizes depends on.
    return {DueSummaryDialog::kColumnWidth, kRowHeight};
}

void DueSummaryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // The view paints its rows with one painter, so the pen, brush and font set here must be
    // undone before the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const Theme& theme = Theme::of(option.widget);
    // The row's focus flag alone does not tint it: the widget must hold the keyboard too, and it
    // may be null.
    const bool focused =
        option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
    if (option.state.testFlag(QStyle::State_MouseOver) || focused) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(row), 10, 10);
        painter->fillPath(hover, withAlpha(theme.palette.text, 0.06));
    }
    const int diameter = 2 * kDueAvatarRadius;
    // A circle 32 across in a row of 48 leaves (48 - 32) / 2 = 8 pixels above it, the same as on
    // its left.
    const QRect avatar(row.left() + 8, row.top() + (row.height() - diameter) / 2, diameter,
                       diameter);
    painter->setPen(Qt::NoPen);
    painter->setBrush(withAlpha(index.data(DueSummaryModel::ColourRole).value<QColor>(), 0.18));
    painter->drawEllipse(avatar);
    QFont emojiFont = option.font;
    emojiFont.setPixelSize(16);
    painter->setFont(emojiFont);
    painter->setPen(theme.palette.text);
    painter->drawText(avatar, Qt::AlignCenter, index.data(DueSummaryModel::EmojiRole).toString());

    const QFont countFont = theme.font(TextRole::Body, QFont::Bold);
    const QString count = QString::number(index.data(DueSummaryModel::CountRole).toInt());
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    // QRect::right() is one pixel short of the real edge, hence the + 1. In a row from 0 to 380
    // with a count 20 wide, the count starts at 380 - 12 - 20 = 348.
    const QRect countRect(row.right() + 1 - 12 - countWidth, row.top(), countWidth, row.height());
    painter->setFont(countFont);
    painter->drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);

    const QFont nameFont = theme.font(TextRole::Body);
    const int nameLeft = avatar.right() + 14;
    // The name gets what the circle and count leave. In that same row it starts at 39 + 14 = 53
    // and is 348 - 12 - 53 = 283 wide; longer names are elided.
    const QRect nameRect(nameLeft, row.top(), countRect.left() - 12 - nameLeft, row.height());
    painter->setFont(nameFont);
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight,
                                                        nameRect.width()));
    painter->restore();
}

DueSummaryList::DueSummaryList(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("dueSummaryRows"));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    // Without selection the current index still moves, and that is what the keys act on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setCursor(Qt::PointingHandCursor);
    // As the scroll area the rows stood in before: the card's colour behind them.
    viewport()->setBackgroundRole(QPalette::Window);
    // The view does not take ownership of its delegate; the parent frees it.
    setItemDelegate(new DueSummaryDelegate(this));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        emit chosen(index.data(DueSummaryModel::SetIdRole).toString());
    });
}

void DueSummaryList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With a current row the key is consumed here. Without one it goes to the base class, as
        // do the arrow keys that move the current row.
        if (currentIndex().isValid()) {
            emit chosen(currentIndex().data(DueSummaryModel::SetIdRole).toString());
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

DueSummaryDialog::DueSummaryDialog(QWidget* anchor, const DueSummary& summary)
    : DialogCard(anchor, summary.title(),
                 summary.total > 0 ? QString() : QStringLiteral("You're all caught up 🎉"))
{
    setObjectName(QStringLiteral("dueSummaryDialog"));
    // When nothing is due `m_list` stays null, so callers of rowList() must check it.
    if (summary.total > 0) {
        m_list = new DueSummaryList(card());
        // setModel takes no ownership either, so the model is made a child of the list.
        m_list->setModel(new DueSummaryModel(summary.entries, m_list));
        m_list->setFixedWidth(kColumnWidth);
        // Two sets give 96 pixels; nine would need 432 and are held at 384.
        m_list->setFixedHeight(std::min(kDueRowsMaxHeight, int(summary.entries.size()) *
                                                               DueSummaryDelegate::kRowHeight));
        connect(m_list, &DueSummaryList::chosen, this, [this](const QString& id) { done(id); });
        body()->addWidget(m_list);
    }
    // An invalid QVariant as the result tells "Close" apart from a chosen id.
    addButton(QStringLiteral("Close"), QVariant(), true)->setFocus();
}

void DueSummaryDialog::layoutContent()
{
    // Wide enough for the 380-wide column and the card's margins.
    const QMargins margins = card()->layout()->contentsMargins();
    // At least 24 pixels stay free on each side: an overlay 400 wide gives a card of at most 352.
    const int w = std::min(kColumnWidth + margins.left() + margins.right(), width() - 48);
    const int h = std::min(card()->sizeHint().height(), height() - 48);
    card()->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace tavora::learn
