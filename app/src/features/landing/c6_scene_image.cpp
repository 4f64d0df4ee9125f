#include "c6_scene_image.h"

#include <QPainter>
#include <QThreadPool>
#include <memory>

namespace tavora::landing {

namespace {

// In the format a pixmap of it takes, so that the window's thread neither scans, converts
// nor copies it.
QImage pixmapReady(const QImage& image)
{
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return straight.convertToFormat(QImage::Format_RGB32);
}

} // namespace

C6SceneImage::C6SceneImage(QString path, QColor accent) : m_path(std::move(path)), m_accent(accent)
{
}

void C6SceneImage::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    auto decoded = std::make_shared<std::promise<QImage>>();
    m_decoded = decoded->get_future();
    QThreadPool::globalInstance()->start(
        [decoded, path = m_path] { decoded->set_value(pixmapReady(QImage(path))); });
}

const QPixmap& C6SceneImage::source() const
{
    // Pixmaps are made on the window's thread only; a picture needed before it was asked for
    // is decoded here.
    if (!m_source)
        m_source = m_decoded.valid() ? QPixmap::fromImage(m_decoded.get(), Qt::NoOpaqueDetection)
                                     : QPixmap::fromImage(QImage(m_path));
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
        m_scaled = covering.size() == target
                       ? covering
                       : covering.copy((covering.width() - target.width()) / 2,
                                       (covering.height() - target.height()) / 2, target.width(),
                                       target.height());
    }
    p.drawPixmap(box.topLeft(), m_scaled);
}

} // namespace tavora::landing
