/*
 * Builds and paints the card that shows one tour step. showStep fills in the texts and sets the
 * layout margins for the side the tail is on; paintEvent then draws shadow, card, strip and tail
 * into the room those margins leave, so both must use the same tail and shadow sizes. Clicks and
 * drags are passed on as signals, and the bubble neither changes the step nor moves itself.
 */
#include "tutorial_bubble.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "key_cap_row.h"
#include "onboarding_look.h"
#include "src/shared/widgets/icon_font.h"
#include "tutorial_steps.h"

namespace tavora::onboarding {

namespace {

constexpr int kTailHeight = 12;
constexpr int kTailWidth = 28;
constexpr int kShadow = 10; // room for the soft shadow below the card

} // namespace

TutorialBubble::TutorialBubble(QWidget* parent)
    : QWidget(parent), m_counter(new QLabel(this)), m_title(new QLabel(this)),
      m_body(new QLabel(this)), m_keyCaps(new KeyCapRow(this)), m_next(new QPushButton(this))
{
    setObjectName(QStringLiteral("tutorialBubble"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::OpenHandCursor);
    m_counter->setObjectName(QStringLiteral("tutorialCounter"));
    m_title->setObjectName(QStringLiteral("tutorialTitle"));
    m_body->setObjectName(QStringLiteral("tutorialBody"));
    m_next->setObjectName(QStringLiteral("tutorialNext"));
    onboardinglook::style(m_counter, onboardinglook::Sheet::counter);
    auto* skip = new QPushButton(makeIcon(u"close", onboardinglook::quiet(), 14),
                                 QStringLiteral("Skip"), this);
    skip->setObjectName(QStringLiteral("tutorialSkip"));
    skip->setFlat(true);
    skip->setCursor(Qt::PointingHandCursor);
    onboardinglook::style(skip, onboardinglook::Sheet::skip);
    m_title->setWordWrap(true);
    onboardinglook::style(m_title, onboardinglook::Sheet::title);
    m_body->setWordWrap(true);
    onboardinglook::style(m_body, onboardinglook::Sheet::body);
    m_next->setCursor(Qt::PointingHandCursor);
    m_next->setMinimumHeight(44);
    onboardinglook::style(m_next, onboardinglook::Sheet::next);

    // The handle has no mouse handling of its own, so a press on it goes on to the bubble and
    // starts a drag.
    auto* handle = new QWidget(this);
    handle->setFixedSize(32, 3);
    onboardinglook::style(handle, onboardinglook::Sheet::handle);
    auto* row = new QHBoxLayout;
    row->addWidget(m_counter);
    row->addStretch();
    row->addWidget(skip);

    auto* column = new QVBoxLayout(this);
    // With the layout's own spacing at 0, the gaps between the rows are just the ones added by
    // hand below.
    column->setSpacing(0);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addLayout(row);
    column->addSpacing(10);
    column->addWidget(m_title);
    column->addSpacing(7);
    column->addWidget(m_body);
    column->addSpacing(12);
    column->addWidget(m_keyCaps, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_next);

    connect(m_next, &QPushButton::clicked, this, &TutorialBubble::nextClicked);
    connect(skip, &QPushButton::clicked, this, &TutorialBubble::skipClicked);
}

void TutorialBubble::showStep(const TutorialStep& step, int index, int total, bool pointsUp)
{
    m_pointsUp = pointsUp;
    // The index counts from 0, the label from 1: index 0 of 5 reads "1 / 5".
    m_counter->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(total));
    m_title->setText(step.title);
    m_body->setText(step.body);
    m_keyCaps->setLabels(step.keyCaps);
    m_next->setText(step.isDone ? QStringLiteral("Get started!") : QStringLiteral("Next →"));
    // The card's insides, plus the tail's room on its side and the shadow's below.
    const int tailTop = pointsUp ? kTailHeight + 1 : 0;
    const int tailBottom = pointsUp ? 0 : kTailHeight + 1;
    // At the top, 4 clears the gradient strip and 12 is padding. Pointing up gives 29 above and 28
    // below, pointing down 16 and 41; both add up to 57, so flipping the tail does not change the
    // bubble's height.
    layout()->setContentsMargins(18, tailTop + 4 + 12, 18, tailBottom + 18 + kShadow);
    update();
}

void TutorialBubble::setTailX(std::optional<double> x)
{
    // The overlay sets this on each animation frame, so an unchanged value must not cause a
    // repaint.
    if (x == m_tailX)
        return;
    m_tailX = x;
    update();
}

double TutorialBubble::tailX() const
{
    return m_tailX.value_or(width() / 2.0);
}

void TutorialBubble::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int tailTop = m_pointsUp ? kTailHeight + 1 : 0;
    const int tailBottom = m_pointsUp ? 0 : kTailHeight + 1;
    // In a bubble 200 high the card is 177 high: from 13 to 190 with the tail on top, from 0 to
    // 177 with it below. The last 10 are left for the shadow.
    const QRectF card(0.5, tailTop, width() - 1, height() - tailTop - tailBottom - kShadow);
    QPainterPath shape;
    shape.addRoundedRect(card, 18, 18);
    // The copies lie 2, 4, 6 and 8 lower than the card, within the 10 of kShadow. They go first so
    // that the card covers their upper parts.
    for (int i = 1; i <= 4; ++i)
        painter.fillPath(shape.translated(0, 2 * i), onboardinglook::bubbleShadow());
    painter.fillPath(shape, onboardinglook::bubble());
    // The gradient strip along the top, inside the rounded corners.
    QLinearGradient strip(card.left(), 0, card.right(), 0);
    strip.setColorAt(0, onboardinglook::blue());
    strip.setColorAt(1, onboardinglook::violet());
    // The clip must be gone again before the tail is drawn, since the tail lies outside the card's
    // shape.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(card.left(), card.top(), card.width(), 4), strip);
    painter.restore();
    // The tail, under or over the card towards the target.
    const double mid = tailX();
    QPainterPath tail;
    if (m_pointsUp) {
        tail.moveTo(mid, 0);
        tail.lineTo(mid + kTailWidth / 2.0, kTailHeight + 1);
        tail.lineTo(mid - kTailWidth / 2.0, kTailHeight + 1);
    } else {
        // Starting 1 inside the card makes the two fills overlap, so no seam shows between card
        // and tail.
        const double top = card.bottom() - 1;
        tail.moveTo(mid - kTailWidth / 2.0, top);
        tail.lineTo(mid + kTailWidth / 2.0, top);
        tail.lineTo(mid, top + kTailHeight + 1);
    }
    tail.closeSubpath();
    painter.fillPath(tail, onboardinglook::bubble());
}

void TutorialBubble::mousePressEvent(QMouseEvent* event)
{
    // Global positions are used because the bubble moves under the pointer during a drag, which
    // would shift local ones.
    m_lastDrag = event->globalPosition().toPoint();
    event->accept();
}

void TutorialBubble::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint now = event->globalPosition().toPoint();
    // Sends the step since the last event, not the distance from the press; the receiver adds the
    // steps up.
    emit dragged(now - m_lastDrag);
    m_lastDrag = now;
    event->accept();
}

} // namespace tavora::onboarding
