/*
 * Shows pairs of similar cards in one self-painted widget and turns a click or key press on a
 * delete button into a signal with the card's id. Resetting the model triggers relayout, which
 * measures each pair through the delegate and stores the tops in m_tops. Painting, hit testing and
 * pairRect all read those tops, so they must be renewed whenever the pairs or the width change.
 * The delegate's sizeHint, deleteRect and paint share the same height helpers and have to agree on
 * the geometry. The list itself deletes nothing; it waits for the next model reset.
 */
#include "duplicate_pair_list.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "sets_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::sets {

namespace {

constexpr int kPairSpacing = 6;
constexpr int kTilePadLeft = 10;
constexpr int kTilePadRight = 4;
constexpr int kTilePadY = 8;
constexpr int kDeleteSide = 40;
constexpr int kPillPadX = 8;
constexpr int kPillPadY = 2;

QFont duplicateFont(const QFont& base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    if (bold)
        font.setWeight(QFont::DemiBold);
    return font;
}

int duplicateTextSpacing(const QWidget* widget)
{
    return widget ? widget->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing) : 6;
}

// What is left for text beside the button: a 500 pixel tile with a style spacing of 6 gives 500 -
// 10 - 4 - 40 - 6 = 440.
int duplicateTextWidth(int tileWidth, const QWidget* widget)
{
    return tileWidth - kTilePadLeft - kTilePadRight - kDeleteSide -
           (widget ? widget->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) : 6);
}

// The width is kept at 1 or more for tiles narrower than their paddings. The large height only
// leaves room for the wrapped lines to be measured.
int wrappedHeight(const QFont& font, const QString& text, int width)
{
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text)
        .height();
}

QFont pillFont(const QFont& base)
{
    QFont font = duplicateFont(base, 11, false);
    font.setWeight(QFont::Bold);
    return font;
}

// The last 2 pixels are for the frame, one above and one below the padded text.
int pillHeight(const QFont& base)
{
    return QFontMetrics(pillFont(base)).height() + 2 * kPillPadY + 2;
}

int tileHeight(const QStyleOptionViewItem& option, const FlashCard& card)
{
    const int width = duplicateTextWidth(option.rect.width(), option.widget);
    const int texts = wrappedHeight(duplicateFont(option.font, 13, true), card.question, width) +
                      duplicateTextSpacing(option.widget) +
                      wrappedHeight(duplicateFont(option.font, 12, false), card.answer, width);
    // Short texts still leave room for the button, so a tile is at least 40 + 2 * 8 = 56 pixels
    // high.
    return std::max(texts, kDeleteSide) + 2 * kTilePadY;
}

} // namespace

DuplicatePairModel::DuplicatePairModel(QObject* parent) : QAbstractListModel(parent)
{
}

void DuplicatePairModel::reset(const DuplicateReview& review)
{
    beginResetModel();
    m_entries.clear();
    // Entries hold the cards by value, so later changes in the review show up only after another
    // reset.
    for (const DuplicatePair& pair : review.shownPairs())
        m_entries.push_back({pair, review.card(pair.indexA), review.card(pair.indexB)});
    endResetModel();
}

int DuplicatePairModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DuplicatePairModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_entries.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return DuplicateReview::label(m_entries[size_t(index.row())].pair);
    return {};
}

QSize DuplicatePairDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    // The cast needs an index that comes straight from a DuplicatePairModel; a proxy model in
    // between would break it.
    const auto& entry = static_cast<const DuplicatePairModel*>(index.model())->entryAt(index.row());
    // The two spacings lie below the pill and between the tiles. A pill of 20 and two tiles of 56
    // make 20 + 12 + 112 = 144.
    return {option.rect.width(), pillHeight(option.font) + 2 * kPairSpacing +
                                     tileHeight(option, entry.first) +
                                     tileHeight(option, entry.second)};
}

QRect DuplicatePairDelegate::deleteRect(const QStyleOptionViewItem& option,
                                        const QModelIndex& index, int which) const
{
    const auto& entry = static_cast<const DuplicatePairModel*>(index.model())->entryAt(index.row());
    // With a pill of 20 and tiles of 56, the first tile starts at 26 and the second at 26 + 56 + 6
    // = 88. Centring the 40 pixel button adds 8 to each.
    int top = option.rect.top() + pillHeight(option.font) + kPairSpacing;
    int height = tileHeight(option, entry.first);
    if (which == 1) {
        top += height + kPairSpacing;
        height = tileHeight(option, entry.second);
    }
    // QRect::right() is one less than left plus width, hence the + 1. A row 500 wide starting at 0
    // puts the button at x = 456.
    return {option.rect.right() + 1 - kTilePadRight - kDeleteSide, top + (height - kDeleteSide) / 2,
            kDeleteSide, kDeleteSide};
}

void DuplicatePairDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const auto& entry = static_cast<const DuplicatePairModel*>(index.model())->entryAt(index.row());
    // The list paints its pairs with one painter, so fonts, pens and hints set here must not leak
    // into the next pair.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;

    // The label's pill.
    const bool near = DuplicateReview::isNearDuplicate(entry.pair);
    const DuplicateLabelLook look = duplicateLabelLook(near);
    const QFont labelFont = pillFont(option.font);
    const QString label = index.data().toString();
    // A framed label's indent, half an "x", before the text.
    const QFontMetrics labelMetrics(labelFont);
    const int indent = labelMetrics.horizontalAdvance(u'x') / 2;
    const QRect pill(row.left(), row.top(),
                     labelMetrics.horizontalAdvance(label) + 2 * kPillPadX + 2 + indent,
                     pillHeight(option.font));
    QPainterPath pillPath;
    // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside the
    // pill.
    pillPath.addRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->fillPath(pillPath, look.fill);
    painter->setPen(QPen(look.edge, 1));
    painter->drawPath(pillPath);
    painter->setFont(labelFont);
    painter->setPen(look.ink);
    painter->drawText(pill.adjusted(1 + kPillPadX + indent, 0, -1 - kPillPadX, 0),
                      Qt::AlignLeft | Qt::AlignVCenter, label);

    const Theme& theme = Theme::of(option.widget);
    const QFont questionFont = duplicateFont(option.font, 13, true);
    const QFont answerFont = duplicateFont(option.font, 12, false);
    const int textWidth = duplicateTextWidth(row.width(), option.widget);
    int top = pill.bottom() + 1 + kPairSpacing;
    for (int which = 0; which < 2; ++which) {
        const FlashCard& card = which == 0 ? entry.first : entry.second;
        const QRect tile(row.left(), top, row.width(), tileHeight(option, card));
        QPainterPath tilePath;
        tilePath.addRoundedRect(QRectF(tile), 10, 10);
        painter->fillPath(tilePath, QColor(kDuplicateTileFill));

        // The same fonts and width as in tileHeight; a change in only one of the two places would
        // clip or shift the text.
        const int questionHeight = wrappedHeight(questionFont, card.question, textWidth);
        const int answerHeight = wrappedHeight(answerFont, card.answer, textWidth);
        const int texts = questionHeight + duplicateTextSpacing(option.widget) + answerHeight;
        const int inner = tile.height() - 2 * kTilePadY;
        // The offset is above zero only when the button, not the text, decides the tile's height;
        // then the text block is centred.
        const QRect question(tile.left() + kTilePadLeft,
                             tile.top() + kTilePadY + (inner - texts) / 2, textWidth,
                             questionHeight);
        painter->setFont(questionFont);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(question, Qt::AlignLeft | Qt::TextWordWrap, card.question);
        painter->setFont(answerFont);
        painter->setPen(QColor(kDuplicateAnswerInk));
        painter->drawText(QRect(question.left(),
                                question.bottom() + 1 + duplicateTextSpacing(option.widget),
                                textWidth, answerHeight),
                          Qt::AlignLeft | Qt::TextWordWrap, card.answer);

        // The delete button: a tinted circle under the mouse, pressed or with the keyboard.
        const QRect button = deleteRect(option, index, which);
        const QColor ink = theme.palette.text;
        // Moves on to the next tile already; the rest of this pass uses only the button's
        // rectangle.
        top = tile.bottom() + 1 + kPairSpacing;
        // checkState carries the button to tint as which + 1, so Unchecked, which is 0, matches
        // neither card.
        const bool marked = option.checkState == Qt::CheckState(which + 1);
        const double highlight = !marked                                       ? 0.0
                                 : option.state.testFlag(QStyle::State_Sunken) ? 0.16
                                                                               : 0.08;
        if (highlight > 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withAlpha(ink, highlight));
            painter->drawEllipse(QRectF(button).adjusted(1, 1, -1, -1));
        }
        painter->setFont(iconFont(24));
        painter->setPen(ink);
        painter->drawText(button, Qt::AlignCenter, iconText(u"delete"));
    }
    painter->restore();
}

DuplicatePairList::DuplicatePairList(QWidget* parent)
    : QWidget(parent), m_model(new DuplicatePairModel(this)),
      m_delegate(new DuplicatePairDelegate(this))
{
    setObjectName(QStringLiteral("duplicatePairs"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Texts wrap, so the height depends on the width; the flag makes layouts ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Without tracking, moves arrive only while a mouse button is held, and hovering would tint
    // nothing.
    setMouseTracking(true);
    // Focus comes by Tab, not by clicking.
    setFocusPolicy(Qt::TabFocus);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DuplicatePairList::relayout);
}

// Returns each pair's top and then the total height. A gap is 2 * 10 + 3 = 23, so two pairs of 144
// give 0, 167 and 311. With no pairs the result is a single 0, never an empty vector.
std::vector<int> DuplicatePairList::place(int width) const
{
    std::vector<int> tops;
    tops.reserve(size_t(m_model->rowCount()) + 1);
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    option.rect = QRect(0, 0, width, 0);
    int y = 0;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (row > 0)
            y += 2 * DuplicatePairDelegate::kSpacing + DuplicatePairDelegate::kDividerHeight;
        tops.push_back(y);
        y += m_delegate->sizeHint(option, m_model->index(row)).height();
    }
    tops.push_back(y);
    return tops;
}

void DuplicatePairList::relayout()
{
    // The tops come first because updateGeometry makes the layout ask for sizes again, and
    // sizeHint reads them.
    m_tops = place(width());
    const int count = m_model->rowCount();
    // The keyboard keeps its place after a deletion: on row 4 of five rows it moves to row 3 when
    // four remain. In an empty list it rests on row 0, which request turns down.
    m_current = {std::clamp(m_current.row, 0, std::max(0, count - 1)), m_current.which};
    // Row numbers may now mean other pairs, so the old hover and press are dropped. A mouse
    // release that follows then requests nothing.
    m_hover = {};
    m_pressed = {};
    updateGeometry();
    update();
}

void DuplicatePairList::resizeEvent(QResizeEvent*)
{
    // A new width wraps the texts differently, which moves the pairs.
    m_tops = place(width());
}

int DuplicatePairList::heightForWidth(int width) const
{
    // Measured afresh rather than read from m_tops, since a layout may ask about a width the
    // widget does not have.
    return place(width).back();
}

QSize DuplicatePairList::sizeHint() const
{
    return {500, m_tops.empty() ? 0 : m_tops.back()};
}

QRect DuplicatePairList::pairRect(int row) const
{
    // A row outside the model, or one without a stored top, gives a null rectangle.
    if (row < 0 || row >= m_model->rowCount() || size_t(row) + 1 >= m_tops.size())
        return {};
    const int next = m_tops[size_t(row) + 1];
    // The stored tops include the gap below a pair, except for the last. With tops 0, 167 and 311,
    // row 0 is 167 - 23 = 144 high and row 1 is 311 - 167 = 144.
    const int gap = row + 1 < m_model->rowCount() ? 2 * DuplicatePairDelegate::kSpacing +
                                                        DuplicatePairDelegate::kDividerHeight
                                                  : 0;
    return {0, m_tops[size_t(row)], width(), next - gap - m_tops[size_t(row)]};
}

QStyleOptionViewItem DuplicatePairList::optionFor(int row) const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    option.rect = pairRect(row);
    // The delegate reads Sunken as a pressed delete button, so the flag starts cleared and is set
    // only below.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_Sunken);
    // Which button to tint: checkState 1 for the first card's, 2 for the second's.
    option.checkState = Qt::Unchecked;
    // At most one button per pair is tinted: the pressed one goes before the hovered one, and that
    // before the keyboard's. The fallback has row -1 and matches no pair.
    const Button shown = m_pressed.row == row                 ? m_pressed
                         : m_hover.row == row                 ? m_hover
                         : hasFocus() && m_current.row == row ? m_current
                                                              : Button{};
    if (shown.row == row) {
        option.checkState = Qt::CheckState(shown.which + 1);
        // The darker tint needs the mouse to be still on the pressed button; dragged off it, the
        // button falls back to the lighter one.
        if (m_pressed == shown && m_hover == shown)
            option.state |= QStyle::State_Sunken;
    }
    return option;
}

QRect DuplicatePairList::deleteRect(int row, int which) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    return m_delegate->deleteRect(optionFor(row), m_model->index(row), which);
}

DuplicatePairList::Button DuplicatePairList::buttonAt(const QPoint& pos) const
{
    if (m_tops.size() < 2)
        return {};
    // Finds the last pair whose top is at or above the point, leaving out the total at the end.
    // With tops 0, 167 and 311, y = 200 gives row 1. A point above the list gives row -1, for
    // which deleteRect is null and contains nothing.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, pos.y());
    const int row = int(after - m_tops.begin()) - 1;
    for (int which = 0; which < 2; ++which)
        if (deleteRect(row, which).contains(pos))
            return {row, which};
    return {};
}

void DuplicatePairList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    m_lastPainted = 0;
    if (m_tops.size() < 2)
        return;
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, area.top());
    // Starts at the pair that reaches into the exposed area, found by the same search as in
    // buttonAt. Tops only grow, so the loop can end at the first pair below the area.
    for (int row = std::max(0, int(after - m_tops.begin()) - 1); row < m_model->rowCount(); ++row) {
        const QRect rect = pairRect(row);
        if (rect.top() > area.bottom())
            break;
        if (row > 0) {
            painter.setPen(QColor(kDuplicateDivider));
            // The middle line of the divider's three: with a pair at 167, the gap covers 144 to
            // 166 and the line is drawn at 155.
            const int y = rect.top() - DuplicatePairDelegate::kSpacing -
                          DuplicatePairDelegate::kDividerHeight + 1;
            painter.drawLine(0, y, width() - 1, y);
        }
        m_delegate->paint(&painter, optionFor(row), m_model->index(row));
        ++m_lastPainted;
    }
}

void DuplicatePairList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press beside the buttons stores row -1, so its release does nothing.
    m_pressed = buttonAt(event->position().toPoint());
    if (m_pressed.row >= 0)
        update(pairRect(m_pressed.row));
}

void DuplicatePairList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The press is cleared before the request, because a receiver may reset the model while the
    // signal is being handled.
    const Button pressed = std::exchange(m_pressed, Button{});
    if (pressed.row < 0)
        return;
    update(pairRect(pressed.row));
    // Only a release on the button that was pressed counts; dragging away cancels the click.
    if (buttonAt(event->position().toPoint()) == pressed)
        request(pressed);
}

void DuplicatePairList::mouseMoveEvent(QMouseEvent* event)
{
    const Button hover = buttonAt(event->position().toPoint());
    if (hover == m_hover)
        return;
    // Both the pair left and the pair entered need repainting. update() only schedules the paint,
    // so it will see the m_hover set below.
    for (const int row : {m_hover.row, hover.row})
        if (row >= 0)
            update(pairRect(row));
    m_hover = hover;
    if (hover.row >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void DuplicatePairList::leaveEvent(QEvent*)
{
    if (m_hover.row >= 0)
        update(pairRect(m_hover.row));
    m_hover = {};
}

void DuplicatePairList::keyPressEvent(QKeyEvent* event)
{
    // Buttons are numbered 2 * row + which from top to bottom. Down from the second card of row 1
    // goes from 3 to 4, the first card of row 2; the clamp stops at either end.
    const int buttons = 2 * m_model->rowCount();
    int at = 2 * m_current.row + m_current.which;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (buttons == 0)
            return;
        update(pairRect(m_current.row));
        at = std::clamp(at + (event->key() == Qt::Key_Up ? -1 : 1), 0, buttons - 1);
        m_current = {at / 2, at % 2};
        update(pairRect(m_current.row));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        request(m_current);
        return;
    default:
        // The base class ignores keys it has no use for, so they travel on to the parent, such as
        // Escape to a dialog.
        QWidget::keyPressEvent(event);
    }
}

// The keyboard's tint depends on hasFocus(), so gaining or losing focus needs a repaint.
void DuplicatePairList::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void DuplicatePairList::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool DuplicatePairList::event(QEvent* event)
{
    // The buttons are not widgets and have no tooltips of their own, so the tip is chosen by
    // position.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (buttonAt(help->pos()).row >= 0)
            QToolTip::showText(help->globalPos(), QStringLiteral("Delete this card"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void DuplicatePairList::request(const Button& button)
{
    // Enter in an empty list arrives with row 0, and entryAt does not check its row.
    if (button.row < 0 || button.row >= m_model->rowCount())
        return;
    const auto& entry = m_model->entryAt(button.row);
    // A copy: deleting resets the model that holds the entry.
    const QString cardId = button.which == 0 ? entry.first.id : entry.second.id;
    emit deleteRequested(cardId);
}

} // namespace tavora::sets
