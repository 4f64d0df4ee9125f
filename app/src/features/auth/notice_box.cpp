/*
 * Shows an icon and a wrapped message in a tinted, rounded box. Visibility doubles as the state:
 * setMessage shows or hides the widget, and message() reads that back.
 */
#include "notice_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "auth_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::auth {

namespace {

QColor accentOf(NoticeBox::Kind kind)
{
    return authlook::noticeAccent(kind == NoticeBox::Kind::Error);
}

} // namespace

NoticeBox::NoticeBox(Kind kind, int iconSize, int textSize, int spaceBelow, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_spaceBelow(spaceBelow), m_text(new QLabel(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    // The space below is part of the widget, so it disappears when the box is hidden. With 14, the
    // bottom margin is 26 and paintEvent ends the box 14.5 pixels above the widget's edge.
    layout->setContentsMargins(12, 12, 12, 12 + spaceBelow);
    layout->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        makeIcon(kind == Kind::Error ? u"error" : u"check_circle", accentOf(kind), iconSize)
            .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    m_text->setWordWrap(true);
    authlook::styleNoticeText(m_text, textSize);
    // Messages are shown literally, so markup in one is not interpreted.
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(icon);
    layout->addWidget(m_text, 1);
    hide();
}

void NoticeBox::setMessage(const std::optional<QString>& message)
{
    m_text->setText(message.value_or(QString()));
    setVisible(message.has_value());
}

std::optional<QString> NoticeBox::message() const
{
    // Tests the explicit hidden flag, not isVisible(), so a message set before the window is shown
    // is still reported. An empty string counts as a message too.
    if (isHidden())
        return std::nullopt;
    return m_text->text();
}

void NoticeBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentOf(m_kind);
    QColor fill = authlook::noticeFill(m_kind == Kind::Error);
    fill.setAlphaF(0.2);
    QColor border = accent;
    border.setAlphaF(m_kind == Kind::Error ? 0.5 : 0.6);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5 - m_spaceBelow), 12, 12);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

} // namespace tavora::auth
