#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <future>
#include <optional>

class QPainter;

namespace tavora::landing {

// A scene's picture, scaled to cover its box; a fill of black tinted 16 % towards the accent
// stands in when the picture cannot be loaded. The picture is decoded on Qt's thread pool once
// asked for (prepare), so the page decodes its first scene's alone before its first paint and
// the others after it; a paint waits only for its own picture. Keeps the last scaled copy,
// since the box only changes with the window.
class C6SceneImage {
public:
    C6SceneImage(QString path, QColor accent);

    // Starts the decoding on the thread pool; a second call does nothing.
    void prepare();

    // Waits for the decoding.
    bool isLoaded() const { return !source().isNull(); }
    QColor fallbackColor() const;
    void paint(QPainter& p, const QRectF& box);

private:
    const QPixmap& source() const;

    QString m_path;
    QColor m_accent;
    mutable std::shared_future<QImage> m_decoded;
    mutable std::optional<QPixmap> m_source;
    QPixmap m_scaled;
};

} // namespace tavora::landing
