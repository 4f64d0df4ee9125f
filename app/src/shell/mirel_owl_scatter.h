#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QWidget>
#include <future>

namespace tavora {

class WindowLook;

// The owl and study-item pictures of the aurora design, by their resource names, in the
// order the scatter shuffles them from.
QStringList mirelAuroraAssets();
// The picture of one of those names (empty for an unknown one).
QImage mirelAuroraPicture(const QString& asset);

// Where one picture of the scatter goes. Its height follows the picture's aspect ratio.
struct OwlPlacement {
    QString asset;
    double left = 0;
    double top = 0;
    double width = 0;
    double turn = 0;       // radians, about the picture's centre
    bool mirrored = false; // left to right about its centre, before the turn

    bool operator==(const OwlPlacement&) const = default;
};

// The pictures for a space of `space`: the same seed and size always give the same list;
// at most `count` and never more than there are pictures.
QList<OwlPlacement> mirelOwlScatterLayout(int seed, int count, QSizeF space);

// Owls and study items scattered behind a page while the window's design is the aurora with
// the owl illustrations; under any other design it is hidden and takes no space. Pointer
// input passes through it to what lies behind.
class MirelOwlScatter : public QWidget {
    Q_OBJECT
public:
    static constexpr double kOpacity = 0.7;

    MirelOwlScatter(WindowLook& look, int seed, int count, QWidget* parent = nullptr);

    int seed() const { return m_seed; }
    int count() const { return m_count; }
    // What the scatter shows at its current size (nothing while hidden by the design).
    QList<OwlPlacement> placements() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followDesign();
    bool active() const;
    // Decodes the pictures this seed shows on a pool thread, once, so that the first paint
    // only draws them.
    void preparePictures();

    QPointer<WindowLook> m_look;
    int m_seed;
    int m_count;
    QImage m_layer;
    std::shared_future<QHash<QString, QImage>> m_pictures;
    // The layer for the last size, drawn on the pool.
    std::future<QImage> m_nextLayer;
    QSize m_nextSize;
    qreal m_nextRatio = 0;
};

} // namespace tavora
