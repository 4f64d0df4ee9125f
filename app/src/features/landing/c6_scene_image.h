#pragma once

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;

namespace tavora::landing {

// A scene's picture, scaled to cover its box; a fill of black tinted 16 % towards the accent
// stands in while the picture is decoded and when it cannot be loaded. The picture is decoded
// on Qt's thread pool once asked for (prepare, or the first paint), and scaled there for the
// box it was asked for, so that no paint waits for it: the page paints its first frame with the
// fill and `ready` asks for the picture's frame. Keeps the last scaled copy, since the box only
// changes with the window.
class C6SceneImage {
public:
    // What the pool runs to read the picture (the file's decoding unless a test swaps it).
    using Decode = std::function<QImage(const QString& path)>;

    // `ready` runs on this thread once the decoding has ended, whether or not it gave a
    // picture.
    C6SceneImage(QString path, QColor accent, std::function<void()> ready = {}, Decode decode = {});
    ~C6SceneImage();

    // Starts the decoding on the thread pool, scaling for `box` as well when it is given; a
    // second call does nothing.
    void prepare(QSize box = {});

    // The picture is decoded and paints (never waits).
    bool isLoaded() const { return !m_picture.isNull(); }
    // The decoding has ended, with or without a picture.
    bool isDecoded() const { return m_decoded; }
    QColor fallbackColor() const;
    void paint(QPainter& p, const QRectF& box);

private:
    void takeDecoded();

    QString m_path;
    QColor m_accent;
    std::function<void()> m_ready;
    Decode m_decode;
    struct Decoded {
        QImage picture;
        QImage covering; // the picture scaled for the box asked for, if one was
    };

    std::unique_ptr<QFutureWatcher<Decoded>> m_watcher;
    bool m_decoded = false;
    QImage m_picture;
    QPixmap m_scaled;
};

} // namespace tavora::landing
