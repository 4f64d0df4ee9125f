/*
 * Shows a row of pictures cropped into equal tiles and, on a click, a viewer over the whole window
 * that pages through all of them. Both widgets keep loaded pictures by index: asset bytes are
 * decoded on the spot, while web pictures come later from a coroutine that calls setTilePicture or
 * setPicture. The strip loads its tiles when it is made, the viewer a page when it is first shown.
 * SiteImagePager holds the viewer's position and refuses moves outside the list.
 */
#include "site_picture_strip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "site_blocks_look.h"
#include "site_picture_fetch.h"
#include "src/core/async.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::sites {
namespace {

constexpr double kStripGap = 4;
constexpr double kStripRadius = 14;

// Only shrinks: 3000 x 1500 at a side of 1024 becomes 1024 x 512, while a smaller picture keeps
// its size.
QImage stripShownPicture(QImage picture, int side)
{
    if (picture.width() > side || picture.height() > side)
        picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

// Gives none both for a source that is not an asset and for bytes that do not decode, so callers
// can go on to test for a web source.
std::optional<QImage> stripDecodedAsset(const SitePictureSource& source, int side)
{
    const auto* asset = std::get_if<PictureFromAsset>(&source);
    if (!asset)
        return std::nullopt;
    std::optional<QImage> decoded = decodeSitePicture(asset->bytes);
    if (!decoded)
        return std::nullopt;
    return stripShownPicture(std::move(*decoded), side);
}

// A web source does not count as broken, loaded or not. An asset is decoded anew on each call, so
// the paint methods look into their picture maps first.
bool stripIsBroken(const SitePictureSource& source)
{
    if (std::holds_alternative<PictureWithoutSource>(source))
        return true;
    // Bytes that do not decode are as good as none.
    if (const auto* asset = std::get_if<PictureFromAsset>(&source))
        return !decodeSitePicture(asset->bytes);
    return false;
}

// The strip may be gone when the download ends; the QPointer is then null and the picture is
// dropped. The parameters are taken by value because the coroutine outlives the call that started
// it.
QCoro::Task<> loadStripPicture(QPointer<SitePictureStrip> strip, QNetworkAccessManager* network,
                               QUrl url, int tile)
{
    auto fetching = fetchSitePicture(network, std::move(url));
    const std::optional<QImage> picture = co_await fetching;
    if (strip && picture)
        strip->setTilePicture(tile, stripShownPicture(*picture, 1024));
}

// Works like loadStripPicture for the viewer, which closing deletes, perhaps in the middle of a
// download.
QCoro::Task<> loadViewerPicture(QPointer<PublishedImageViewer> viewer,
                                QNetworkAccessManager* network, QUrl url, int index)
{
    auto fetching = fetchSitePicture(network, std::move(url));
    const std::optional<QImage> picture = co_await fetching;
    if (viewer && picture)
        viewer->setPicture(index, stripShownPicture(*picture, kSiteShownPictureSide));
}

void drawStripIcon(QPainter& painter, const QRectF& area, const QString& name, const QColor& color,
                   int size)
{
    const QIcon icon = makeIcon(name, color, size);
    if (icon.isNull())
        return;
    const QRect target(int(area.center().x() - size / 2.0), int(area.center().y() - size / 2.0),
                       size, size);
    icon.paint(&painter, target);
}

} // namespace

// ---- pager

SiteImagePager::SiteImagePager(int count, int initialIndex)
    : m_count(std::max(0, count)),
      m_index(m_count == 0 ? 0 : std::clamp(initialIndex, 0, m_count - 1))
{
}

// False for the current page too, so showPage refreshes only after a real move. Callers can pass
// the index plus or minus one without looking at the ends.
bool SiteImagePager::moveTo(int index)
{
    if (index < 0 || index >= m_count || index == m_index)
        return false;
    m_index = index;
    return true;
}

QString SiteImagePager::counter() const
{
    if (m_count == 0)
        return {};
    // The index counts from zero and the text from one: index 0 of 3 reads "1 of 3".
    return QString::number(m_index + 1) + QStringLiteral(" of ") + QString::number(m_count);
}

QRectF siteFittedRect(const QSizeF& picture, const QRectF& area, double margin)
{
    const QRectF inner = area.adjusted(margin, margin, -margin, -margin);
    if (picture.isEmpty() || inner.width() <= 0 || inner.height() <= 0)
        return {};
    // Small pictures are enlarged as well: 400 x 200 in an area of 1000 x 700 with a margin of 50
    // has 900 x 600 to fill and becomes 900 x 450, with 75 left above and below.
    const QSizeF fitted = picture.scaled(inner.size(), Qt::KeepAspectRatio);
    return QRectF(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                  fitted.width(), fitted.height());
}

// ---- full-screen viewer

PublishedImageViewer::PublishedImageViewer(std::vector<SitePictureSource> images, int initialIndex,
                                           QNetworkAccessManager* network, QWidget* window)
    : QWidget(window), m_images(std::move(images)), m_pager(int(m_images.size()), initialIndex),
      m_network(network)
{
    setObjectName(QStringLiteral("sitePictureViewer"));
    // Closing deletes the viewer, so a pointer from open must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("sitePictureCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setAlignment(Qt::AlignCenter);
    // The label spans the full width at the top; letting the mouse through keeps it from taking
    // clicks meant for the close button.
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSiteTextColor(m_counter, kSiteViewerText);
    QFont counterFont = m_counter->font();
    counterFont.setPixelSize(15);
    counterFont.setWeight(QFont::DemiBold);
    m_counter->setFont(counterFont);
    m_close = new IconButton(QStringLiteral("close"), QStringLiteral("Close"), this);
    m_close->setColor(QColor::fromRgba(kSiteViewerText));
    connect(m_close, &IconButton::clicked, this, &QWidget::close);
    m_previous = new IconButton(QStringLiteral("chevron_left"), QStringLiteral("Previous"), this);
    m_previous->setColor(QColor::fromRgba(kSiteViewerText));
    connect(m_previous, &IconButton::clicked, this, [this] { showPage(m_pager.index() - 1); });
    m_next = new IconButton(QStringLiteral("chevron_right"), QStringLiteral("Next"), this);
    m_next->setColor(QColor::fromRgba(kSiteViewerText));
    connect(m_next, &IconButton::clicked, this, [this] { showPage(m_pager.index() + 1); });
    if (window) {
        // The viewer is a child of the window, and no layout resizes it; the filter tells it when
        // the window changes size.
        window->installEventFilter(this);
        setGeometry(window->rect());
    }
    // Comes last, as it uses the counter, the buttons and the geometry set above.
    refresh();
}

// Covers the anchor's whole window, not just the anchor. The viewer is raised above its siblings
// and takes the focus, without which the arrow keys and Escape would not reach it.
PublishedImageViewer* PublishedImageViewer::open(std::vector<SitePictureSource> images,
                                                 int initialIndex, QNetworkAccessManager* network,
                                                 QWidget* anchor)
{
    auto* viewer =
        new PublishedImageViewer(std::move(images), initialIndex, network, anchor->window());
    viewer->raise();
    viewer->show();
    viewer->setFocus();
    return viewer;
}

QString PublishedImageViewer::counterText() const
{
    return m_pager.counter();
}

bool PublishedImageViewer::isBroken(int index) const
{
    if (index < 0 || index >= int(m_images.size()))
        return true;
    return stripIsBroken(m_images[std::size_t(index)]);
}

void PublishedImageViewer::showPage(int index)
{
    if (m_pager.moveTo(index))
        refresh();
}

// A download may end after the visitor has turned the page; its picture is kept under its own
// index for when they come back.
void PublishedImageViewer::setPicture(int index, const QImage& picture)
{
    m_pictures.insert(index, picture);
    update();
}

// Loads a page at most once. The index is marked before the work starts, so turning back and forth
// starts no second download, and a failed one is not repeated.
void PublishedImageViewer::ensurePicture(int index)
{
    if (index < 0 || index >= int(m_images.size()) || m_requested.contains(index))
        return;
    m_requested.insert(index);
    const SitePictureSource& source = m_images[std::size_t(index)];
    if (std::optional<QImage> decoded = stripDecodedAsset(source, kSiteShownPictureSide)) {
        m_pictures.insert(index, std::move(*decoded));
    } else if (const auto* web = std::get_if<PictureFromNetwork>(&source); web && m_network) {
        detach(loadViewerPicture(QPointer<PublishedImageViewer>(this), m_network, web->url, index),
               QStringLiteral("site picture"));
    }
}

void PublishedImageViewer::refresh()
{
    ensurePicture(m_pager.index());
    m_counter->setText(counterText());
    // At the ends the button that would lead nowhere is hidden; an empty list, with index 0 and
    // count 0, hides both.
    m_previous->setVisible(m_pager.index() > 0);
    m_next->setVisible(m_pager.index() + 1 < m_pager.count());
    placeControls();
    update();
}

// Empty until the current page's picture has been loaded.
QRectF PublishedImageViewer::pictureRect() const
{
    const auto it = m_pictures.constFind(m_pager.index());
    if (it == m_pictures.cend())
        return {};
    return siteFittedRect(it->deviceIndependentSize(), QRectF(rect()), kSiteViewerMargin);
}

// The positions depend on the widget's size, so resizeEvent runs this as well as refresh.
void PublishedImageViewer::placeControls()
{
    m_counter->setGeometry(0, 12, width(), 28);
    m_close->move(width() - m_close->sizeHint().width() - 8, 8);
    const int middle = height() / 2 - m_previous->sizeHint().height() / 2;
    m_previous->move(4, middle);
    m_next->move(width() - m_next->sizeHint().width() - 4, middle);
}

void PublishedImageViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kSiteViewerBackdrop));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int index = m_pager.index();
    // While a web picture is still loading, neither branch applies and only the backdrop shows.
    if (const auto it = m_pictures.constFind(index); it != m_pictures.cend()) {
        painter.drawImage(pictureRect(), *it);
    } else if (isBroken(index)) {
        drawStripIcon(painter, QRectF(rect()), QStringLiteral("broken_image"),
                      QColor::fromRgba(kSiteViewerBroken), 96);
    }
}

void PublishedImageViewer::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Left:
        // At the first page this asks for -1, which the pager refuses, so the key does nothing
        // there.
        showPage(m_pager.index() - 1);
        return;
    case Qt::Key_Right:
        showPage(m_pager.index() + 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PublishedImageViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

bool PublishedImageViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only watched: the base class's result is returned, so the window still handles
    // its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// ---- strip

SitePictureStrip::SitePictureStrip(std::vector<SitePictureSource> sources, int height,
                                   const StudySiteThemeSpec& theme, QNetworkAccessManager* network,
                                   QWidget* parent)
    : QWidget(parent), m_sources(std::move(sources)), m_theme(theme), m_network(network)
{
    setObjectName(QStringLiteral("sitePictureStrip"));
    setFixedHeight(height);
    setMinimumWidth(60);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only sources that have a tile are loaded here; those behind the overflow count wait until
    // the viewer reaches them.
    for (int i = 0; i < tileCount(); ++i) {
        const SitePictureSource& source = m_sources[std::size_t(i)];
        if (std::optional<QImage> decoded = stripDecodedAsset(source, 1024)) {
            m_pictures.insert(i, std::move(*decoded));
        } else if (const auto* web = std::get_if<PictureFromNetwork>(&source); web && network) {
            detach(loadStripPicture(QPointer<SitePictureStrip>(this), network, web->url, i),
                   QStringLiteral("site picture"));
        }
    }
    // The cursor belongs to the whole strip, so one tile that can be opened is enough to set it.
    for (int i = 0; i < tileCount(); ++i) {
        if (!std::holds_alternative<PictureWithoutSource>(m_sources[std::size_t(i)])) {
            setCursor(Qt::PointingHandCursor);
            break;
        }
    }
}

// An index without a tile is not broken here, whereas the viewer's isBroken answers true for an
// index outside its list.
bool SitePictureStrip::tileIsBroken(int tile) const
{
    if (tile < 0 || tile >= tileCount())
        return false;
    return !m_pictures.contains(tile) && stripIsBroken(m_sources[std::size_t(tile)]);
}

QString SitePictureStrip::overflowText() const
{
    // Counts the pictures beyond the last tile, not the one under the overlay: two more sources
    // than kSiteStripTiles give "+2".
    const int more = int(m_sources.size()) - kSiteStripTiles;
    return more > 0 ? QStringLiteral("+%1").arg(more) : QString();
}

QRectF SitePictureStrip::tileRect(int tile) const
{
    const int count = tileCount();
    if (count == 0 || tile < 0 || tile >= count)
        return {};
    // The gaps come off first: 308 wide with three tiles leaves 300, so each is 100 wide and they
    // start at 0, 104 and 208. A strip narrower than its gaps gives tiles of zero width.
    const double width = (double(this->width()) - kStripGap * (count - 1)) / count;
    return QRectF(tile * (width + kStripGap), 0, std::max(0.0, width), height());
}

void SitePictureStrip::setTilePicture(int tile, const QImage& picture)
{
    if (tile < 0 || tile >= tileCount())
        return;
    m_pictures.insert(tile, picture);
    update();
}

PublishedImageViewer* SitePictureStrip::openTile(int tile)
{
    if (tile < 0 || tile >= tileCount() ||
        std::holds_alternative<PictureWithoutSource>(m_sources[std::size_t(tile)]))
        return nullptr;
    // The viewer gets the full list, so the tile number is also its page, and the pictures behind
    // the overflow count can be reached.
    return PublishedImageViewer::open(m_sources, tile, m_network, this);
}

void SitePictureStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kStripRadius, kStripRadius);
    // The clip rounds the corners of the strip as a whole; tile edges at the gaps stay straight.
    painter.setClipPath(clip);
    for (int i = 0; i < tileCount(); ++i) {
        const QRectF area = tileRect(i);
        painter.fillRect(area, QColor::fromRgba(m_theme.surfaceTint));
        if (const auto it = m_pictures.constFind(i); it != m_pictures.cend()) {
            // Cover the tile: scale to the larger ratio and crop around the centre.
            const QSizeF picture = it->size();
            // A 400 x 200 picture in a tile of 100 x 100 has ratios 0.25 and 0.5; taking 0.5 shows
            // 200 x 200 of it, cut from x = 100.
            const double ratio =
                std::max(area.width() / picture.width(), area.height() / picture.height());
            const QSizeF shown(area.width() / ratio, area.height() / ratio);
            const QRectF source((picture.width() - shown.width()) / 2,
                                (picture.height() - shown.height()) / 2, shown.width(),
                                shown.height());
            painter.drawImage(area, *it, source);
        } else if (tileIsBroken(i) && (i < kSiteStripTiles - 1 || overflowText().isEmpty())) {
            // Left out on the last tile when that carries the overflow count, which would be drawn
            // over the icon.
            drawStripIcon(painter, area, QStringLiteral("broken_image"),
                          QColor::fromRgba(m_theme.mutedText), 36);
        }
        if (i == kSiteStripTiles - 1 && !overflowText().isEmpty()) {
            painter.fillRect(area, QColor::fromRgba(kSiteTileOverlay));
            QFont font = painter.font();
            font.setPixelSize(34);
            font.setWeight(QFont::Bold);
            painter.setFont(font);
            painter.setPen(QColor::fromRgba(kSiteViewerText));
            painter.drawText(area, Qt::AlignCenter, overflowText());
        }
    }
}

void SitePictureStrip::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes the strip receive the matching release, which is where a tile
    // opens.
    event->accept();
}

void SitePictureStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A release in a gap, or after dragging off the strip, hits no tile and opens nothing.
    for (int i = 0; i < tileCount(); ++i) {
        if (tileRect(i).contains(event->position())) {
            openTile(i);
            return;
        }
    }
}

} // namespace tavora::sites
