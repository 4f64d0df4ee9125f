/*
 * Paints a pill-shaped button and pins it to a corner of its parent without any layout. The
 * constructor installs the button as an event filter on the parent, and the filter calls place()
 * again when the parent resizes, gains a child or requests a layout. sizeHint() and paintEvent()
 * use the same horizontal offsets, so a change to one needs the same change in the other. A free
 * function builds the request that opens the chat for a given scope.
 */
#include "mirel_chat_fab.h"

#include <QEvent>
#include <QPainter>

#include "library_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::library {

namespace {

constexpr int kMirelFabGlyph = 20;

} // namespace

MirelChatFab::MirelChatFab(bool darkBackdrop, QWidget* parent)
    : QAbstractButton(parent), m_dark(darkBackdrop)
{
    setObjectName(QStringLiteral("mirelChatFab"));
    setText(QStringLiteral("Mirel"));
    setToolTip(QStringLiteral("Ask Mirel"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    QFont font = this->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    resize(sizeHint());
    if (parent)
        parent->installEventFilter(this);
    place();
}

QSize MirelChatFab::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // Left padding, glyph, gap, text and right padding: a text 45 pixels wide gives 20 + 20 + 8 +
    // 45 + 22 = 115.
    return {20 + kMirelFabGlyph + 8 + textWidth + 22, kHeight};
}

void MirelChatFab::place()
{
    QWidget* page = parentWidget();
    if (!page)
        return;
    const QSize size = sizeHint();
    // On a 400 by 600 page a 115 by 48 pill lands at x = 400 - 115 - 16 = 269 and y = 600 - 48 -
    // 16 = 536.
    setGeometry(page->width() - size.width() - kMargin, page->height() - size.height() - kMargin,
                size.width(), size.height());
    raise();
}

bool MirelChatFab::eventFilter(QObject* watched, QEvent* event)
{
    // The page makes its content anew at times: stay on top of it.
    if (watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
         event->type() == QEvent::LayoutRequest))
        place();
    // The event is passed on, so the page still handles it itself.
    return QAbstractButton::eventFilter(watched, event);
}

void MirelChatFab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = QColor::fromRgba(m_dark ? kMirelFabDark : kMirelFab);
    if (underMouse())
        fill = fill.lighter(110);
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const int glyphTop = (height() - kMirelFabGlyph) / 2;
    makeIcon(u"chat", Qt::white, kMirelFabGlyph)
        .paint(&painter, QRect(20, glyphTop, kMirelFabGlyph, kMirelFabGlyph));
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(QRect(20 + kMirelFabGlyph + 8, 0, width(), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

ScreenRequest mirelChatRequest(const QString& scope)
{
    return screenRequest(QString::fromLatin1(screens::kAssistant), QStringLiteral("Ask Mirel"),
                         {{QStringLiteral("scope"), scope}});
}

} // namespace tavora::library
