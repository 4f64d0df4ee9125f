/*
 * Runs the landing page as a stack of seven full-window scenes with a top bar, a dot rail and a
 * scroll hint on top. Keys, wheel, drags and clicks on the chrome go to the stepper, which decides
 * whether a step happens. Its stepStarted signal restarts the slide animation, whose linear value
 * paintEvent turns into scene poses through slidePose, and the animation's end is reported back to
 * the stepper. A scene's index is shared by the stepper, the dot rail and the painting order.
 */
#include "landing_page_c6.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include "c6_dot_rail.h"
#include "c6_final_scene.h"
#include "c6_product_scene.h"
#include "c6_scroll_hint.h"
#include "c6_story_scene.h"
#include "c6_top_bar.h"
#include "landing_look.h"
#include "landing_motion.h"

namespace tavora::landing {

namespace {

// A press that moves less than this is a click, not a drag.
constexpr double kClickSlop = 8;
// A wheel notch (120 eighths of a degree) counts as 100 pixels, so one notch steps.
constexpr double kPixelsPerNotch = 100;
// Only about the last 100 ms of a drag count towards its release speed, so a slow start doesn't
// weaken a quick flick at the end.
constexpr qint64 kVelocityWindowMs = 100;

} // namespace

LandingPageC6::LandingPageC6(Clock& clock, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_stepper(clock), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("landingPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events arrive only while a button is held.
    setMouseTracking(false);

    // Shared by the first and last scenes and the top bar. The callback is read from m_callbacks,
    // as the constructor's parameter has been moved from, and may be empty.
    const auto openSignIn = [this] {
        if (m_callbacks.openSignIn)
            m_callbacks.openSignIn();
    };
    auto* opening = new C6StoryScene(
        {QStringLiteral(":/lib/assets/landing/c5_01.png"), landinglook::rose(),
         QStringLiteral("TAVORA · AI FLASHCARDS FOR STUDENTS"), QStringLiteral("72 hours\nleft."),
         QStringLiteral("The exam is in 3 days.\nLet's change what happens next."), false},
        this);
    opening->setAction(openSignIn);
    auto* planned = new C6StoryScene(
        {QStringLiteral(":/lib/assets/landing/c5_04.png"),
         landinglook::violet(),
         {},
         QStringLiteral("Wake up.\nIt's already planned."),
         QStringLiteral("Spaced repetition synced to your calendar.\nApple Calendar. Google "
                        "Calendar. Always."),
         false},
        this);
    auto* together = new C6StoryScene(
        {QStringLiteral(":/lib/assets/landing/c5_06.png"),
         landinglook::emerald(),
         {},
         QStringLiteral("Keep engaged.\nYour way."),
         QStringLiteral("Send notes or mindmaps. Share, publish, or collaborate on decks.\nOpen "
                        "Focus when you want a separate Pomodoro workspace."),
         true},
        this);
    auto* closing = new C6FinalScene(this);
    closing->setAction(openSignIn);
    // The position here is the index the stepper counts in. The dot rail's labels below follow the
    // same order, so a scene added or moved here needs the same change there.
    m_scenes = {opening,  makeCaptureScene(this),  planned, makeReviewScene(this),
                together, makePriorityScene(this), closing};
    // A scene that isn't on screen can change without causing a repaint.
    for (int i = 0; i < m_scenes.size(); ++i)
        connect(m_scenes.at(i), &C6Scene::changed, this, [this, i] {
            if (m_stepper.isVisible(i))
                update();
        });

    // The value runs linearly from 0 to 1 over kSlideMs; slidePose does the easing, so a curve set
    // here would ease the slide twice.
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    m_slide.setDuration(kSlideMs);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // finished comes when the animation runs to its end. Stopping it halfway, as onStepStarted may
    // do, doesn't report the slide as finished.
    connect(&m_slide, &QVariantAnimation::finished, &m_stepper, &LandingStepper::finishSlide);
    connect(&m_stepper, &LandingStepper::stepStarted, this,
            [this](int from, int to, bool) { onStepStarted(from, to); });
    connect(&m_stepper, &LandingStepper::slideFinished, this, [this] { update(); });
    connect(&m_stepper, &LandingStepper::activeChanged, this,
            [this](int index, bool active) { m_scenes.at(index)->animation().setActive(active); });

    // The two flags tell the bar whether a close and a download callback were given.
    m_topBar = new C6TopBar(bool(m_callbacks.onClose), bool(m_callbacks.onDownload), this);
    connect(m_topBar, &C6TopBar::brandClicked, this, [this] { m_stepper.jumpTo(0); });
    connect(m_topBar, &C6TopBar::signInClicked, this, openSignIn);
    connect(m_topBar, &C6TopBar::closeClicked, this, [this] {
        if (m_callbacks.onClose)
            m_callbacks.onClose();
    });
    connect(m_topBar, &C6TopBar::downloadClicked, this, [this] {
        if (m_callbacks.onDownload)
            m_callbacks.onDownload();
    });

    m_dotRail = new C6DotRail({QStringLiteral("72 hours left"), QStringLiteral("Capture"),
                               QStringLiteral("Planned"), QStringLiteral("Review"),
                               QStringLiteral("Together"), QStringLiteral("The day before"),
                               QStringLiteral("Ready")},
                              this);
    connect(m_dotRail, &C6DotRail::barClicked, this,
            [this](int index) { m_stepper.jumpTo(index); });

    m_scrollHint = new C6ScrollHint(this);
    connect(m_scrollHint, &QAbstractButton::clicked, this, [this] { m_stepper.go(1, true); });
}

LandingPageC6::~LandingPageC6() = default;

// Brings the chrome in line with the new scene and restarts the slide. The stop and rewind come
// first so that a slide still running, or one left at its end value of 1, begins again from 0. The
// scroll hint shows only on the first scene.
void LandingPageC6::onStepStarted(int, int to)
{
    m_dotRail->setCurrent(to);
    m_scrollHint->setVisible(to == 0);
    m_slide.stop();
    m_slide.setCurrentTime(0);
    m_slide.start();
    update();
}

// Takes the focus on every show so that the keys work without a click. The first show also sets
// the opening scene's animation from the stepper's state; later shows leave the animations alone.
void LandingPageC6::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    if (!m_firstShown) {
        m_firstShown = true;
        m_scenes.at(0)->animation().setActive(m_stepper.isActive(0));
    }
}

void LandingPageC6::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChrome();
    // The first scene's picture as soon as the page knows the size to scale it for, the others
    // once the first scene has painted.
    if (!size().isEmpty())
        m_scenes.at(0)->prepare(size());
}

void LandingPageC6::layoutChrome()
{
    m_topBar->setSideInset(int(topBarSideInset(width())));
    m_topBar->setGeometry(0, 0, width(), m_topBar->sizeHint().height());
    m_dotRail->setVisible(showsDotRail(width()));
    // With a rail 21 wide in a window 1000 wide, integer division gives a left edge of 1000 - 26 -
    // 12 = 962. A 3-wide bar centred in the rail then spans 971 to 974, which is 26 from the edge.
    const QSize rail = m_dotRail->sizeHint();
    // The bars sit 26 from the right edge; each cell is wider than its bar.
    m_dotRail->setGeometry(width() - 26 - (rail.width() + 3) / 2, (height() - rail.height()) / 2,
                           rail.width(), rail.height());
    const QSize hint = m_scrollHint->size();
    m_scrollHint->move((width() - hint.width()) / 2, height() - 26 - hint.height());
}

// Empty during a slide, so a click on a moving scene finds nothing to trigger. The rectangle is
// asked for at the same size the scene is painted at.
QRectF LandingPageC6::currentActionRect() const
{
    if (m_stepper.transitioning())
        return {};
    return m_scenes.at(m_stepper.currentIndex())->actionRect(size());
}

void LandingPageC6::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), landinglook::sceneGround());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The stepper says which scenes take part and in which direction, the animation how far they
    // have come.
    SlideState slide{m_stepper.currentIndex(), m_stepper.previousIndex(), m_stepper.transitioning(),
                     m_stepper.forward(), m_slide.currentValue().toDouble()};
    // In index order, so that later scenes lie above earlier ones.
    for (int i = 0; i < m_scenes.size(); ++i) {
        const ScenePose pose = slidePose(i, slide, size());
        if (!pose.visible)
            continue;
        p.save();
        p.setTransform(pose.transform);
        p.setOpacity(pose.opacity);
        // Set after the transform, so the clip is in the scene's own coordinates and moves and
        // shrinks with it. It keeps a scene from painting beyond its own window-sized box.
        p.setClipRect(rect());
        m_scenes.at(i)->paint(p, size());
        p.restore();
    }
    // The queued call runs once control is back in the event loop, so preparing the remaining
    // scenes doesn't hold up the first paint. The flag is set beforehand so that it is queued only
    // once, and the size is read when the call runs.
    if (!m_othersPrepared) {
        m_othersPrepared = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (C6Scene* scene : std::as_const(m_scenes))
                    scene->prepare(size());
            },
            Qt::QueuedConnection);
    }
}

// Auto-repeats are ignored, so holding a key down asks for one step and not a run of them. Keys
// that aren't listed go to QWidget, and that branch returns, so key always has a value when it is
// read below.
void LandingPageC6::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    std::optional<LandingStepper::Key> key;
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Right:
        key = LandingStepper::Key::Next;
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        key = LandingStepper::Key::Previous;
        break;
    case Qt::Key_Home:
        key = LandingStepper::Key::First;
        break;
    case Qt::Key_End:
        key = LandingStepper::Key::Last;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Handled even when the step is refused.
    m_stepper.key(*key);
    event->accept();
}

// Pixel deltas are used as they are; without them the angle is converted. A notch down of -120
// becomes 100, so both kinds of device reach the stepper in the same unit and sign.
void LandingPageC6::wheelEvent(QWheelEvent* event)
{
    // Down is positive here; Qt reports scrolling down as a negative delta.
    const double dy = event->pixelDelta().isNull()
                          ? -event->angleDelta().y() * kPixelsPerNotch / 120.0
                          : -double(event->pixelDelta().y());
    m_stepper.handleScrollDelta(dy);
    event->accept();
}

// A left press may become a drag or a click, which isn't known until the release. The samples
// start afresh here, so an earlier gesture can't affect the speed.
void LandingPageC6::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressAt = event->position();
    m_dragging = false;
    m_lastY = event->position().y();
    m_samples = {{m_lastY, qint64(event->timestamp())}};
    m_stepper.dragStart();
}

void LandingPageC6::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return;
    const double y = event->position().y();
    // The stepper gets each movement since the last event from the start, even within the click
    // slop; if the gesture ends as a click, dragCancel ends it.
    m_stepper.dragUpdate(y - m_lastY);
    m_lastY = y;
    // Measured in a straight line from the press, sideways too. Once set it stays set, so moving
    // back to the start doesn't turn a drag into a click.
    if (QLineF(*m_pressAt, event->position()).length() > kClickSlop)
        m_dragging = true;
    m_samples.append({y, qint64(event->timestamp())});
    // Samples at 0, 50 and 120 ms lose the first one, as 120 exceeds the window. Two are always
    // kept, because a speed needs two points.
    while (m_samples.size() > 2 && m_samples.last().ms - m_samples.first().ms > kVelocityWindowMs)
        m_samples.removeFirst();
}

// A drag ends with its speed and can't trigger an action. A click cancels the stepper's drag
// first, then triggers the current scene's action if both the press and the release lie inside its
// rectangle.
void LandingPageC6::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    // Copied before the reset, which marks the gesture as over for later move events.
    const QPointF pressedAt = *m_pressAt;
    m_pressAt.reset();
    if (m_dragging) {
        m_stepper.dragEnd(dragVelocity());
        return;
    }
    m_stepper.dragCancel();
    const QRectF action = currentActionRect();
    if (action.contains(pressedAt) && action.contains(event->position()))
        m_scenes.at(m_stepper.currentIndex())->triggerAction();
}

// Pixels per second, positive when the pointer moves down: from 400 to 340 in 80 ms is -750. There
// is no value for fewer than two samples or when no time passed between them, which also avoids a
// division by zero.
std::optional<double> LandingPageC6::dragVelocity() const
{
    if (m_samples.size() < 2)
        return std::nullopt;
    const qint64 span = m_samples.last().ms - m_samples.first().ms;
    if (span <= 0)
        return std::nullopt;
    return (m_samples.last().y - m_samples.first().y) * 1000.0 / double(span);
}

} // namespace tavora::landing
