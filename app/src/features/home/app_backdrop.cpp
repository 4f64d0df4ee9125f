/*
 * Turns a backdrop option into a picture in two steps: the option is mapped once to a layer, and
 * the constructor then creates the child widgets or loads the image that this layer needs.
 * Painting fills the base, and the child widgets draw themselves over it. Image backdrops also
 * keep a scaled copy that a resize discards and the next paint rebuilds.
 */
#include "app_backdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

#include "crystalline_glass_wallpaper.h"
#include "home_look.h"
#include "src/shared/widgets/floating_blobs.h"
#include "src/shared/widgets/theme.h"
#include "src/shell/mirel_owl_scatter.h"

namespace tavora::home {

namespace {

constexpr auto kMinimalId = "mirel_minimal";
// Not among the options offered; drawn when a stored or future option names it.
constexpr auto kCrystallineId = "crystalline_waters";
constexpr int kOwlSeed = 0;
constexpr int kOwlCount = 10;

// Spaces the colours evenly from the top left to the bottom right corner: three colours land at 0,
// 0.5 and 1. Needs at least two colours, because the last index is the divisor.
void fillDiagonal(QPainter& painter, const QRectF& area, std::initializer_list<QRgb> colors)
{
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    const auto last = qsizetype(colors.size()) - 1;
    qsizetype i = 0;
    for (const QRgb color : colors)
        gradient.setColorAt(double(i++) / double(last), QColor::fromRgb(color));
    painter.fillRect(area, gradient);
}

} // namespace

// The kind is decided first and the id counts only within it, so "mirel_minimal" given as an image
// is still drawn as an image. Coded and aurora options with other ids fall through to the plain
// aurora.
BackdropLayer backdropLayerFor(const HomeBackdropOption& option)
{
    switch (option.kind) {
    case HomeBackdropKind::image:
        return BackdropLayer::image;
    case HomeBackdropKind::coded:
        if (option.id == QLatin1String(kMinimalId))
            return BackdropLayer::mirelMinimal;
        if (option.id == QLatin1String(kCrystallineId))
            return BackdropLayer::crystalline;
        break;
    case HomeBackdropKind::aurora:
        if (option.id == QLatin1String(kDefaultBackdropId))
            return BackdropLayer::mirelAurora;
        break;
    }
    return BackdropLayer::aurora;
}

// The asset path is stored without the resource prefix, which is added here. A null result is what
// makes an image backdrop show its fallback.
QImage backdropImage(const std::optional<QString>& assetPath)
{
    if (!assetPath || assetPath->isEmpty())
        return {};
    return QImage(QStringLiteral(":/") + *assetPath);
}

AppBackdrop::AppBackdrop(WindowLook& look, HomeBackdropOption option, QWidget* parent)
    : QWidget(parent), m_option(std::move(option)), m_layer(backdropLayerFor(m_option))
{
    setObjectName(QStringLiteral("appBackdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt does not clear the area before painting, so each branch of paintEvent has to fill the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    switch (m_layer) {
    case BackdropLayer::mirelAurora:
        // Later siblings stack higher, so the owls lie over the shapes.
        m_layers << new FloatingBlobs(false, this)
                 << new MirelOwlScatter(look, kOwlSeed, kOwlCount, this);
        break;
    case BackdropLayer::aurora:
        m_layers << new FloatingBlobs(false, this);
        break;
    case BackdropLayer::crystalline:
        m_layers << new CrystallineGlassWallpaper(this);
        break;
    case BackdropLayer::image:
        m_image = backdropImage(m_option.assetPath);
        break;
    case BackdropLayer::mirelMinimal:
        break;
    }
    for (QWidget* layer : std::as_const(m_layers))
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppBackdrop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The crop fits only the old size; the next paintImage makes a new one.
    m_covered = QImage();
    for (QWidget* layer : std::as_const(m_layers))
        if (layer)
            layer->setGeometry(rect());
}

void AppBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    switch (m_layer) {
    case BackdropLayer::mirelAurora:
    case BackdropLayer::aurora:
        fillDiagonal(painter, rect(), {homelook::kAuroraFrom, homelook::kAuroraTo});
        break;
    case BackdropLayer::mirelMinimal:
        painter.fillRect(rect(), QColor::fromRgb(homelook::kMinimalPaper));
        break;
    case BackdropLayer::image:
        paintImage(painter);
        break;
    case BackdropLayer::crystalline:
        painter.fillRect(rect(), homelook::backdropBase());
        break;
    }
}

void AppBackdrop::paintImage(QPainter& painter)
{
    painter.fillRect(rect(), homelook::backdropBase());
    if (m_image.isNull()) {
        paintFallback(painter);
    } else {
        // Scaling is slow, so it runs only when the size has changed. A 1600 x 900 picture on 800
        // x 600 becomes about 1066 x 600 and loses 133 px on each side.
        if (m_covered.size() != size() && !size().isEmpty()) {
            const QImage scaled =
                m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            m_covered = scaled.copy((scaled.width() - width()) / 2,
                                    (scaled.height() - height()) / 2, width(), height());
        }
        painter.drawImage(0, 0, m_covered);
    }
    // Laid on last, so it darkens the fallback's title as well as the picture.
    QColor veil = homelook::backdropBase();
    veil.setAlphaF(float(kVeilOpacity));
    painter.fillRect(rect(), veil);
}

void AppBackdrop::paintFallback(QPainter& painter)
{
    fillDiagonal(painter, rect(),
                 {homelook::kFallbackFrom, homelook::kFallbackMiddle, homelook::kFallbackTo});
    painter.setPen(homelook::onAccent());
    painter.setFont(Theme::of(this).font(TextRole::Headline, QFont::DemiBold));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_option.title);
}

} // namespace tavora::home
