/*
 * Turns a MediaSource into a decoded image plus a state that painting depends on. In-memory bytes
 * and local files are settled inside the constructor, while a URL stays in loading until the
 * loader calls back. Both routes decode through showBytes, so data that is not an image ends as
 * failed wherever it came from.
 */
#include "media_image_view.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "image_loader.h"

namespace tavora::cards {

namespace {
constexpr qint64 kMaxLocalImageBytes = 40ll * 1024 * 1024;
}

MediaImageView::MediaImageView(const MediaSource& source, ImageLoader* loader, QString failedText,
                               QWidget* parent)
    : QWidget(parent), m_failedText(std::move(failedText))
{
    switch (source.kind) {
    case MediaSource::Kind::none:
        m_state = State::failed;
        break;
    case MediaSource::Kind::bytes:
        showBytes(source.bytes);
        break;
    case MediaSource::Kind::localFile: {
        QFile file(source.file);
        // A missing file reports size 0, so it passes the size test and fails on open instead.
        if (file.size() > kMaxLocalImageBytes || !file.open(QIODevice::ReadOnly))
            m_state = State::failed;
        else
            showBytes(file.readAll());
        break;
    }
    case MediaSource::Kind::url:
        if (!loader) {
            m_state = State::failed;
            break;
        }
        loader->fetch(source.url, this, [this](const QByteArray& bytes, bool ok) {
            if (ok)
                showBytes(bytes);
            else
                m_state = State::failed;
            updateGeometry();
            // showBytes only changes the state, so the late result needs its own repaint.
            update();
        });
        break;
    }
}

void MediaImageView::showBytes(const QByteArray& bytes)
{
    m_image = QImage::fromData(bytes);
    m_state = m_image.isNull() ? State::failed : State::shown;
}

void MediaImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    if (m_state != State::shown) {
        p.fillRect(area, QColor(0, 0, 0, 31));
        p.setPen(QColor(0, 0, 0, 140));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                   m_state == State::loading ? QStringLiteral("…") : m_failedText);
        return;
    }
    QSizeF size = m_image.size();
    // A 200x100 image in a 100x100 box stays 200x100 with cover, and the clip trims 50 from each
    // side. Without cover it shrinks to 100x50.
    if (m_cover)
        size.scale(area.size(), Qt::KeepAspectRatioByExpanding);
    else if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(area.center());
    p.setClipRect(area);
    p.drawImage(target, m_image);
}

} // namespace tavora::cards
