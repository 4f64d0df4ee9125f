/*
 * Draws a note's pictures as one rounded picture or a row of tiles with a caption, and lets the
 * user resize, add, crop and page through them. Painting asks ImageCache for a path: a local file
 * is decoded on the spot, while a remote one is downloaded and announced later through the cache's
 * onLoaded callback, which repaints. That callback is a single slot shared by the block and its
 * full-screen viewer, so the viewer takes it over and the block takes it back on closing. Edits go
 * straight into the shared ImageContent, then the children are laid out again and the change is
 * reported.
 */
#include "src/features/notes/blocks/image/image_block_view.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/notes_look.h"
#include "src/shared/widgets/dialog_answer.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/icon_font.h"

namespace tavora::notes::canvas {

namespace {

constexpr int kCaptionGap = 8;
constexpr int kHandleSize = 20;
// How far the resize handle sticks out past the picture's corner. The block's height includes it,
// so the handle isn't cut off at the bottom.
constexpr int kHandleOutside = 8;
constexpr double kTileGap = 4;
// Offset between the stacked sheets behind a collection. tileRects() and paintEvent() both reserve
// two steps, 16 px, at the right and bottom, so they must change together.
constexpr double kLayerStep = 8;

// Needed ahead of std::clamp, which lets NaN through because every comparison with NaN is false.
double finiteOrImage(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Window-modal over the anchor's window, which it belongs to, as the photo chooser.
QCoro::Task<std::optional<QByteArray>> runCropDialog(QPointer<QWidget> anchor, QByteArray bytes)
{
    auto* dialog = new CropDialog(bytes, dialogOwner(anchor));
    const QPointer<CropDialog> guard(dialog);
    auto answer = dialogResult(dialog);
    co_await std::move(answer);
    // The dialog can be destroyed while this coroutine is suspended, so only the guard may be used
    // after the wait.
    if (!guard)
        co_return std::nullopt;
    const std::optional<QByteArray> result = guard->result();
    guard->deleteLater();
    co_return result;
}

QColor black(double opacity)
{
    QColor c(Qt::black);
    c.setAlphaF(opacity);
    return c;
}

// The picture scaled to cover `cell` (or to fit inside it), clipped to it.
void drawPicture(QPainter& painter, const QImage& image, const QRectF& cell, bool fit)
{
    if (image.isNull() || cell.isEmpty())
        return;
    // A 400x200 picture in a 100x100 cell becomes 200x100 when covering, with 50 px cut off at
    // either side, and 100x50 when fitting, with empty bands above and below.
    const QSizeF scaled =
        QSizeF(image.size())
            .scaled(cell.size(), fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    const QRectF target(cell.center().x() - scaled.width() / 2,
                        cell.center().y() - scaled.height() / 2, scaled.width(), scaled.height());
    painter.save();
    // Intersecting keeps the rounded clip that the caller has set; replacing it would let square
    // picture corners show.
    painter.setClipRect(cell, Qt::IntersectClip);
    painter.drawImage(target, image);
    painter.restore();
}

// The placeholder, the error view or the picture of one cache entry.
void drawEntry(QPainter& painter, const QString& path, ImageCache& cache, const QRectF& cell,
               bool fit, const QColor& textColor)
{
    // Draws an icon whose box ends 8 px below the cell's centre, with the text starting 12 px
    // below it. The painter is saved around it because pen and font change.
    auto note = [&](const char* icon, const QString& text) {
        painter.save();
        painter.setPen(textColor);
        painter.setFont(iconFont(32));
        const QRectF upper(cell.left(), cell.top(), cell.width(), cell.height() / 2 + 8);
        painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom,
                         iconText(QString::fromLatin1(icon)));
        QFont f = painter.font();
        // Starts again from the default font, since the words would otherwise be drawn with the
        // icon font.
        f = QFont();
        f.setPixelSize(13);
        painter.setFont(f);
        const QRectF lower(cell.left(), cell.center().y() + 12, cell.width(), 24);
        painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, text);
        painter.restore();
    };
    if (path.isEmpty())
        return note("image", QStringLiteral("No image selected"));
    // The first paint of a path is what starts its loading. The reference is used up before the
    // next get(), which may insert another entry.
    const ImageCache::Entry& entry = cache.get(path);
    switch (entry.status) {
    // While a download runs the icon stands alone; a repaint follows through onLoaded.
    case ImageCache::Status::pending:
        return note("image", QString());
    case ImageCache::Status::failed:
        return note("broken_image", QStringLiteral("Failed to load image"));
    case ImageCache::Status::ready:
        drawPicture(painter, entry.image, cell, fit);
        return;
    }
}

// A white circle with a soft shadow around an 18 px icon.
class ImageControlButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In a 34x34 button this leaves a 30x30 circle. The shadow, moved 2 px down, then ends 1
        // px above the lower edge, so the widget's bounds don't cut it.
        const QRectF circle = QRectF(rect()).adjusted(2, 1, -2, -3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(black(0.18));
        painter.drawEllipse(circle.translated(0, 2));
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        painter.setPen(black(0.75));
        painter.setFont(font());
        painter.drawText(circle, Qt::AlignCenter, text());
    }
};

QToolButton* roundButton(QWidget* parent, const char* icon, const QString& tooltip)
{
    auto* button = new ImageControlButton(parent);
    button->setText(iconText(QString::fromLatin1(icon)));
    button->setFont(iconFont(18));
    button->setToolTip(tooltip);
    // The button's text is only an icon name or glyph, so assistive tools need the tooltip's words
    // instead.
    button->setAccessibleName(tooltip);
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The widest a picture may be in the given space. A width that is zero, negative or not finite
// counts as unknown and gives the maximum, so callers can divide by the result.
double imageWidthLimit(double available)
{
    if (!std::isfinite(available) || available <= 0)
        return kImageMaxWidth;
    return std::min(available, kImageMaxWidth);
}

// The fraction at which a picture is exactly kImageMinWidth wide. Were that minimum 100, a limit
// of 400 would give 0.25. In a narrower space it is 1.0, which keeps the lower bound of the
// callers' clamps from rising above the upper one.
double imageLeastFraction(double widthLimit)
{
    return widthLimit > kImageMinWidth ? kImageMinWidth / widthLimit : 1.0;
}

// The stored width is a fraction of the limit, not pixels, so the picture follows the page. With a
// limit of 500, a fraction of 0.8 gives 400 unless the minimum is larger. A fraction that isn't
// finite counts as 0.8.
double imageDisplayWidth(double available, double fraction)
{
    const double limit = imageWidthLimit(available);
    return limit * std::clamp(finiteOrImage(fraction, 0.8), imageLeastFraction(limit), 1.0);
}

// Splits a collection into tiles shown, pictures hidden and sheets drawn behind. Five pictures at
// a width of 600 give 3 visible, 2 hidden and 2 layers; at 400 they give 2 visible, 3 hidden and
// still 2 layers. A count of zero or less shows nothing.
CollectionLayout collectionLayout(int count, double displayWidth)
{
    CollectionLayout out;
    if (count <= 1) {
        out.visible = std::max(count, 0);
        return out;
    }
    const int most = displayWidth >= 520 ? 3 : displayWidth >= 320 ? 2 : 1;
    out.visible = std::min(count, most);
    out.hidden = count - out.visible;
    out.layers = std::min(out.hidden, 2);
    return out;
}

// Keeps a height in range and pulls it to the picture's natural height when closer than 12 px. At
// width 400 and ratio 2 the natural height is 200, so 190 becomes 200 but 188 stays, as long as
// the limits allow both. Without a usable ratio there is no snapping.
double clampHeightWithSnap(double height, double width, std::optional<double> aspectRatio)
{
    const double c =
        std::clamp(finiteOrImage(height, kImageMinHeight), kImageMinHeight, kImageMaxHeight);
    if (!aspectRatio || !std::isfinite(*aspectRatio) || *aspectRatio <= 0)
        return c;
    const double natural = width / *aspectRatio;
    // The natural height is clamped again because it can lie just outside the range even when the
    // requested height is inside.
    if (std::isfinite(natural) && std::abs(c - natural) < 12)
        return std::clamp(natural, kImageMinHeight, kImageMaxHeight);
    return c;
}

// Decodes with both sides at most maxSide, when the reader can tell the size beforehand: 4000x3000
// with a limit of 1000 becomes 1000x750. Bytes that can't be decoded give a null image, which
// callers must check.
QImage decodeScaled(const QByteArray& bytes, int maxSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The reduced size has to be set before read(). The box is square, so a quarter turn from the
    // auto transform can't push a side over the limit.
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    return reader.read();
}

namespace {

// Asks the reader for the size without decoding the pixels: 800x600 gives about 1.33. No reported
// size or a zero height gives no ratio, which turns snapping off.
std::optional<double> ratioOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.height() <= 0)
        return std::nullopt;
    return double(size.width()) / double(size.height());
}

} // namespace

// ---- ImageCache

ImageCache::ImageCache(ImageStore* store, QNetworkAccessManager* network)
    : m_store(store), m_network(network)
{
    // A picture of a note synced from another device may arrive after it was first asked for.
    if (!m_store)
        return;
    // No context object is passed, so Qt won't drop this connection when the cache goes away; the
    // handle is kept for the destructor to do it.
    m_arrivals = QObject::connect(m_store, &ImageStore::assetArrived, [this](const QString& path) {
        const auto it = m_entries.constFind(path);
        // Only failed entries are forgotten. Removing one makes the next get() read the file
        // again, and onLoaded brings that about by repainting.
        if (it == m_entries.cend() || it->status != Status::failed)
            return;
        m_entries.erase(it);
        if (onLoaded)
            onLoaded();
    });
}

ImageCache::~ImageCache()
{
    // Without a store the handle was never set, and disconnecting such a handle does nothing.
    QObject::disconnect(m_arrivals);
    // Downloads still running finish unheard.
    for (const QPointer<QNetworkReply>& reply : m_replies) {
        // Finished replies have been deleted by their own handler, which leaves a null pointer
        // here.
        if (!reply)
            continue;
        // Must come before abort(), which emits finished: the handler would otherwise run on a
        // cache that is being destroyed.
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

// Returns the entry for a path, loading it on the first call only. Local files are read and
// decoded before it returns, so that call can block; remote entries come back unfinished and are
// filled in by the reply's handler. Failures are kept too, so a broken picture isn't retried on
// every paint.
const ImageCache::Entry& ImageCache::get(const QString& path)
{
    auto it = m_entries.find(path);
    if (it != m_entries.end())
        return *it;
    Entry& entry = m_entries[path];
    if (ImageStore::isRemote(path)) {
        if (!m_network) {
            entry.status = Status::failed;
            return entry;
        }
        QNetworkReply* reply = m_network->get(QNetworkRequest(QUrl(path)));
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [reply](qint64 received, qint64 total) {
                             // Both numbers are tested because the total is -1 when the server
                             // doesn't announce it. Aborting ends in finished with an error, so
                             // the entry becomes failed.
                             if (received > kRemoteImageMaxBytes || total > kRemoteImageMaxBytes)
                                 reply->abort();
                         });
        // The reply belongs to the manager; the cache may be gone when it finishes.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, path] {
            reply->deleteLater();
            // Looked up again by path instead of through the reference above, as the entries may
            // have changed during the download.
            auto found = m_entries.find(path);
            if (found == m_entries.end())
                return;
            // A network error and undecodable data both end as a null image, and so as a failed
            // entry.
            const QImage image = reply->error() == QNetworkReply::NoError
                                     ? decodeScaled(reply->readAll())
                                     : QImage();
            found->status = image.isNull() ? Status::failed : Status::ready;
            found->image = image;
            if (onLoaded)
                onLoaded();
        });
        // Remembered so that the destructor can silence downloads still running.
        m_replies.append(reply);
        return entry;
    }
    const QFileInfo info(path);
    // The size is checked first so that an oversized file is never read into memory. A path that
    // isn't an existing file passes this test and is left to the store.
    const bool tooLarge = info.exists() && info.size() > kLocalImageMaxBytes;
    const std::optional<QByteArray> bytes =
        m_store && !tooLarge ? m_store->readBytes(path) : std::nullopt;
    if (bytes)
        entry.image = decodeScaled(*bytes);
    if (bytes && !entry.image.isNull()) {
        entry.status = Status::ready;
        entry.aspectRatio = ratioOf(*bytes);
    } else {
        // Reached without a store, for an oversized file, and when the bytes can't be read or
        // decoded.
        entry.status = Status::failed;
    }
    return entry;
}

// ---- ImageCollectionViewer

ImageCollectionViewer::ImageCollectionViewer(QStringList paths, int initialIndex, ImageCache* cache,
                                             QWidget* parent)
    : QDialog(parent), m_paths(std::move(paths)), m_cache(cache)
{
    setObjectName(QStringLiteral("image-collection-viewer"));
    setModal(true);
    setWindowState(Qt::WindowFullScreen);
    // An index outside the list moves to the nearest end; an empty list gives 0, which
    // paintEvent() guards against using.
    m_index = std::clamp(initialIndex, 0, std::max(0, int(m_paths.size()) - 1));

    m_close = new QToolButton(this);
    m_close->setText(iconText(u"close"));
    m_close->setFont(iconFont(22));
    m_close->setToolTip(QStringLiteral("Close collection"));
    m_close->setFixedSize(40, 40);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("collection-counter"));
    m_counter->setTextFormat(Qt::PlainText);
    // Lets a press on the counter reach the dialog, so a swipe can start there too.
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = m_counter->font();
    bold.setBold(true);
    m_counter->setFont(bold);
    styleOnDark(m_counter);

    auto chevron = [this](const char16_t* icon, const QString& tooltip, int step) {
        auto* button = new QToolButton(this);
        button->setText(iconText(icon));
        button->setFont(iconFont(28));
        button->setToolTip(tooltip);
        button->setFixedSize(48, 48);
        connect(button, &QToolButton::clicked, this, [this, step] { move(step); });
        return button;
    };
    m_previous = chevron(u"chevron_left", QStringLiteral("Previous photo"), -1);
    m_next = chevron(u"chevron_right", QStringLiteral("Next photo"), 1);
    if (m_cache) {
        const QPointer<ImageCollectionViewer> self(this);
        // Replaces the block's callback while the viewer is open. The cache can outlive the
        // viewer, hence the guarded pointer.
        m_cache->onLoaded = [self] {
            if (self)
                self->update();
        };
    }
    refresh();
}

// Pages by a step without wrapping round: on the last of three pictures, index 2, a step of 1
// clamps back to 2 and nothing is redrawn.
void ImageCollectionViewer::move(int step)
{
    const int target = std::clamp(m_index + step, 0, std::max(0, int(m_paths.size()) - 1));
    if (target == m_index)
        return;
    m_index = target;
    refresh();
}

void ImageCollectionViewer::refresh()
{
    const int n = int(m_paths.size());
    m_counter->setText(QStringLiteral("%1 of %2").arg(m_index + 1).arg(n));
    m_counter->adjustSize();
    m_previous->setVisible(m_index >= 1);
    m_next->setVisible(m_index < n - 1);
    // The counter's text may have changed width, so it has to be centred again. The handler
    // doesn't read its event, which is why null will do.
    resizeEvent(nullptr);
    update();
}

void ImageCollectionViewer::resizeEvent(QResizeEvent*)
{
    // These children are in no layout, so their places are worked out here on every resize and
    // page turn.
    m_close->move(width() - 20 - m_close->width(), 20);
    m_counter->move((width() - m_counter->width()) / 2, 28);
    m_previous->move(16, (height() - m_previous->height()) / 2);
    m_next->move(width() - 16 - m_next->width(), (height() - m_next->height()) / 2);
}

void ImageCollectionViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        return move(-1);
    if (event->key() == Qt::Key_Right)
        return move(1);
    // Other keys go to QDialog, which is what makes Escape close the viewer.
    QDialog::keyPressEvent(event);
}

void ImageCollectionViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_swipeStart = event->position().x();
    QDialog::mousePressEvent(event);
}

// A horizontal swipe of more than 60 px turns one page.
void ImageCollectionViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_swipeStart) {
        const double dx = event->position().x() - *m_swipeStart;
        // Clearing the start means a release without a left press of its own can't turn a page.
        m_swipeStart.reset();
        if (std::abs(dx) > 60)
            move(dx < 0 ? 1 : -1);
    }
    QDialog::mouseReleaseEvent(event);
}

void ImageCollectionViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_paths.isEmpty() || !m_cache)
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fits the whole picture inside a 48 px margin, unlike the block's tiles, which are covered
    // and cropped.
    drawEntry(painter, m_paths[m_index], *m_cache, QRectF(rect()).adjusted(48, 48, -48, -48), true,
              Qt::white);
}

// ---- CropView and CropDialog

CropView::CropView(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image))
{
    setObjectName(QStringLiteral("crop-view"));
    setMinimumSize(200, 200);
    // The crop is held in image pixels, not widget pixels, so it stays on the same part of the
    // picture when the dialog is resized. It starts as the whole picture.
    m_crop = QRectF(QPointF(0, 0), QSizeF(m_image.size()));
}

// Where the picture lies in the widget, centred and with its shape kept. A 1000x500 picture in a
// 600x400 view takes 600x300 at (0, 50), a scale of 0.6. Painting and mouse handling both map
// through it, so they agree.
QRectF CropView::imageArea() const
{
    if (m_image.isNull())
        return {};
    const QSizeF size = QSizeF(m_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                  size.height());
}

// Rounds outwards to whole pixels, so an edge at 10.4 becomes 10 and one at 20.2 becomes 21. The
// intersection keeps that rounding inside the picture.
QRect CropView::cropRect() const
{
    return m_crop.toAlignedRect().intersected(m_image.rect());
}

// Accepts a rectangle in image pixels. One turned inside out by dragging a corner past its
// opposite is normalized, parts outside the picture are cut off, and a result under 1 px either
// way is dropped, leaving the previous crop.
void CropView::setCropRect(const QRectF& imageRect)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(m_image.size()));
    QRectF r = imageRect.normalized().intersected(bounds);
    if (r.width() >= 1 && r.height() >= 1)
        m_crop = r;
    update();
}

void CropView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = imageArea();
    if (area.isEmpty())
        return;
    painter.drawImage(area, m_image);
    // One factor serves both axes because imageArea() keeps the picture's shape.
    const double scale = area.width() / m_image.width();
    const QRectF shown(area.left() + m_crop.left() * scale, area.top() + m_crop.top() * scale,
                       m_crop.width() * scale, m_crop.height() * scale);
    // QPainterPath fills by the odd-even rule by default, so the inner rectangle becomes a hole
    // and only the part outside the crop is dimmed.
    QPainterPath mask;
    mask.addRect(area);
    mask.addRect(shown);
    painter.fillPath(mask, black(0.5));
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(shown);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::blue));
    for (const QPointF& corner :
         {shown.topLeft(), shown.topRight(), shown.bottomLeft(), shown.bottomRight()})
        painter.drawEllipse(corner, 6, 6);
}

// Decides what the drag will move: 0 to 3 for a corner, 4 for the whole crop, -1 for nothing. The
// pointer is first turned into image pixels, the crop's own units.
void CropView::mousePressEvent(QMouseEvent* event)
{
    const QRectF area = imageArea();
    if (area.isEmpty())
        return;
    const double scale = area.width() / m_image.width();
    const QPointF p = (event->position() - area.topLeft()) / scale;
    const QPointF corners[] = {m_crop.topLeft(), m_crop.topRight(), m_crop.bottomLeft(),
                               m_crop.bottomRight()};
    m_dragCorner = -1;
    for (int i = 0; i < 4; ++i)
        if (QLineF(corners[i], p).length() * scale <= 14)
            m_dragCorner = i;
    // Corners come first, as a point near one is often inside the crop as well.
    if (m_dragCorner < 0 && m_crop.contains(p))
        m_dragCorner = 4;
    m_last = p;
}

void CropView::mouseMoveEvent(QMouseEvent* event)
{
    const QRectF area = imageArea();
    if (m_dragCorner < 0 || area.isEmpty())
        return;
    const double scale = area.width() / m_image.width();
    const QPointF p = (event->position() - area.topLeft()) / scale;
    QRectF r = m_crop;
    switch (m_dragCorner) {
    case 0:
        r.setTopLeft(p);
        break;
    case 1:
        r.setTopRight(p);
        break;
    case 2:
        r.setBottomLeft(p);
        break;
    case 3:
        r.setBottomRight(p);
        break;
    default: {
        const QRectF bounds(QPointF(0, 0), QSizeF(m_image.size()));
        r.translate(p - m_last);
        // Pushing the moved crop back inside keeps its size; the cut in setCropRect() would shrink
        // it at the edge. The crop is never larger than the picture, so the clamp's upper bound
        // isn't negative.
        r.moveLeft(std::clamp(r.left(), 0.0, bounds.width() - r.width()));
        r.moveTop(std::clamp(r.top(), 0.0, bounds.height() - r.height()));
    }
    }
    m_last = p;
    setCropRect(r);
}

void CropView::mouseReleaseEvent(QMouseEvent*)
{
    m_dragCorner = -1;
}

CropDialog::CropDialog(const QByteArray& imageBytes, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("crop-dialog"));
    setWindowTitle(QStringLiteral("Crop Image"));
    resize(600, 700);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto* title = new QLabel(QStringLiteral("Crop Image"), this);
    QFont f = title->font();
    f.setPixelSize(24);
    title->setFont(f);
    column->addWidget(title);
    // The crop works on this decoded copy, after its orientation and any scaling down, not on the
    // original file's pixels.
    m_view = new CropView(decodeScaled(imageBytes), this);
    column->addWidget(m_view, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setFlat(true);
    auto* ok = new QPushButton(QStringLiteral("Crop"), this);
    ok->setObjectName(QStringLiteral("crop-confirm"));
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &CropDialog::crop);
}

// Encodes the selected part as JPEG and closes the dialog. An empty or unencodable picture rejects
// it, so the caller sees the same outcome as a cancel.
void CropDialog::crop()
{
    logPlain(QStringLiteral("[CropDialog] Crop button pressed"));
    const QImage image = m_view->cropped();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPG", 92)) {
        logPlain(QStringLiteral("[CropDialog] Crop failed: ") +
                 QStringLiteral("the picture could not be encoded"));
        reject();
        return;
    }
    // Has to be set before accept(), because finishing the dialog is what lets the waiting code go
    // on and fetch the result.
    m_result = bytes;
    accept();
}

// ---- ImageBlockView

ImageBlockView::ImageBlockView(ImageContent* content, Inputs inputs, Services services,
                               QWidget* parent)
    : SimpleBlockView(std::move(inputs), parent), m_content(content),
      m_services(std::move(services)), m_cache(m_services.store, m_services.network)
{
    setObjectName(QStringLiteral("image-block"));
    setMouseTracking(true);
    // Capturing this is sound because the cache is a member and so doesn't outlive the view.
    m_cache.onLoaded = [this] {
        loadImageInfo();
        update();
    };
    m_caption = new QLineEdit(this);
    m_caption->setObjectName(QStringLiteral("image-caption-") + blockId());
    m_caption->setPlaceholderText(QStringLiteral("Add caption or title"));
    m_caption->setFrame(false);
    m_caption->setAlignment(Qt::AlignCenter);
    QFont f = m_caption->font();
    f.setItalic(true);
    f.setPixelSize(14);
    m_caption->setFont(f);
    m_caption->setText(m_content->caption);
    m_caption->installEventFilter(this);
    // textEdited fires for typing only, so the setText() in syncFromContent() isn't reported back
    // as a user change.
    connect(m_caption, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_content->caption = text;
        update();
        reportChange(text);
    });

    m_add = roundButton(this, "add_photo_alternate", QStringLiteral("Add photos to collection"));
    m_crop = roundButton(this, "crop", QStringLiteral("Crop first photo"));
    connect(m_add, &QToolButton::clicked, this,
            [this] { detach(addPhotos(), QStringLiteral("[ImageBlock] add photos")); });
    connect(m_crop, &QToolButton::clicked, this,
            [this] { detach(cropFirst(), QStringLiteral("[ImageBlock] crop")); });

    // The path and id last seen are kept so that syncFromContent() can tell what has changed.
    m_firstPath = m_content->imagePath();
    m_contentId = m_content->id();
    loadImageInfo();
    // Runs last because it shows, hides and places the caption and both buttons, which must exist
    // by then.
    selectionChanged();
}

// Before the first layout the width can be 0, and the maximum stands in for it.
double ImageBlockView::displayWidth() const
{
    return imageDisplayWidth(width() > 0 ? width() : kImageMaxWidth, m_content->width);
}

// The picture's box in widget pixels, the base for all other geometry here. A stored height that
// isn't finite counts as 150.
QRect ImageBlockView::pictureArea() const
{
    const double h = std::clamp(finiteOrImage(m_content->height, 150), 1.0, kImageMaxHeight);
    return QRect(0, 0, int(std::lround(displayWidth())), int(std::lround(h)));
}

QRect ImageBlockView::handleRect() const
{
    const QRect area = pictureArea();
    // QRect::right() is one less than the true edge, hence the + 1. For a 400x200 picture the 20
    // px handle starts at (388, 188) and reaches 8 px past the corner.
    return QRect(area.right() + 1 + kHandleOutside - kHandleSize,
                 area.bottom() + 1 + kHandleOutside - kHandleSize, kHandleSize, kHandleSize);
}

CollectionLayout ImageBlockView::layout() const
{
    return collectionLayout(int(m_content->imagePaths.size()), displayWidth());
}

QString ImageBlockView::sizeBadge() const
{
    // Shows the size on the page, not the pixel size of the file.
    return QStringLiteral("%1 × %2 px")
        .arg(std::lround(displayWidth()))
        .arg(std::lround(finiteOrImage(m_content->height, 150)));
}

QSize ImageBlockView::sizeHint() const
{
    return QSize(int(kImageMaxWidth),
                 pictureArea().height() + kHandleOutside + kCaptionGap + captionHeight());
}

// The field's own margins come from the style, so its height follows its size hint.
int ImageBlockView::captionHeight() const
{
    return std::max(24, m_caption->sizeHint().height());
}

void ImageBlockView::placeChildren()
{
    const QRect area = pictureArea();
    m_caption->setGeometry(0, area.bottom() + 1 + kCaptionGap, area.width(), captionHeight());
    m_crop->move(area.right() + 1 - 8 - m_crop->width(), area.top() + 8);
    m_add->move(m_crop->x() - 6 - m_add->width(), area.top() + 8);
    // Must add up to the same height as sizeHint(): a 200 px picture with a 24 px caption needs
    // 200 + 8 + 24 + 8 = 240.
    const int h = area.height() + kCaptionGap + captionHeight() + kHandleOutside;
    // Changing the height only when it differs stops a loop, since resizeEvent() calls this method
    // again.
    if (minimumHeight() != h)
        setMinimumHeight(h), updateGeometry();
}

void ImageBlockView::resizeEvent(QResizeEvent* event)
{
    SimpleBlockView::resizeEvent(event);
    placeChildren();
}

void ImageBlockView::selectionChanged()
{
    const bool selected = isSelected() && !isReadOnly();
    m_add->setVisible(selected);
    m_crop->setVisible(selected);
    // Losing the selection in the middle of a drag ends the resize as well.
    if (!selected)
        m_isResizing = m_showSize = false;
    placeChildren();
    update();
}

// Brings the view in line after the content changed from outside or through addPhotos() and
// cropFirst(). Call it after the content has been written.
void ImageBlockView::syncFromContent()
{
    if (m_content->id() != m_contentId || m_content->caption != m_caption->text()) {
        // While the user is typing, the field wins over the content of the same block, so text and
        // cursor aren't disturbed. A different id means another block's content, and then the text
        // is replaced regardless.
        if (m_content->id() != m_contentId || !m_caption->hasFocus())
            m_caption->setText(m_content->caption);
        m_contentId = m_content->id();
    }
    if (m_content->imagePath() != m_firstPath) {
        m_firstPath = m_content->imagePath();
        // The old ratio must go first: loadImageInfo() sets none for a remote or failed picture,
        // and snapping would go on using the previous one's shape.
        m_aspectRatio.reset();
        loadImageInfo();
    }
    placeChildren();
    update();
}

void ImageBlockView::loadImageInfo()
{
    const QString path = m_content->imagePath();
    // Remote pictures are left to painting to fetch; without a ratio their height doesn't snap.
    if (path.isEmpty() || ImageStore::isRemote(path))
        return;
    const ImageCache::Entry& entry = m_cache.get(path);
    if (entry.status == ImageCache::Status::ready && entry.aspectRatio)
        m_aspectRatio = entry.aspectRatio;
    else if (entry.status == ImageCache::Status::failed)
        logPlain(QStringLiteral("[ImageBlock] Failed to load image info: ") +
                 QStringLiteral("the picture could not be read"));
}

// The rectangles of the visible tiles, in the order of the paths. With five pictures in a 600x200
// area, the row is 584x184 and each of three tiles is (584 - 8) / 3 = 192 wide, starting at 0, 196
// and 392.
QList<QRectF> ImageBlockView::tileRects() const
{
    const QRectF area(pictureArea());
    const CollectionLayout l = layout();
    // Also covers an empty block, where no tiles are visible and the division below would be by
    // zero.
    if (l.visible <= 1 && l.hidden == 0)
        return {area};
    QRectF row = area;
    if (l.hidden >= 1)
        row.adjust(0, 0, -2 * kLayerStep, -2 * kLayerStep);
    const double w = (row.width() - kTileGap * (l.visible - 1)) / l.visible;
    QList<QRectF> tiles;
    for (int i = 0; i < l.visible; ++i)
        tiles.append(QRectF(row.left() + i * (w + kTileGap), row.top(), w, row.height()));
    return tiles;
}

// The tile's number doubles as the index into imagePaths. Gaps between tiles and an empty block
// give -1, so a click there selects the block instead of opening the viewer.
int ImageBlockView::tileAt(QPoint point) const
{
    if (m_content->imagePaths.isEmpty())
        return -1;
    const QList<QRectF> tiles = tileRects();
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles[i].contains(point))
            return i;
    return -1;
}

void ImageBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area(pictureArea());
    const QStringList& paths = m_content->imagePaths;
    const QColor note = QColor::fromRgba(kPlaceholderText);
    if (paths.size() <= 1) {
        QPainterPath clip;
        clip.addRoundedRect(area, 12, 12);
        painter.fillPath(clip, QColor::fromRgba(kPlaceholderBox));
        painter.save();
        painter.setClipPath(clip);
        drawEntry(painter, paths.isEmpty() ? QString() : paths.first(), m_cache, area, false, note);
        painter.restore();
    } else {
        const CollectionLayout l = layout();
        // The same inset as in tileRects(), so that the rounded clip fits round the tiles.
        const QRectF row =
            area.adjusted(0, 0, l.hidden ? -2 * kLayerStep : 0, l.hidden ? -2 * kLayerStep : 0);
        const double opacities[] = {0.12, 0.18};
        // Painted from the back forwards, so the nearer sheet lies over the farther one.
        for (int layer = l.layers; layer >= 1; --layer) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(black(opacities[layer - 1]));
            painter.drawRoundedRect(row.translated(layer * kLayerStep, layer * kLayerStep), 14, 14);
        }
        QPainterPath clip;
        clip.addRoundedRect(row, 14, 14);
        painter.fillPath(clip, QColor::fromRgba(kPlaceholderBox));
        painter.save();
        painter.setClipPath(clip);
        const QList<QRectF> tiles = tileRects();
        for (int i = 0; i < tiles.size(); ++i)
            drawEntry(painter, paths[i], m_cache, tiles[i], false, note);
        // The last visible tile is darkened and carries the number of hidden pictures: "+2" for
        // five pictures with three tiles.
        if (l.hidden >= 1) {
            const QRectF last = tiles.last();
            painter.fillRect(last, black(0.28));
            QFont big;
            big.setPixelSize(28);
            big.setBold(true);
            painter.setFont(big);
            painter.setPen(Qt::white);
            painter.drawText(last, Qt::AlignCenter, QStringLiteral("+%1").arg(l.hidden));
        }
        // Drops the clip before the handle is drawn, because the handle reaches outside the
        // picture.
        painter.restore();
    }
    if (!isSelected() || isReadOnly())
        return;
    if (m_isResizing) {
        QColor outline = primary();
        outline.setAlphaF(0.4);
        painter.setPen(QPen(outline, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area, 12, 12);
    }
    if (m_showSize) {
        QFont small;
        small.setPixelSize(12);
        small.setWeight(QFont::DemiBold);
        painter.setFont(small);
        const QString text = sizeBadge();
        const QRectF badge(area.left() + 10, area.bottom() - 10 - 22,
                           QFontMetricsF(small).horizontalAdvance(text) + 16, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(black(0.65));
        painter.drawRoundedRect(badge, 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, text);
    }
    const QRectF handle(handleRect());
    painter.setPen(QPen(black(0.2), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(handle, 5, 5);
    painter.setPen(black(0.6));
    painter.setFont(iconFont(14));
    painter.drawText(handle, Qt::AlignCenter, iconText(u"drag_indicator"));
}

bool ImageBlockView::eventFilter(QObject* watched, QEvent* event)
{
    // Clicking into the caption doesn't reach this view's mousePressEvent(), so focus selects the
    // block. The event is still passed on.
    if (watched == m_caption && event->type() == QEvent::FocusIn)
        select();
    return SimpleBlockView::eventFilter(watched, event);
}

void ImageBlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return SimpleBlockView::mousePressEvent(event);
    event->accept();
    const QPoint p = event->position().toPoint();
    // Tested before the tiles because the handle overlaps the picture's corner, where a press
    // would otherwise open the viewer.
    if (isSelected() && !isReadOnly() && handleRect().contains(p)) {
        m_isResizing = m_showSize = true;
        // Global coordinates keep the steps right even if the block shifts under the pointer while
        // the page is laid out again.
        m_dragLast = event->globalPosition();
        update();
        return;
    }
    const int tile = tileAt(p);
    if (tile >= 0)
        return openCollection(tile);
    select();
}

void ImageBlockView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Mouse tracking is switched on in the constructor, so the cursor follows the pointer with no
    // button pressed.
    setCursor(isSelected() && handleRect().contains(p) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    if (!m_isResizing)
        return;
    const QPointF delta = event->globalPosition() - m_dragLast;
    m_dragLast = event->globalPosition();
    resizeStep(delta.x(), delta.y());
}

void ImageBlockView::mouseReleaseEvent(QMouseEvent*)
{
    endResize();
}

// Applies one drag step to the stored size and reports it. With a limit of 800, a dx of 40 adds
// 0.05 to the width fraction. Steps that aren't finite are refused, so they can't end up in the
// note.
void ImageBlockView::resizeStep(double dx, double dy)
{
    if (!isSelected() || isReadOnly() || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    m_isResizing = true;
    const double limit = imageWidthLimit(width() > 0 ? width() : kImageMaxWidth);
    const double least = imageLeastFraction(limit);
    m_content->width = std::clamp(finiteOrImage(m_content->width, 0.8) + dx / limit, least, 1.0);
    // Uses the width just updated, so the natural height matches the new size.
    m_content->height = clampHeightWithSnap(finiteOrImage(m_content->height, 150) + dy,
                                            limit * m_content->width, m_aspectRatio);
    m_showSize = true;
    placeChildren();
    update();
    // The change covers the size; the caption is passed along unaltered as the block's text.
    reportChange(m_content->caption);
}

void ImageBlockView::endResize()
{
    if (!m_isResizing)
        return;
    m_isResizing = m_showSize = false;
    update();
}

void ImageBlockView::openCollection(int index)
{
    if (m_content->imagePaths.isEmpty())
        return;
    if (m_viewer)
        m_viewer->deleteLater();
    // Sharing the block's cache saves loading the pictures again, but the viewer's constructor
    // takes over onLoaded.
    m_viewer = new ImageCollectionViewer(m_content->imagePaths, index, &m_cache, this);
    m_viewer->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window manager the full-screen state is never applied, so cover the screen
    // ourselves.
    if (QScreen* screen = this->screen())
        m_viewer->setGeometry(screen->geometry());
    // Gives the callback back to the block; without this, a download that ends later would no
    // longer repaint it.
    connect(m_viewer, &QDialog::finished, this, [this] {
        m_cache.onLoaded = [this] {
            loadImageInfo();
            update();
        };
    });
    m_viewer->open();
}

QCoro::Task<> ImageBlockView::addPhotos()
{
    if (!m_services.store)
        co_return;
    // The page may rebuild without this view while the picker is open; the hook is held here,
    // so that what it captured outlives the view it came with.
    const QPointer<ImageBlockView> self(this);
    const auto pick = m_services.pickFiles;
    auto picking =
        pick ? pick(this)
             : chooseFilesToOpen(this, QStringLiteral("Add photos"),
                                 QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                 QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp)"), true);
    const QStringList files = co_await std::move(picking);
    // Nothing of this view may be touched after the wait until self has been checked.
    if (!self || files.isEmpty())
        co_return;
    QStringList kept;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The text after the last dot: "photo.JPG" gives "JPG", and a name without a dot gives an
        // empty extension.
        const QString ext = dot < 0 ? QString() : name.mid(dot + 1);
        try {
            const std::optional<QString> stored =
                m_services.store->storePicked(std::nullopt, ext, file);
            if (stored && !stored->isEmpty())
                kept.append(*stored);
        } catch (const std::exception& e) {
            logPlain(QStringLiteral("[ImageBlock] Add photos failed: ") +
                     QString::fromUtf8(e.what()));
            // The note's list is extended only after the loop, so an exception here leaves it
            // unchanged.
            co_return;
        }
    }
    if (kept.isEmpty())
        co_return;
    m_content->imagePaths.append(kept);
    // If the block was empty, its first path has just changed, and this loads the new picture's
    // ratio before the change is reported.
    syncFromContent();
    reportChange(m_content->caption);
}

QCoro::Task<> ImageBlockView::cropFirst()
{
    const QString path = m_content->imagePath();
    if (path.isEmpty() || !m_services.store)
        co_return;
    // The same size limit as in ImageCache::get(), again checked before the file is read.
    const QFileInfo info(path);
    const std::optional<QByteArray> bytes = info.exists() && info.size() > kLocalImageMaxBytes
                                                ? std::nullopt
                                                : m_services.store->readBytes(path);
    if (!bytes) {
        logPlain(QStringLiteral("[ImageBlock] Crop: could not read source image bytes"));
        co_return;
    }
    const QPointer<ImageBlockView> self(this);
    // A copy of the hook in the coroutine's own frame, so it outlives the view if the page is
    // rebuilt during the crop.
    const auto crop = m_services.runCrop;
    auto cropping = crop ? crop(this, *bytes) : runCropDialog(this, *bytes);
    const std::optional<QByteArray> result = co_await std::move(cropping);
    // No result means the dialog was cancelled, destroyed or couldn't encode the crop; the block
    // then keeps its picture.
    if (!self || !result)
        co_return;
    try {
        // The extension has to match the JPEG format written by CropDialog::crop().
        const QString stored = m_services.store->storeBytes(*result, QStringLiteral("jpg"));
        m_content->setImagePath(stored);
        m_aspectRatio.reset();
        syncFromContent();
        reportChange(m_content->caption);
        logPlain(QStringLiteral("[ImageBlock] Cropped image stored as: ") + stored);
    } catch (const std::exception& e) {
        logPlain(QStringLiteral("[ImageBlock] Error cropping image: ") +
                 QString::fromUtf8(e.what()));
    }
}

} // namespace tavora::notes::canvas
