#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace tavora::home {

// The part of the window's backdrop (its picture, floating shapes and owls) that lies behind a
// widget, blurred: what a frosted card shows through its translucent fill, so that the
// pictures behind it never show through sharp. The backdrop is static, so the blur is made
// again only when the widget moves over it, is resized, or the backdrop changes.
class BackdropFrost {
public:
    explicit BackdropFrost(int radius) : m_radius(radius) {}

    // Null when no backdrop lies behind `over`.
    QImage behind(const QWidget& over);
    int blurCount() const { return m_blurs; }

private:
    int m_radius;
    QPointer<QWidget> m_backdrop;
    QRect m_area;
    QSize m_backdropSize;
    QImage m_image;
    int m_blurs = 0;
};

} // namespace tavora::home
