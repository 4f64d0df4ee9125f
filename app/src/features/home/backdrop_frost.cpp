#include "backdrop_frost.h"

#include <QPainter>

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

} // namespace

QImage BackdropFrost::behind(const QWidget& over)
{
    QWidget* window = over.window();
    AppBackdrop* backdrop = window ? shownBackdrop(window) : nullptr;
    if (!backdrop || over.size().isEmpty()) {
        m_image = QImage();
        m_backdrop = nullptr;
        return m_image;
    }
    const QPoint origin = backdrop->mapFrom(window, over.mapTo(window, QPoint(0, 0)));
    const QRect area(origin, over.size());
    if (m_backdrop == backdrop && area == m_area && backdrop->size() == m_backdropSize &&
        !m_image.isNull())
        return m_image;

    // A margin around the area gives the blur what lies just outside the edges.
    const int margin = m_radius * 2;
    const QRect source = area.adjusted(-margin, -margin, margin, margin);
    QImage sharp(source.size(), QImage::Format_ARGB32_Premultiplied);
    sharp.fill(Qt::transparent);
    backdrop->render(&sharp, QPoint(), QRegion(source), QWidget::DrawChildren);
    const QImage blurred = blurImage(sharp, m_radius);
    m_image = blurred.copy(QRect(QPoint(margin, margin), area.size()));
    m_backdrop = backdrop;
    m_area = area;
    m_backdropSize = backdrop->size();
    ++m_blurs;
    return m_image;
}

} // namespace tavora::home
