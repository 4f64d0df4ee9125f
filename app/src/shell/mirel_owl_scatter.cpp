/*
 * Scatters faint pictures over a widget while the aurora backdrop is chosen, the same way each
 * time for the same seed, count and size. mirelOwlScatterLayout is the one source of positions: it
 * serves the choice of pictures to decode, the drawing and placements(). Decoding and drawing run
 * on the global thread pool: followDesign or a resize starts the decoding, a resize also starts a
 * layer, and paintEvent picks that layer up or draws one itself. The workers get copies of their
 * inputs and never touch the widget, so they may finish after it is gone.
 */
#include "src/shell/mirel_owl_scatter.h"

#include <QPainter>
#include <QThreadPool>
#include <QtMath>
#include <algorithm>
#include <memory>
#include <utility>

#include "src/providers/home_state.h"
#include "src/providers/window_look.h"
#include "src/shared/widgets/seeded_random.h"

namespace tavora {

namespace {

constexpr auto kAuroraBackdropId = "aurora_mirel";

// Any thread: the scatter's pictures at `size`, in one transparent layer.
QImage drawOwlLayer(int seed, int count, QSize size, qreal ratio,
                    const QHash<QString, QImage>& pictures)
{
    // Sized in device pixels while the painter works in logical ones: 400 x 300 at ratio 2 makes
    // an 800 x 600 image that is still painted on as 400 x 300. A QImage, unlike a QPixmap, can be
    // drawn on outside the GUI thread.
    QImage layer(size * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(MirelOwlScatter::kOpacity);
    for (const OwlPlacement& p : mirelOwlScatterLayout(seed, count, QSizeF(size))) {
        const QImage picture = pictures.value(p.asset);
        // A picture that is missing or failed to load is left out; this also keeps the division by
        // its width below from meeting a zero.
        if (picture.isNull())
            continue;
        // Keeps the picture's proportions: a 200 x 300 picture placed 100 wide becomes 150 high.
        const double height = p.width * picture.height() / picture.width();
        painter.save();
        // Moves the origin to the picture's centre, so that turning and mirroring happen around
        // its middle; hence the target rectangle starts at minus half its size.
        painter.translate(p.left + p.width / 2, p.top + height / 2);
        painter.rotate(qRadiansToDegrees(p.turn));
        if (p.mirrored)
            painter.scale(-1, 1);
        painter.drawImage(QRectF(-p.width / 2, -height / 2, p.width, height), picture);
        painter.restore();
    }
    return layer;
}

} // namespace

// The order matters: the list is the input of the seeded shuffle, so adding, removing or moving a
// name can change what existing seeds show.
QStringList mirelAuroraAssets()
{
    return {
        QStringLiteral("lib/assets/mirel_aurora/owl_crystal_ball.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_wings_spread.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_flying_side.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_laptop.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_books_stack.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_reading_back.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_flying_books.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_portrait.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_statue.png"),
        QStringLiteral("lib/assets/mirel_aurora/owl_weightlifter.png"),
        QStringLiteral("lib/assets/mirel_aurora/item_flashcards.png"),
        QStringLiteral("lib/assets/mirel_aurora/item_compass.png"),
        QStringLiteral("lib/assets/mirel_aurora/item_notebook.png"),
        QStringLiteral("lib/assets/mirel_aurora/item_ruler.png"),
        QStringLiteral("lib/assets/mirel_aurora/item_mind_map.png"),
    };
}

// A name without a resource gives a null image, which stays null when its format is converted and
// is then skipped in drawing.
QImage mirelAuroraPicture(const QString& asset)
{
    // The pictures are compiled in as resources under their own names.
    return QImage(QStringLiteral(":/") + asset);
}

QList<OwlPlacement> mirelOwlScatterLayout(int seed, int count, QSizeF space)
{
    SeededRandom random(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
    QStringList assets = mirelAuroraAssets();
    // Shuffles the whole list even if few pictures are shown. The draws used up here therefore do
    // not depend on the count, and a larger count adds pictures without moving the earlier ones.
    for (qsizetype i = assets.size() - 1; i >= 1; --i)
        std::swap(assets[i], assets[random.nextInt(static_cast<int>(i) + 1)]);

    // No picture is shown twice: a count of 40 gives all 15, and a negative one gives none.
    const qsizetype shown = std::clamp<qsizetype>(count, 0, assets.size());
    const double w = space.width();
    const double h = space.height();
    QList<OwlPlacement> placements;
    placements.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) {
        OwlPlacement p;
        p.asset = assets[i];
        // The draws are taken in this order; changing it moves every picture.
        p.left = random.nextDouble() * w * 0.78;
        p.top = random.nextDouble() * h * 0.82;
        // For draws from 0 to 1 the width is 13 to 28 percent of the space, so 130 to 280 in a
        // space 1000 wide. With a left edge of up to 780, a picture may reach past the right side.
        p.width = (random.nextDouble() * 0.15 + 0.13) * w;
        // In radians, at most 0.325 either way, or about 18.6 degrees; drawOwlLayer converts it
        // for the painter.
        p.turn = (random.nextDouble() - 0.5) * 0.65;
        p.mirrored = random.nextInt(2) == 0;
        placements.append(p);
    }
    return placements;
}

MirelOwlScatter::MirelOwlScatter(WindowLook& look, int seed, int count, QWidget* parent)
    : QWidget(parent), m_look(&look), m_seed(seed), m_count(count)
{
    setObjectName(QStringLiteral("mirelOwlScatter"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(&look, &WindowLook::changed, this, &MirelOwlScatter::followDesign);
    // The signal reports later changes only, so the current design has to be applied once by hand.
    followDesign();
}

bool MirelOwlScatter::active() const
{
    return m_look && m_look->backdrop().id == QLatin1String(kAuroraBackdropId);
}

void MirelOwlScatter::followDesign()
{
    setVisible(active());
    // The pictures are decoded only for the design that shows them.
    if (active())
        preparePictures();
    update();
}

void MirelOwlScatter::preparePictures()
{
    // A valid future means that the decoding has been started, perhaps not finished; the pictures
    // are thus decoded once per widget.
    if (m_pictures.valid())
        return;
    // Which pictures the seed shows does not depend on the size.
    QStringList assets;
    for (const OwlPlacement& p : mirelOwlScatterLayout(m_seed, m_count, QSizeF(1, 1)))
        assets.append(p.asset);
    // The promise can only be moved, while the pool's function has to be copyable, hence the
    // shared pointer. It also keeps the promise alive until the worker has set it. The future is
    // shared because several layers may read the same pictures.
    auto decoded = std::make_shared<std::promise<QHash<QString, QImage>>>();
    m_pictures = decoded->get_future().share();
    QThreadPool::globalInstance()->start([decoded, assets] {
        QHash<QString, QImage> pictures;
        for (const QString& asset : assets)
            pictures.insert(asset, mirelAuroraPicture(asset).convertToFormat(
                                       QImage::Format_ARGB32_Premultiplied));
        decoded->set_value(std::move(pictures));
    });
}

QList<OwlPlacement> MirelOwlScatter::placements() const
{
    if (!active())
        return {};
    return mirelOwlScatterLayout(m_seed, m_count, QSizeF(size()));
}

void MirelOwlScatter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!active() || size().isEmpty())
        return;
    // Drawn on the pool once the size is known, long before the page above is first painted.
    preparePictures();
    auto layer = std::make_shared<std::promise<QImage>>();
    // Replaces the layer of an earlier size. Its worker still finishes, but the result is dropped.
    // Size and ratio are kept beside the future so that paintEvent can tell whether the layer
    // fits.
    m_nextLayer = layer->get_future();
    m_nextSize = size();
    m_nextRatio = devicePixelRatioF();
    // The worker waits in pictures.get() until the decoding is done. preparePictures has to be
    // called first, so that the decoding is queued ahead of this task and runs even if the pool
    // has a single thread.
    QThreadPool::globalInstance()->start([layer, pictures = m_pictures, seed = m_seed,
                                          count = m_count, size = m_nextSize, ratio = m_nextRatio] {
        layer->set_value(drawOwlLayer(seed, count, size, ratio, pictures.get()));
    });
}

void MirelOwlScatter::paintEvent(QPaintEvent*)
{
    if (!active() || size().isEmpty())
        return;
    // The pictures stay put while the page above them repaints: draw them once per size.
    const qreal ratio = devicePixelRatioF();
    if (m_layer.deviceIndependentSize() != QSizeF(size()) || m_layer.devicePixelRatio() != ratio) {
        if (m_nextLayer.valid() && m_nextSize == size() && m_nextRatio == ratio) {
            // Waits if the worker is still drawing, which takes no longer than starting the same
            // layer over.
            m_layer = m_nextLayer.get();
        } else {
            // Taken when no prepared layer fits, for example after a change of pixel ratio without
            // a resize. The decoding must have been started before get(), as a future without a
            // state cannot be waited for.
            preparePictures();
            m_layer = drawOwlLayer(m_seed, m_count, size(), ratio, m_pictures.get());
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_layer);
}

} // namespace tavora
