/*
 * Paints flash cards as a two-column grid of cells with no widget per card. The model copies each
 * question and works out its status colour once, when it is built. On a paint the grid turns the
 * exposed area into a range of rows, puts each row's rectangle in a style option, and the delegate
 * draws there with data read through the index. Cells share one height, so positions and total
 * height follow from the row number and card count.
 */
#include "analytics_card_grid.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "set_analytics_format.h"
#include "sets_look.h"

namespace tavora::sets {

namespace {

constexpr int kAnalyticsCellPadX = 10;
constexpr int kAnalyticsCellPadY = 8;
constexpr int kAnalyticsDotSize = 10;

QFont analyticsCellFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

} // namespace

AnalyticsCardModel::AnalyticsCardModel(const QList<FlashCard>& cards, QObject* parent)
    : QAbstractListModel(parent)
{
    m_entries.reserve(size_t(cards.size()));
    // Each question is copied before its newlines become spaces, so the caller's cards stay
    // unchanged and the cell gets a single line to cut.
    for (const FlashCard& card : cards)
        m_entries.push_back({QString(card.question).replace(u'\n', u' '),
                             SetAnalyticsFormat::statusColor(card.status)});
}

int AnalyticsCardModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AnalyticsCardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_entries.size())
        return {};
    const Entry& entry = m_entries[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return entry.question;
    if (role == StatusColourRole)
        return QColor::fromRgba(entry.colour);
    return {};
}

QSize AnalyticsCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {0, kCellHeight};
}

void AnalyticsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the one-pixel edge, which is centred on the path, within
    // the cell.
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(box, 12, 12);
    painter->fillPath(card, kAnalyticsCellFill);
    painter->setPen(QPen(kAnalyticsCellEdge, 1));
    painter->drawPath(card);

    // The question as one line cut to about two lines' width, wrapped, at most two lines.
    const QFont font = analyticsCellFont(option.font);
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(index.data().toString(), Qt::ElideRight, 2 * 150);
    // Inside the one-pixel edge.
    const QRect inner = option.rect.adjusted(kAnalyticsCellPadX + 1, kAnalyticsCellPadY + 1,
                                             -kAnalyticsCellPadX - 1, -kAnalyticsCellPadY - 1);
    // Measured in a rectangle far taller than needed, so the height is that of the whole wrapped
    // text. A narrow cell may wrap to three lines; the cap then holds it to two, 34 pixels at a
    // line spacing of 15.
    const QRect needed = metrics.boundingRect(QRect(inner.topLeft(), QSize(inner.width(), 10000)),
                                              Qt::AlignLeft | Qt::TextWordWrap, text);
    const QRect question(
        inner.topLeft(),
        QSize(inner.width(), std::min(needed.height(), 2 * metrics.lineSpacing() + 4)));
    painter->setFont(font);
    painter->setPen(QColor(kSetInk));
    painter->setClipRect(question);
    painter->drawText(question, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    painter->setClipping(false);

    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(AnalyticsCardModel::StatusColourRole).value<QColor>());
    painter->drawEllipse(QRect(inner.left(), inner.bottom() + 1 - kAnalyticsDotSize,
                               kAnalyticsDotSize, kAnalyticsDotSize));
    painter->restore();
}

AnalyticsCardGrid::AnalyticsCardGrid(const QList<FlashCard>& cards, QWidget* parent)
    : QWidget(parent), m_model(new AnalyticsCardModel(cards, this)),
      m_delegate(new AnalyticsCellDelegate(this))
{
    setObjectName(QStringLiteral("analyticsCardGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRect AnalyticsCardGrid::cellRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    // An odd pixel goes into the gap: at width 401 the cells are 196 wide and the right one starts
    // at 205. Row 5 lies there at y 2 * 98 = 196.
    const int cellWidth = (width() - kGap) / 2;
    const int column = row % 2;
    const int x = column == 0 ? 0 : width() - cellWidth;
    return {x, (row / 2) * (AnalyticsCellDelegate::kCellHeight + kGap), cellWidth,
            AnalyticsCellDelegate::kCellHeight};
}

int AnalyticsCardGrid::heightForWidth(int) const
{
    // Adding one before halving gives a lone last card its own row, and no gap follows the last
    // row: 5 cards make 3 rows, 3 * 98 - 8 = 286.
    const int rows = (m_model->rowCount() + 1) / 2;
    return rows > 0 ? rows * (AnalyticsCellDelegate::kCellHeight + kGap) - kGap : 0;
}

QSize AnalyticsCardGrid::sizeHint() const
{
    return {2 * 150 + kGap, heightForWidth(0)};
}

QSize AnalyticsCardGrid::minimumSizeHint() const
{
    return {0, heightForWidth(0)};
}

void AnalyticsCardGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const int pitch = AnalyticsCellDelegate::kCellHeight + kGap;
    // Each band of 98 pixels holds a pair of cells and the gap below. An area from y 100 to 199
    // touches bands 1 and 2, so rows 2 to 5.
    const int first = std::max(0, area.top() / pitch) * 2;
    const int last = std::min(m_model->rowCount() - 1, (area.bottom() / pitch) * 2 + 1);
    QStyleOptionViewItem option;
    option.initFrom(this);
    m_lastPainted = 0;
    for (int row = first; row <= last; ++row) {
        option.rect = cellRect(row);
        // Skips cells whose column, or whose part of the band above the gap, is not exposed.
        if (!option.rect.intersects(area))
            continue;
        m_delegate->paint(&painter, option, m_model->index(row));
        ++m_lastPainted;
    }
}

} // namespace tavora::sets
