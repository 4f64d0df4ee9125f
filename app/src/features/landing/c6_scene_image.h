#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

namespace tavora::landing {

// A scene's picture, scaled to cover its box; a fill of black tinted 16 % towards the accent
// stands in when the picture cannot be loaded. Keeps the last scaled copy, since the box only
// changes with the window.
class C6SceneImage {
public:
    C6SceneImage(QString path, QColor accent);

    bool isLoaded() const { return !m_source.isNull(); }
    QColor fallbackColor() const;
    void paint(QPainter& p, const QRectF& box);

private:
    QString m_path;
    QColor m_accent;
    QPixmap m_source;
    QPixmap m_scaled;
};

} // namespace tavora::landing
