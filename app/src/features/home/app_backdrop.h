#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "src/providers/home_state.h"

namespace tavora::home {

// The kinds of picture a backdrop option is drawn with.
enum class BackdropLayer {
    mirelAurora,  // the aurora gradient with the floating shapes and the owls
    aurora,       // the same without owls
    mirelMinimal, // a flat warm grey
    image,        // a picture under a dark veil (a titled gradient when it is missing)
    crystalline,  // the moving glass wallpaper, for an option the app does not offer
};

BackdropLayer backdropLayerFor(const HomeBackdropOption& option);

// The picture compiled in under `assetPath`; null when there is none or it cannot be read.
QImage backdropImage(const std::optional<QString>& assetPath);

// The full-window picture behind the home page and the learning pages for one backdrop
// option. Static (but for the glass wallpaper) and takes no input.
class AppBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr double kVeilOpacity = 0.32;

    AppBackdrop(WindowLook& look, HomeBackdropOption option, QWidget* parent = nullptr);

    const HomeBackdropOption& option() const { return m_option; }
    BackdropLayer layer() const { return m_layer; }
    // An image backdrop whose picture is missing draws the titled gradient instead.
    bool showsFallback() const { return m_layer == BackdropLayer::image && m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintImage(QPainter& painter);
    void paintFallback(QPainter& painter);

    HomeBackdropOption m_option;
    BackdropLayer m_layer;
    QImage m_image;
    QImage m_covered; // m_image scaled and cropped to the current size
    QList<QPointer<QWidget>> m_layers;
};

} // namespace tavora::home
