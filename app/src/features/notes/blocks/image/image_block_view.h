#pragma once

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/notes/canvas/simple_block_views.h"

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QToolButton;

namespace tavora::notes {
class ImageStore;
} // namespace tavora::notes

namespace tavora::notes::canvas {

// ---- Layout of the picture area.
inline constexpr double kImageMaxWidth = 600;
inline constexpr double kImageMinWidth = 160;
inline constexpr double kImageMinHeight = 200;
inline constexpr double kImageMaxHeight = 800;
// Pictures are decoded to at most this side; the full bitmap of a huge file is never made.
inline constexpr int kImageDecodeSide = 2048;
// A picture larger than these is not loaded.
inline constexpr qint64 kRemoteImageMaxBytes = 32 * 1024 * 1024;
inline constexpr qint64 kLocalImageMaxBytes = 64 * 1024 * 1024;

double imageWidthLimit(double available);
double imageLeastFraction(double widthLimit);
double imageDisplayWidth(double available, double fraction);

struct CollectionLayout {
    int visible = 0; // tiles side by side
    int hidden = 0;  // "+hidden" on the last tile
    int layers = 0;  // cards peeking out behind
};
CollectionLayout collectionLayout(int count, double displayWidth);

// The dragged height within [200, 800], snapped to the picture's own height at `width` when
// within 12 of it.
double clampHeightWithSnap(double height, double width, std::optional<double> aspectRatio);

// Decodes at most kImageDecodeSide on the longer side; a null image when the bytes are not a
// picture.
QImage decodeScaled(const QByteArray& bytes, int maxSide = kImageDecodeSide);

// Pictures of one view, read and decoded once per path.
class ImageCache {
public:
    enum class Status { pending, ready, failed };
    struct Entry {
        Status status = Status::pending;
        QImage image;
        std::optional<double> aspectRatio; // of the stored picture, before scaling
    };

    ImageCache(ImageStore* store, QNetworkAccessManager* network);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;
    // The entry of `path`, starting its read or download the first time.
    const Entry& get(const QString& path);
    std::function<void()> onLoaded; // a download finished, or a missing file arrived

private:
    ImageStore* m_store;
    QMetaObject::Connection m_arrivals;
    QPointer<QNetworkAccessManager> m_network;
    QHash<QString, Entry> m_entries;
    QList<QPointer<QNetworkReply>> m_replies;
};

// A full-screen pager over the block's pictures.
class ImageCollectionViewer : public QDialog {
    Q_OBJECT
public:
    ImageCollectionViewer(QStringList paths, int initialIndex, ImageCache* cache,
                          QWidget* parent = nullptr);

    int index() const { return m_index; }
    QLabel* counter() const { return m_counter; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* closeButton() const { return m_close; }
    void move(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    std::optional<double> m_swipeStart;

    QStringList m_paths;
    ImageCache* m_cache;
    int m_index = 0;
    QLabel* m_counter = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_close = nullptr;
};

// The crop rectangle over a picture: moved by dragging inside, resized by its corners.
class CropView : public QWidget {
    Q_OBJECT
public:
    explicit CropView(QImage image, QWidget* parent = nullptr);
    // The crop in the image's pixels.
    QRect cropRect() const;
    void setCropRect(const QRectF& imageRect);
    QImage cropped() const { return m_image.copy(cropRect()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF imageArea() const;
    QImage m_image;
    QRectF m_crop;         // in image pixels
    int m_dragCorner = -1; // 0..3 corners, 4 the whole rectangle
    QPointF m_last;
};

class CropDialog : public QDialog {
    Q_OBJECT
public:
    explicit CropDialog(const QByteArray& imageBytes, QWidget* parent = nullptr);
    CropView* cropView() const { return m_view; }
    // The JPEG of the crop after "Crop".
    std::optional<QByteArray> result() const { return m_result; }

private:
    void crop();
    CropView* m_view = nullptr;
    std::optional<QByteArray> m_result;
};

// One picture or a stack of them with a caption; while selected, a corner handle resizes the
// area and two buttons add photos and crop the first one.
class ImageBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    struct Services {
        ImageStore* store = nullptr;
        QNetworkAccessManager* network = nullptr;
        // Tests replace the dialogs; empty: the real ones.
        std::function<QCoro::Task<QStringList>(QWidget*)> pickFiles;
        std::function<QCoro::Task<std::optional<QByteArray>>(QWidget*, QByteArray)> runCrop;
    };

    ImageBlockView(ImageContent* content, Inputs inputs, Services services,
                   QWidget* parent = nullptr);

    double displayWidth() const;
    QRect pictureArea() const;
    QRect handleRect() const;
    CollectionLayout layout() const;
    std::optional<double> aspectRatio() const { return m_aspectRatio; }
    bool showsSize() const { return m_showSize; }
    QString sizeBadge() const;
    QLineEdit* captionField() const { return m_caption; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* cropButton() const { return m_crop; }
    ImageCollectionViewer* viewer() const { return m_viewer; }
    ImageCache& cache() { return m_cache; }

    void openCollection(int index);
    QCoro::Task<> addPhotos();
    QCoro::Task<> cropFirst();
    void resizeStep(double dx, double dy);
    void endResize();
    void syncFromContent() override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void selectionChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadImageInfo();
    void placeChildren();
    int captionHeight() const;
    int tileAt(QPoint point) const;
    QList<QRectF> tileRects() const;

    ImageContent* m_content;
    Services m_services;
    ImageCache m_cache;
    std::optional<double> m_aspectRatio;
    QString m_firstPath;
    QString m_contentId;
    bool m_isResizing = false;
    bool m_showSize = false;
    QPointF m_dragLast;
    QLineEdit* m_caption = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_crop = nullptr;
    QPointer<ImageCollectionViewer> m_viewer;
};

} // namespace tavora::notes::canvas
