#include "c6_scene_image.h"

#include <QPainter>
#include <QThreadPool>
#include <memory>

namespace tavora::landing {

C6SceneImage::C6SceneImage(QString path, QColor accent) : m_path(std::move(path)), m_accent(accent)
{
}

void C6SceneImage::prepare()
{
    if (m_decoded.valid())
        return;
    auto decoded = std::make_shared<std::promise<QImage>>();
    m_decoded = decoded->get_future().share();
    QThreadPool::globalInstance()->start(
        [decoded, path = m_path] { decoded->set_value(QImage(path)); });
}

const QPixmap& C6SceneImage::source() const
{
    // Pixmaps are made on the window's thread only; a picture needed before it was asked for
    // is decoded here.
    if (!m_source)
        m_source = QPixmap::fromImage(m_decoded.valid() ? m_decoded.get() : QImage(m_path));
    return *m_source;
}

QColor C6SceneImage::fallbackColor() const
{
    return QColor::fromRgbF(float(m_accent.redF() * 0.16), float(m_accent.greenF() * 0.16),
                            float(m_accent.blueF() * 0.16));
}

void C6SceneImage::paint(QPainter& p, const QRectF& box)
{
    const QPixmap& picture = source();
    if (picture.isNull()) {
        p.fillRect(box, fallbackColor());
        return;
    }
    const QSize target = box.size().toSize();
    if (m_scaled.isNull() || m_scaled.size() != target) {
        const QPixmap covering =
            picture.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaled = covering.copy((covering.width() - target.width()) / 2,
                                 (covering.height() - target.height()) / 2, target.width(),
                                 target.height());
    }
    p.drawPixmap(box.topLeft(), m_scaled);
}

} // namespace tavora::landing
