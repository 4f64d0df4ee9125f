/*
 * Builds the tour's card and turns clicks and header drags into signals; it neither moves itself
 * nor advances the tour. `showStep` fills in the texts and chooses the buttons, after which
 * `heightFor` measures that content and `setCardGeometry` places the card. So the owner must call
 * `showStep` before it asks for a height. Sizes inside the card are counted without the shadow
 * margins, which only the outer widget carries.
 */
#include "app_tutorial_bubble.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_tour_geometry.h"
#include "app_tutorial_service.h"
#include "onboarding_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::onboarding {

namespace {

QLabel* plainLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Step texts are shown literally, so characters that look like markup do not turn into
    // formatting.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* textButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    onboardinglook::style(button, onboardinglook::Sheet::editorTextButton);
    return button;
}

} // namespace

// The body and hint labels start without a parent because the page they belong to is created only
// in the constructor body, which then adopts them. The strip comes before the title label and the
// close button in the members' order, since both take it as parent.
AppTutorialBubble::AppTutorialBubble(QWidget* parent)
    : QWidget(parent), m_headerStrip(new QWidget(this)),
      m_header(plainLabel(m_headerStrip, QStringLiteral("appTutorialHeaderText"))),
      m_close(new QToolButton(m_headerStrip)), m_scroll(new QScrollArea(this)),
      m_body(plainLabel(nullptr, QStringLiteral("appTutorialBody"))),
      m_hint(plainLabel(nullptr, QStringLiteral("appTutorialHint"))),
      m_end(textButton(QStringLiteral("End tour"), QStringLiteral("appTutorialEnd"), this)),
      m_next(new QPushButton(this)),
      m_skip(textButton(QStringLiteral("Skip step ›"), QStringLiteral("appTutorialSkip"), this))
{
    setObjectName(QStringLiteral("appTutorialBubble"));
    // 320 for the card plus 14 on either side makes 348.
    setFixedWidth(int(kAppTourBubbleWidth) + kShadowRoom.left() + kShadowRoom.right());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kShadowRoom);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("appTutorialCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    onboardinglook::style(card, onboardinglook::Sheet::editorCard);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    // The effect paints outside the card but not outside this widget, so the layout's margins give
    // the shadow its room.
    card->setGraphicsEffect(shadow);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_headerStrip->setObjectName(QStringLiteral("appTutorialHeader"));
    m_headerStrip->setAttribute(Qt::WA_StyledBackground);
    m_headerStrip->setCursor(Qt::OpenHandCursor);
    onboardinglook::style(m_headerStrip, onboardinglook::Sheet::editorHeader);
    m_headerStrip->installEventFilter(this);
    auto* headerRow = new QHBoxLayout(m_headerStrip);
    headerRow->setContentsMargins(12, 8, 6, 8);
    auto* grip = new QLabel(iconText(u"drag_indicator"), m_headerStrip);
    grip->setFont(iconFont(18));
    onboardinglook::style(grip, onboardinglook::Sheet::editorHeaderText);
    // Presses on the grip and the title fall through to the strip, where the event filter handles
    // the drag; the close button keeps its own clicks.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_header->setAttribute(Qt::WA_TransparentForMouseEvents);
    onboardinglook::style(m_header, onboardinglook::Sheet::editorHeaderText);
    m_close->setObjectName(QStringLiteral("appTutorialClose"));
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(QStringLiteral("End tour"));
    m_close->setCursor(Qt::PointingHandCursor);
    onboardinglook::style(m_close, onboardinglook::Sheet::editorClose);
    headerRow->addWidget(grip);
    headerRow->addWidget(m_header, 1);
    headerRow->addWidget(m_close);
    column->addWidget(m_headerStrip);

    auto* inside = new QWidget;
    auto* bodyColumn = new QVBoxLayout(inside);
    bodyColumn->setContentsMargins(16, 12, 16, 12);
    bodyColumn->setSpacing(10);
    m_body->setParent(inside);
    onboardinglook::style(m_body, onboardinglook::Sheet::editorBody);
    m_hint->setParent(inside);
    m_hint->setWordWrap(false);
    onboardinglook::style(m_hint, onboardinglook::Sheet::editorHint);
    bodyColumn->addWidget(m_body);
    bodyColumn->addWidget(m_hint, 0, Qt::AlignLeft);
    m_scroll->setWidget(inside);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after `setWidget`, which switches the page's background fill on.
    inside->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    auto* divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    onboardinglook::style(divider, onboardinglook::Sheet::editorDivider);
    column->addWidget(divider);

    auto* buttons = new QHBoxLayout;
    m_buttons = buttons;
    buttons->setContentsMargins(8, 8, 12, 10);
    m_next->setObjectName(QStringLiteral("appTutorialNext"));
    m_next->setCursor(Qt::PointingHandCursor);
    onboardinglook::style(m_next, onboardinglook::Sheet::editorNext);
    buttons->addWidget(m_end);
    buttons->addStretch();
    buttons->addWidget(m_next);
    buttons->addWidget(m_skip);
    column->addLayout(buttons);

    connect(m_close, &QToolButton::clicked, this, &AppTutorialBubble::closeClicked);
    connect(m_end, &QPushButton::clicked, this, &AppTutorialBubble::closeClicked);
    connect(m_next, &QPushButton::clicked, this, &AppTutorialBubble::nextClicked);
    // Skipping a waiting step emits the same signal as Next, so the owner handles both alike.
    connect(m_skip, &QPushButton::clicked, this, &AppTutorialBubble::nextClicked);
}

void AppTutorialBubble::showStep(const AppTutorialStep& step, int index, int total)
{
    // The title is filled in last, so a `%1` inside it is not taken for a placeholder.
    m_header->setText(QStringLiteral("%1 of %2  ·  %3").arg(index + 1).arg(total).arg(step.title));
    m_body->setText(step.body);
    m_hint->setVisible(step.hint.has_value());
    if (step.hint)
        m_hint->setText(QStringLiteral("Try:  ") + *step.hint);
    // A step that waits for an event offers Skip instead of Next, so exactly one of the two shows.
    const bool waits = step.awaitEvent.has_value();
    m_next->setVisible(!waits);
    m_skip->setVisible(waits);
    m_next->setText(index + 1 == total ? QStringLiteral("Finish") : QStringLiteral("Next"));
}

int AppTutorialBubble::heightFor(int maxHeight) const
{
    // The page's layout is measured at the card's width, since wrapped text grows taller as it
    // narrows; a layout without height for width answers -1, hence the floor of 0.
    const int bodyHeight =
        std::max(0, m_scroll->widget()->layout()->totalHeightForWidth(int(kAppTourBubbleWidth)));
    // The 1 is the divider. If these parts take 90 and the body 300, a limit of 340 wins over 390
    // and the body scrolls.
    const int rest = m_headerStrip->sizeHint().height() + 1 + m_buttons->sizeHint().height();
    return std::min(maxHeight, rest + bodyHeight);
}

void AppTutorialBubble::setCardGeometry(const QRect& card)
{
    // A card at (340, 114) puts the widget at (326, 106).
    setGeometry(card.marginsAdded(kShadowRoom));
}

bool AppTutorialBubble::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_headerStrip) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Global coordinates, because the strip moves with the bubble during the drag and
            // local ones would shift under the pointer.
            m_lastDrag = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            return true;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Carries only the distance since the last move, so the receiver has to add the steps
            // up.
            emit dragged(at - m_lastDrag);
            m_lastDrag = at;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavora::onboarding
