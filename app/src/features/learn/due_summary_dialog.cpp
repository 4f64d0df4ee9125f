#include "due_summary_dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "src/shared/widgets/theme.h"

namespace tavora::learn {

namespace {

constexpr int kDueRowHeight = 48;
constexpr int kDueAvatarRadius = 16;
constexpr int kDueRowsMaxHeight = 8 * kDueRowHeight;

} // namespace

DueSummaryRow::DueSummaryRow(const DueSummaryEntry& entry, QWidget* parent)
    : QAbstractButton(parent), m_setId(entry.set->id), m_name(entry.set->name),
      m_emoji(entry.set->emoji), m_colour(QColor::fromRgba(entry.set->color)), m_count(entry.count)
{
    setObjectName(QStringLiteral("dueSummaryRow"));
    setText(m_name);
    setAccessibleName(m_name + QStringLiteral(", ") + QString::number(m_count));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

QSize DueSummaryRow::sizeHint() const
{
    return {DueSummaryDialog::kColumnWidth, kDueRowHeight};
}

void DueSummaryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = Theme::of(this);
    if (underMouse() || hasFocus()) {
        QPainterPath hover;
        hover.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(hover, withAlpha(theme.palette.text, 0.06));
    }
    const int diameter = 2 * kDueAvatarRadius;
    const QRect avatar(8, (height() - diameter) / 2, diameter, diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(m_colour, 0.18));
    painter.drawEllipse(avatar);
    QFont emojiFont = font();
    emojiFont.setPixelSize(16);
    painter.setFont(emojiFont);
    painter.setPen(theme.palette.text);
    painter.drawText(avatar, Qt::AlignCenter, m_emoji);

    const QFont countFont = theme.font(TextRole::Body, QFont::Bold);
    const QString count = QString::number(m_count);
    const int countWidth = QFontMetrics(countFont).horizontalAdvance(count);
    const QRect countRect(width() - 12 - countWidth, 0, countWidth, height());
    painter.setFont(countFont);
    painter.drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);

    const QFont nameFont = theme.font(TextRole::Body);
    const int nameLeft = avatar.right() + 14;
    const QRect nameRect(nameLeft, 0, countRect.left() - 12 - nameLeft, height());
    painter.setFont(nameFont);
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(nameFont).elidedText(m_name, Qt::ElideRight, nameRect.width()));
}

DueSummaryDialog::DueSummaryDialog(QWidget* anchor, const DueSummary& summary)
    : DialogCard(anchor, summary.title(),
                 summary.total > 0 ? QString() : QStringLiteral("You're all caught up 🎉"))
{
    setObjectName(QStringLiteral("dueSummaryDialog"));
    if (summary.total > 0) {
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("dueSummaryRows"));
        auto* rows = new QVBoxLayout(column);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const DueSummaryEntry& entry : summary.entries) {
            auto* row = new DueSummaryRow(entry, column);
            connect(row, &QAbstractButton::clicked, this, [this, id = row->setId()] { done(id); });
            rows->addWidget(row);
            m_rows.append(row);
        }
        auto* scroll = new QScrollArea(card());
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(column);
        scroll->setFixedWidth(kColumnWidth);
        scroll->setFixedHeight(std::min(kDueRowsMaxHeight, int(m_rows.size()) * kDueRowHeight));
        body()->addWidget(scroll);
    }
    addButton(QStringLiteral("Close"), QVariant(), true)->setFocus();
}

void DueSummaryDialog::layoutContent()
{
    // Wide enough for the 380-wide column and the card's margins.
    const QMargins margins = card()->layout()->contentsMargins();
    const int w = std::min(kColumnWidth + margins.left() + margins.right(), width() - 48);
    const int h = std::min(card()->sizeHint().height(), height() - 48);
    card()->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

} // namespace tavora::learn
