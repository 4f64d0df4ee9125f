#include "src/features/landing/c6_scene_image.h"

#include <QPainter>

namespace tavora::landing {

C6SceneImage::C6SceneImage(QString path, QColor accent)
    : m_path(std::move(path)), m_accent(accent), m_source(m_path)
{
}

QColor C6SceneImage::fallbackColor() const
{
    return QColor::fromRgbF(float(m_accent.redF() * 0.16), float(m_accent.greenF() * 0.16),
                            float(m_accent.blueF() * 0.16));
}

void C6SceneImage::paint(QPainter& p, const QRectF& box)
{
    if (m_source.isNull()) {
        p.fillRect(box, fallbackColor());
        return;
    }
    const QSize target = box.size().toSize();
    if (m_scaled.isNull() || m_scaled.size() != target) {
        const QPixmap covering =
            m_source.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_scaled = covering.copy((covering.width() - target.width()) / 2,
                                 (covering.height() - target.height()) / 2, target.width(),
                                 target.height());
    }
    p.drawPixmap(box.topLeft(), m_scaled);
}

} // namespace tavora::landing
