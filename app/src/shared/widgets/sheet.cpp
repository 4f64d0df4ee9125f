/*
 * Lays a panel along the bottom of a modal overlay, sized either by its content or by a fraction
 * of the window height. Setting snap fractions switches to the second way and turns on dragging.
 * An event filter on the panel then turns a handle drag into setFraction calls, and on release
 * snapSheetFraction picks the resting place or tells the sheet to dismiss. Changes of content,
 * snaps or fraction all end in layoutContent, which sets the geometry.
 */
#include "src/shared/widgets/sheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/shared/widgets/theme.h"

namespace tavora {

std::optional<double> snapSheetFraction(double fraction, double velocity,
                                        std::span<const double> snaps, bool dismissible,
                                        double flingVelocity)
{
    if (snaps.empty())
        return dismissible ? std::nullopt : std::optional<double>(fraction);
    std::vector<double> sorted(snaps.begin(), snaps.end());
    std::sort(sorted.begin(), sorted.end());
    // Keeps a fling that starts on a snap from choosing that same snap again because of rounding.
    constexpr double kEpsilon = 1e-3;
    // With snaps 0.4 and 0.9 and the sheet at 0.6, a velocity of 2 leads to 0.9 and one of -2 to
    // 0.4. The same downward fling from 0.3 finds no lower snap and dismisses, or returns to 0.4
    // if the sheet is not dismissible.
    if (std::abs(velocity) >= flingVelocity) {
        if (velocity > 0) {
            const auto above = std::find_if(sorted.begin(), sorted.end(),
                                            [&](double s) { return s > fraction + kEpsilon; });
            return above != sorted.end() ? *above : sorted.back();
        }
        const auto below = std::find_if(sorted.rbegin(), sorted.rend(),
                                        [&](double s) { return s < fraction - kEpsilon; });
        if (below != sorted.rend())
            return *below;
        return dismissible ? std::nullopt : std::optional<double>(sorted.front());
    }
    // With a lowest snap of 0.4, a slow release at 0.15 is under 0.2 and dismisses, while one at
    // 0.25 goes back to 0.4.
    if (dismissible && fraction < sorted.front() / 2)
        return std::nullopt;
    // min_element keeps the first of equal values, so a release exactly halfway goes to the lower
    // snap.
    return *std::min_element(sorted.begin(), sorted.end(), [&](double a, double b) {
        return std::abs(a - fraction) < std::abs(b - fraction);
    });
}

namespace {

// The panel behind the content. Its layout reserves the handle's height at the top whether or not
// the handle is drawn.
class SheetPanel final : public QWidget {
public:
    explicit SheetPanel(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, Sheet::kHandleHeight, 0, 0);
        layout->setSpacing(0);
    }
    bool showHandle = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const auto& theme = Theme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = theme.radii.sheet;
        QPainterPath path;
        // Rounded on top only: the bottom edge sits on the window's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
        p.fillPath(path, theme.palette.surface);
        if (showHandle) {
            const QRectF handle(width() / 2.0 - 18, 10, 36, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(theme.palette.outline);
            p.drawRoundedRect(handle, 2, 2);
        }
    }
};

} // namespace

Sheet::Sheet(QWidget* anchor, QWidget* content)
    : ModalOverlay(anchor), m_panel(new SheetPanel(this))
{
    m_panel->installEventFilter(this);
    if (content)
        setContent(content);
}

void Sheet::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_panel->layout()->addWidget(content);
    layoutContent();
}

void Sheet::setSnapFractions(std::vector<double> snaps)
{
    // Sorted so that front() is the lowest snap, where the sheet starts, and back() the highest,
    // which setFraction uses as its limit.
    std::sort(snaps.begin(), snaps.end());
    m_snaps = std::move(snaps);
    static_cast<SheetPanel*>(m_panel)->showHandle = isDraggable();
    if (!m_snaps.empty())
        m_fraction = m_snaps.front();
    layoutContent();
}

void Sheet::setFraction(double fraction)
{
    const double top = m_snaps.empty() ? 0.9 : m_snaps.back();
    m_fraction = std::clamp(fraction, 0.0, top);
    layoutContent();
}

QRect Sheet::contentRect() const
{
    return m_panel->geometry();
}

void Sheet::layoutContent()
{
    // The panel is centred and held to the bottom edge: in a window of 1000 by 800 at fraction 0.5
    // it is 640 by 400, placed at x 180 and y 400.
    const int w = std::min(width(), kMaxWidth);
    int h = 0;
    if (isDraggable()) {
        h = static_cast<int>(std::lround(m_fraction * height()));
    } else {
        // The panel's layout knows the handle's margin and the content's fixed or
        // minimum height, which a bare sizeHint() of the content may not.
        QLayout* layout = m_panel->layout();
        const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w)
                                                       : layout->totalSizeHint().height();
        h = std::min(wanted, static_cast<int>(height() * 0.9));
    }
    m_panel->setGeometry((width() - w) / 2, height() - h, w, h);
}

bool Sheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && isDraggable()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->position().y() <= kHandleHeight) {
                // Global coordinates are needed because the panel's top edge moves with the drag,
                // which would shift positions local to the panel.
                m_dragStartY = e->globalPosition().y();
                m_dragStartFraction = m_fraction;
                m_lastY = e->globalPosition().y();
                m_lastEventMs = static_cast<qint64>(e->timestamp());
                m_velocity = 0.0;
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (!m_dragStartY || height() <= 0)
                break;
            const double y = e->globalPosition().y();
            const auto ms = static_cast<qint64>(e->timestamp());
            // Events with the same timestamp keep the earlier velocity, as dividing by a zero
            // interval would spoil it. Moving up 40 pixels in 16 ms in a window 800 high gives
            // 0.05 / 16 * 1000 = 3.125, well above the default fling limit of 1.5.
            if (ms > m_lastEventMs)
                m_velocity = (m_lastY - y) / height() * 1000.0 / double(ms - m_lastEventMs);
            m_lastY = y;
            m_lastEventMs = ms;
            // Measured from where the drag began rather than added up per event, so pulling past
            // the limit and back leaves no offset between pointer and sheet.
            setFraction(m_dragStartFraction + (*m_dragStartY - y) / height());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!m_dragStartY)
                break;
            m_dragStartY.reset();
            // A drag that stopped before the release is no fling.
            const auto releasedMs =
                static_cast<qint64>(static_cast<QMouseEvent*>(event)->timestamp());
            if (releasedMs - m_lastEventMs > 100)
                m_velocity = 0.0;
            const auto target = snapSheetFraction(m_fraction, m_velocity, m_snaps, isDismissible());
            if (target)
                setFraction(*target);
            else
                dismiss();
            return true;
        }
        default:
            break;
        }
    }
    // Events that the drag does not consume, including presses below the handle, still reach the
    // base class.
    return ModalOverlay::eventFilter(watched, event);
}

} // namespace tavora
