/*
 * Hosts one canvas widget in whichever container suits the frame: directly in the layout when
 * narrow, in a sideways scroll area at scale 1, or in a scaled graphics view otherwise. New
 * canvases, scale changes and resizes all go through `arrange`, which swaps the container when the
 * wanted mode differs and otherwise only resizes. `release` must take the canvas back before a
 * container dies, as the container would delete it too. The zoom buttons and the vertical bar
 * float above the container; the buttons only ask for a scale, and the bar mirrors the one given
 * to `followVerticalBar`.
 */
#include "canvas_frame.h"

#include <QAbstractButton>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "../notes_look.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes {

namespace {

// A white round button with a soft shadow and an 18 px glyph.
class ZoomButton : public QAbstractButton {
public:
    ZoomButton(QString icon, const QString& tooltip, QWidget* parent)
        : QAbstractButton(parent), m_icon(std::move(icon))
    {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(44, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves a circle of 36 by 36, one pixel above the middle, so the shadow below has room:
        // the widest ring reaches down to 39 + 5 = 44, the widget's edge.
        const QRectF disc = QRectF(rect()).adjusted(4, 3, -4, -5);
        // Widest first: the faint layers overlap, so the shadow is darkest next to the disc.
        for (int ring = 3; ring >= 1; --ring) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 14));
            painter.drawEllipse(disc.adjusted(-ring, -ring + 2, ring, ring + 2));
        }
        painter.setBrush(isDown() ? QColor(0xEE, 0xEE, 0xEE) : QColor(Qt::white));
        painter.drawEllipse(disc);
        painter.setFont(iconFont(18));
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(disc, Qt::AlignCenter, iconText(m_icon));
    }

private:
    QString m_icon;
};

constexpr int kButtonGap = 8;
constexpr int kButtonMargin = 16;

} // namespace

CanvasFrame::CanvasFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("canvasFrame"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_zoomOut = new ZoomButton(QStringLiteral("zoom_out"), QStringLiteral("Zoom out"), this);
    m_zoomOut->setObjectName(QStringLiteral("zoomOut"));
    m_zoomIn = new ZoomButton(QStringLiteral("zoom_in"), QStringLiteral("Zoom in"), this);
    m_zoomIn->setObjectName(QStringLiteral("zoomIn"));
    // Only asks: at scale 1 the callback gets 0.9, and `m_scale` stays until `setScale` is called.
    connect(m_zoomOut, &QAbstractButton::clicked, this, [this] {
        if (m_onZoom)
            m_onZoom(m_scale - 0.1);
    });
    connect(m_zoomIn, &QAbstractButton::clicked, this, [this] {
        if (m_onZoom)
            m_onZoom(m_scale + 0.1);
    });
    m_zoomOut->hide();
    m_zoomIn->hide();
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_vbar->setObjectName(QStringLiteral("canvasVerticalBar"));
    m_vbar->hide();
    connect(m_vbar, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_innerBar && m_innerBar->value() != value)
            m_innerBar->setValue(value);
    });
}

void CanvasFrame::followVerticalBar(QScrollBar* inner)
{
    // Cuts both connections made below for the former bar, or it would go on moving `m_vbar`.
    if (m_innerBar)
        m_innerBar->disconnect(this);
    m_innerBar = inner;
    if (!inner)
        return;
    // The page step sets the handle's length, and the range decides whether the bar is shown, so
    // the placing follows it.
    const auto copyRange = [this](int min, int max) {
        m_vbar->setRange(min, max);
        if (m_innerBar)
            m_vbar->setPageStep(m_innerBar->pageStep());
        placeButtons();
    };
    connect(inner, &QScrollBar::rangeChanged, this, copyRange);
    connect(inner, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_vbar->value() != value)
            m_vbar->setValue(value);
    });
    // The bar still stands where the previous canvas was scrolled to: taking the new range
    // must not hand that place to the new canvas (a sub-page would open far down).
    const QSignalBlocker quiet(m_vbar);
    copyRange(inner->minimum(), inner->maximum());
    m_vbar->setValue(inner->value());
}

CanvasFrame::~CanvasFrame()
{
    release();
    delete m_canvas;
}

// Takes ownership. `release` also resets the mode, so `arrange` builds a container for the new
// canvas even when the mode comes out the same. Null leaves the frame empty.
void CanvasFrame::setCanvas(QWidget* canvas)
{
    if (canvas == m_canvas)
        return;
    release();
    delete m_canvas;
    m_canvas = canvas;
    if (m_canvas)
        m_canvas->setParent(this);
    arrange();
}

void CanvasFrame::deleteCanvas()
{
    delete m_canvas;
    // Cleared before `release`, which then skips handing the canvas back and only drops the
    // container.
    m_canvas = nullptr;
    release();
}

void CanvasFrame::setScale(double scale)
{
    // The former scale stays: `sizeCanvas` divides by it, so it must be above 0.
    if (!std::isfinite(scale) || scale <= 0)
        return;
    m_scale = scale;
    arrange();
}

CanvasFrame::Mode CanvasFrame::wantedMode() const
{
    if (!m_canvas)
        return Mode::none;
    if (width() < kWideFrom)
        return Mode::narrow;
    // Steps of 0.1 gather rounding errors, so a scale within a millionth of 1 counts as 1.
    return std::abs(m_scale - 1.0) < 1e-6 ? Mode::wide : Mode::scaled;
}

void CanvasFrame::release()
{
    // Takes the canvas out of its container, keeping it alive.
    if (m_scroll) {
        if (m_canvas)
            m_scroll->takeWidget();
        if (m_canvas)
            m_canvas->setParent(this);
        delete m_scroll;
        m_scroll = nullptr;
    }
    if (m_view) {
        if (m_proxy && m_canvas) {
            // Unbinds the canvas from the proxy, which would otherwise delete it along with the
            // scene.
            m_proxy->setWidget(nullptr);
            m_canvas->setParent(this);
        }
        delete m_view; // and its scene and proxy
        m_view = nullptr;
        m_proxy = nullptr;
    }
    // Matters after the narrow mode, where the canvas itself sits in the layout.
    if (m_canvas)
        layout()->removeWidget(m_canvas);
    m_mode = Mode::none;
}

void CanvasFrame::arrange()
{
    // Showing the new scroll or view can resize this frame at once; the arrangement under
    // way must not be torn down beneath it, so the inner request waits for it to finish.
    if (m_arranging) {
        m_arrangeAgain = true;
        return;
    }
    m_arranging = true;
    // At most three rounds, so that sizes which keep changing each other cannot loop forever.
    for (int round = 0; round < 3; ++round) {
        m_arrangeAgain = false;
        arrangeOnce();
        if (!m_arrangeAgain)
            break;
    }
    m_arranging = false;
}

void CanvasFrame::arrangeOnce()
{
    const Mode wanted = wantedMode();
    if (wanted != m_mode) {
        release();
        switch (wanted) {
        case Mode::none:
            break;
        case Mode::narrow:
            layout()->addWidget(m_canvas);
            // A change of parent hides a widget, so the canvas must be shown again.
            m_canvas->show();
            break;
        case Mode::wide: {
            m_scroll = new QScrollArea(this);
            m_scroll->setObjectName(QStringLiteral("canvasSideways"));
            m_scroll->setFrameShape(QFrame::NoFrame);
            // The canvas is meant to be wider than the viewport; `sizeCanvas` sets its size.
            m_scroll->setWidgetResizable(false);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_scroll->setWidget(m_canvas);
            layout()->addWidget(m_scroll);
            m_scroll->show();
            m_canvas->show();
            break;
        }
        case Mode::scaled: {
            m_view = new QGraphicsView(this);
            m_view->setObjectName(QStringLiteral("canvasScaled"));
            m_view->setFrameShape(QFrame::NoFrame);
            m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_view->setBackgroundBrush(QColor::fromRgba(kCanvasBackground));
            m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            auto* scene = new QGraphicsScene(m_view);
            // A scene accepts only a widget without a parent.
            m_canvas->setParent(nullptr);
            m_proxy = scene->addWidget(m_canvas);
            m_view->setScene(scene);
            layout()->addWidget(m_view);
            m_view->show();
            break;
        }
        }
        // Set before `sizeCanvas`, which chooses by it.
        m_mode = wanted;
        sizeCanvas();
        // The page starts with its side room on both sides.
        if (m_mode == Mode::wide)
            m_scroll->horizontalScrollBar()->setValue(kSideRoom);
    } else {
        sizeCanvas();
    }
    placeButtons();
}

void CanvasFrame::sizeCanvas()
{
    if (!m_canvas)
        return;
    const int wideWidth = width() + 2 * kSideRoom;
    if (m_mode == Mode::wide) {
        const int bar = m_scroll->horizontalScrollBar()->sizeHint().height();
        m_canvas->resize(wideWidth, std::max(1, height() - bar));
    } else if (m_mode == Mode::scaled) {
        const int bar = m_view->horizontalScrollBar()->sizeHint().height();
        // In canvas units: 600 pixels at scale 0.5 need a canvas 1200 tall to fill the view.
        const double tall = std::max(1, height() - bar) / m_scale;
        // The canvas keeps the place it had in the sideways scroll; the scene starts at 0.
        m_proxy->setGeometry(QRectF(0, 0, wideWidth, tall));
        m_view->scene()->setSceneRect(0, 0, wideWidth, tall);
        m_view->setTransform(QTransform::fromScale(m_scale, m_scale));
        // Scaled about the top centre: the page's middle stays in the middle. Once more after
        // the view has its final size.
        centre();
        // With the view as context the call is dropped if the view is deleted first.
        QTimer::singleShot(0, m_view, [this] { centre(); });
    }
}

void CanvasFrame::placeButtons()
{
    const bool shown = m_mode == Mode::wide || m_mode == Mode::scaled;
    m_zoomIn->setVisible(shown);
    m_zoomOut->setVisible(shown);
    const QScrollBar* bar = sidewaysBar();
    const int sideways = bar ? bar->sizeHint().height() : 0;
    const bool barShown = shown && m_innerBar && m_vbar->maximum() > m_vbar->minimum();
    m_vbar->setVisible(barShown);
    const int thick = m_vbar->sizeHint().width();
    if (barShown) {
        m_vbar->setGeometry(width() - thick, 0, thick, height() - sideways);
        m_vbar->raise();
    }
    if (!shown)
        return;
    const int bottom = height() - kButtonMargin - (bar ? bar->sizeHint().height() : 0);
    // In a frame 900 wide without a vertical bar, zoom in stands at x = 900 - 16 - 44 = 840 and
    // zoom out at 840 - 8 - 44 = 788.
    m_zoomIn->move(width() - kButtonMargin - (barShown ? thick : 0) - m_zoomIn->width(),
                   bottom - m_zoomIn->height());
    m_zoomOut->move(m_zoomIn->x() - kButtonGap - m_zoomOut->width(), m_zoomIn->y());
    // A container made later lies above the buttons until they are raised.
    m_zoomOut->raise();
    m_zoomIn->raise();
}

void CanvasFrame::centre()
{
    if (m_view && m_proxy)
        m_view->centerOn(m_proxy->size().width() / 2.0, m_proxy->size().height() / 2.0);
}

QScrollBar* CanvasFrame::sidewaysBar() const
{
    if (m_scroll)
        return m_scroll->horizontalScrollBar();
    if (m_view)
        return m_view->horizontalScrollBar();
    return nullptr;
}

QPoint CanvasFrame::toGlobal(const QWidget* inner, QPoint local) const
{
    if (m_mode != Mode::scaled || !m_canvas || !inner)
        return inner ? inner->mapToGlobal(local) : local;
    // Goes from the inner widget to the canvas, the scene, the view and then the screen, so the
    // scale is counted: at 0.5, a point 200 from the canvas's left edge lands 100 from where that
    // edge is drawn. `inner` must be the canvas or lie inside it.
    const QPoint inCanvas = inner == m_canvas ? local : inner->mapTo(m_canvas, local);
    const QPoint inView = m_view->mapFromScene(m_proxy->mapToScene(QPointF(inCanvas)));
    return m_view->viewport()->mapToGlobal(inView);
}

void CanvasFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The new width may cross `kWideFrom`, so a resize can change the mode, not only the sizes.
    arrange();
}

} // namespace tavora::notes
