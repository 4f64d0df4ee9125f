#include "c6_scene_image.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

namespace tavora::landing {

namespace {

// An opaque picture is kept as RGB32, so that scaling it and making a pixmap of it neither
// converts it nor looks at every pixel for transparency.
// Read by the format its name gives: left to guess, Qt loads every image plug-in (ten libraries
// and theirs) to ask each whether it reads the file, before taking its own PNG reader.
QImage readByName(const QString& path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    return image.isNull() ? QImage(path) : image;
}

QImage decodeForScreen(const QString& path, const C6SceneImage::Decode& decode)
{
    QImage image = decode ? decode(path) : readByName(path);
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

// The middle of the picture scaled to cover `box`.
QImage covering(const QImage& picture, QSize box)
{
    const QImage scaled =
        picture.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    if (scaled.size() == box)
        return scaled;
    return scaled.copy((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2,
                       box.width(), box.height());
}

} // namespace

C6SceneImage::C6SceneImage(QString path, QColor accent, std::function<void()> ready, Decode decode)
    : m_path(std::move(path)), m_accent(accent), m_ready(std::move(ready)),
      m_decode(std::move(decode))
{
}

// The pool's task keeps its own promise: a picture still decoding when this goes is dropped.
C6SceneImage::~C6SceneImage() = default;

void C6SceneImage::prepare(QSize box)
{
    if (m_watcher)
        return;
    auto promise = std::make_shared<QPromise<Decoded>>();
    m_watcher = std::make_unique<QFutureWatcher<Decoded>>();
    QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(),
                     [this] { takeDecoded(); });
    m_watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, path = m_path, decode = m_decode, box] {
        Decoded decoded{decodeForScreen(path, decode), {}};
        if (!decoded.picture.isNull() && !box.isEmpty())
            decoded.covering = covering(decoded.picture, box);
        promise->addResult(std::move(decoded));
        promise->finish();
    });
}

void C6SceneImage::takeDecoded()
{
    const QFuture<Decoded> future = m_watcher->future();
    if (future.resultCount() > 0) {
        const Decoded decoded = future.result();
        m_picture = decoded.picture;
        if (!decoded.covering.isNull())
            m_scaled = QPixmap::fromImage(decoded.covering);
    }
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
    const QSize target = box.size().toSize();
    prepare(target);
    if (m_picture.isNull()) {
        p.fillRect(box, fallbackColor());
        return;
    }
    if (m_scaled.isNull() || m_scaled.size() != target)
        m_scaled = QPixmap::fromImage(covering(m_picture, target));
    p.drawPixmap(box.topLeft(), m_scaled);
}

} // namespace tavora::landing
