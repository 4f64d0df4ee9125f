#include "c6_scene_image.h"

#include <QPainter>
#include <QPromise>
#include <QThreadPool>

namespace tavora::landing {

namespace {

// An opaque picture goes to the window as RGB32, so that making its pixmap on the window's
// thread neither copies it nor looks at every pixel for transparency.
QImage decodeForScreen(const QString& path, const C6SceneImage::Decode& decode)
{
    QImage image = decode ? decode(path) : QImage(path);
    if (image.isNull() || !image.hasAlphaChannel())
        return image;
    const QImage opaque = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return image;
    }
    return opaque.convertToFormat(QImage::Format_RGB32);
}

} // namespace

C6SceneImage::C6SceneImage(QString path, QColor accent, std::function<void()> ready, Decode decode)
    : m_path(std::move(path)), m_accent(accent), m_ready(std::move(ready)),
      m_decode(std::move(decode))
{
}

// The pool's task keeps its own promise: a picture still decoding when this goes is dropped.
C6SceneImage::~C6SceneImage() = default;

void C6SceneImage::prepare()
{
    if (m_watcher)
        return;
    auto promise = std::make_shared<QPromise<QImage>>();
    m_watcher = std::make_unique<QFutureWatcher<QImage>>();
    QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(),
                     [this] { takeDecoded(); });
    m_watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, path = m_path, decode = m_decode] {
        promise->addResult(decodeForScreen(path, decode));
        promise->finish();
    });
}

void C6SceneImage::takeDecoded()
{
    const QFuture<QImage> future = m_watcher->future();
    if (future.resultCount() > 0)
        m_source = QPixmap::fromImage(future.result());
    m_decoded = true;
    if (m_ready)
        m_ready();
}

QColor C6SceneImage::fallbackColor() const
{
    return QColor::fromRgbF(float(m_accent.redF() * 0.16), float(m_accent.greenF() * 0.16),
                            float(m_accent.blueF() * 0.16));
}

void C6SceneImage::paint(QPainter& p, const QRectF& box)
{
    prepare();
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
