#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <future>
#include <optional>

namespace tavora::home {

// The part of the window's backdrop (its picture, floating shapes and owls) that lies behind a
// widget, blurred: what a frosted card shows through its translucent fill, so that the
// pictures behind it never show through sharp. The backdrop is static, so the blur is made
// again only when the widget moves over it, is resized, or the backdrop changes.
class BackdropFrost {
public:
    explicit BackdropFrost(int radius) : m_radius(radius) {}

    // Starts the blur for where `over` lies now on the pool, so that the paint that follows
    // only takes it. The backdrop is drawn once per size for all the places that follow.
    void prepare(const QWidget& over);
    // Null when no backdrop lies behind `over`.
    QImage behind(const QWidget& over);
    int blurCount() const { return m_blurs; }

private:
    struct Place {
        QPointer<QWidget> backdrop;
        QRect area; // in the backdrop's coordinates
        QSize backdropSize;

        bool operator==(const Place& other) const
        {
            return backdrop == other.backdrop && area == other.area &&
                   backdropSize == other.backdropSize;
        }
    };
    // Where `over` lies on the backdrop shown, if there is one.
    std::optional<Place> placeOf(const QWidget& over) const;
    // The whole backdrop, drawn on the window's thread; kept while its size is.
    const QImage& sharp(QWidget& backdrop);

    int m_radius;
    Place m_place;
    QImage m_image;
    std::optional<Place> m_pendingPlace;
    std::shared_future<QImage> m_pending;
    QPointer<QWidget> m_sharpOf;
    QSize m_sharpSize;
    QImage m_sharp;
    int m_blurs = 0;
};

} // namespace tavora::home
