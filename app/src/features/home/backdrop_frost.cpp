/*
 * Blurs the part of the visible backdrop behind a widget and keeps the result until the widget's
 * place changes. prepare() draws the backdrop on the calling thread and hands only the blur to the
 * pool; behind() takes that result if the place still matches and otherwise blurs at once. Both
 * share one sharp drawing of the whole backdrop.
 */
#include "backdrop_frost.h"

#include <QPainter>
#include <QThreadPool>

#include "app_backdrop.h"
#include "src/shared/widgets/frosted_panel.h"

namespace tavora::home {

namespace {

// The backdrop drawn last (the one a cross-fade shows on top) that is shown in `window`.
AppBackdrop* shownBackdrop(QWidget* window)
{
    AppBackdrop* shown = nullptr;
    for (AppBackdrop* backdrop : window->findChildren<AppBackdrop*>()) {
        if (backdrop->isVisible())
            shown = backdrop;
    }
    return shown;
}

// What a card over `area` of the backdrop drawn in `sharp` shows. A margin around the area
// gives the blur what lies just outside the edges; beyond the backdrop's own edges it is
// transparent.
QImage blurredAt(const QImage& sharp, const QRect& area, int radius)
{
    // With radius 14 the copied area grows by 28 px on each side, and the final copy cuts that
    // margin off again.
    const int margin = radius * 2;
    const QRect source = area.adjusted(-margin, -margin, margin, margin);
    const QImage blurred = blurImage(sharp.copy(source), radius);
    return blurred.copy(QRect(QPoint(margin, margin), area.size()));
}

} // namespace

std::optional<BackdropFrost::Place> BackdropFrost::placeOf(const QWidget& over) const
{
    QWidget* window = over.window();
    AppBackdrop* backdrop = window ? shownBackdrop(window) : nullptr;
    if (!backdrop || over.size().isEmpty())
        return std::nullopt;
    const QPoint origin = backdrop->mapFrom(window, over.mapTo(window, QPoint(0, 0)));
    return Place{backdrop, QRect(origin, over.size()), backdrop->size()};
}

const QImage& BackdropFrost::sharp(QWidget& backdrop)
{
    // A change of content at the same size is not noticed here, so this relies on the backdrop
    // being static.
    if (m_sharpOf != &backdrop || m_sharpSize != backdrop.size() || m_sharp.isNull()) {
        m_sharp = QImage(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
        m_sharp.fill(Qt::transparent);
        backdrop.render(&m_sharp, QPoint(), QRegion(backdrop.rect()), QWidget::DrawChildren);
        m_sharpOf = &backdrop;
        m_sharpSize = backdrop.size();
    }
    return m_sharp;
}

void BackdropFrost::prepare(const QWidget& over)
{
    const std::optional<Place> place = placeOf(over);
    // Nothing to start if the blur for this place is already kept or under way.
    if (!place || (place == m_place && !m_image.isNull()) || place == m_pendingPlace)
        return;
    // Widgets may be drawn only on the GUI thread, so the task receives a finished image and plain
    // values, never the widget.
    const QImage whole = sharp(*place->backdrop);
    const QRect area = place->area;
    auto blurred = std::make_shared<std::promise<QImage>>();
    m_pending = blurred->get_future().share();
    m_pendingPlace = place;
    QThreadPool::globalInstance()->start([blurred, whole, area, radius = m_radius] {
        blurred->set_value(blurredAt(whole, area, radius));
    });
}

QImage BackdropFrost::behind(const QWidget& over)
{
    const std::optional<Place> place = placeOf(over);
    if (!place) {
        m_image = QImage();
        m_place = {};
        return m_image;
    }
    if (*place == m_place && !m_image.isNull())
        return m_image;
    // get() waits if the pool has not finished. A blur pending for another place is dropped below;
    // its task still ends normally because it shares ownership of the promise.
    if (place == m_pendingPlace)
        m_image = m_pending.get();
    else
        m_image = blurredAt(sharp(*place->backdrop), place->area, m_radius);
    m_pendingPlace.reset();
    m_pending = {};
    m_place = *place;
    ++m_blurs;
    return m_image;
}

} // namespace tavora::home
