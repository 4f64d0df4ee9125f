#pragma once

// The pictures of an image block on a study site: a strip of up to three tiles and, from a tile
// that has a picture, the full-screen viewer over all pictures of the block.

#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>
#include <optional>
#include <vector>

#include "../paint/site_theme.h"
#include "site_picture_source.h"

class QLabel;
class QNetworkAccessManager;

namespace tavora {
class IconButton;
}

namespace tavora::sites {

inline constexpr int kSiteStripTiles = 3;
inline constexpr int kSiteViewerMargin = 48;
// Pictures past this in one block are not shown; a site is other users' content.
inline constexpr int kMaxSitePicturesPerBlock = 500;

// Which picture of a block the full-screen viewer shows. Widget-free.
class SiteImagePager {
public:
    // The index is clamped into the pictures; 0 without any.
    SiteImagePager(int count, int initialIndex);

    int count() const { return m_count; }
    int index() const { return m_index; }
    // Answers whether the index changed; indices outside the pictures are refused.
    bool moveTo(int index);
    bool next() { return moveTo(m_index + 1); }
    bool previous() { return moveTo(m_index - 1); }
    // "3 of 5".
    QString counter() const;

private:
    int m_count = 0;
    int m_index = 0;
};

// The largest rect of `picture`'s proportions inside `area` shrunk by `margin`, centred.
QRectF siteFittedRect(const QSizeF& picture, const QRectF& area, double margin);

// Pictures whose sides exceed this are shrunk after decoding; the screen shows no more.
inline constexpr int kSiteShownPictureSide = 2560;

// Covers the window it is opened over, black, one picture at a time fitted whole inside a margin
// of 48; arrows and the arrow keys move, Escape and the close button close.
class PublishedImageViewer : public QWidget {
    Q_OBJECT
public:
    PublishedImageViewer(std::vector<SitePictureSource> images, int initialIndex,
                         QNetworkAccessManager* network, QWidget* window);

    // Opens over the window of `anchor`; deleted when closed.
    static PublishedImageViewer* open(std::vector<SitePictureSource> images, int initialIndex,
                                      QNetworkAccessManager* network, QWidget* anchor);

    const SiteImagePager& pager() const { return m_pager; }
    QString counterText() const;
    void showPage(int index);
    // Whether the page at `index` has a picture to show (decoded or loaded).
    bool hasPicture(int index) const { return m_pictures.contains(index); }
    bool isBroken(int index) const;
    // Where the picture on screen is drawn; empty while it has none.
    QRectF pictureRect() const;
    void setPicture(int index, const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void ensurePicture(int index);
    void placeControls();

    std::vector<SitePictureSource> m_images;
    SiteImagePager m_pager;
    QNetworkAccessManager* m_network = nullptr;
    QHash<int, QImage> m_pictures;
    QSet<int> m_requested;
    QLabel* m_counter = nullptr;
    IconButton* m_close = nullptr;
    IconButton* m_previous = nullptr;
    IconButton* m_next = nullptr;
};

// Up to three tiles side by side, 4 apart, each picture covering its tile; a tile without a
// picture source shows a broken-image icon. With more pictures the third tile says how many
// more there are.
class SitePictureStrip : public QWidget {
    Q_OBJECT
public:
    SitePictureStrip(std::vector<SitePictureSource> sources, int height,
                     const StudySiteThemeSpec& theme, QNetworkAccessManager* network,
                     QWidget* parent = nullptr);

    int tileCount() const { return std::min<int>(kSiteStripTiles, int(m_sources.size())); }
    bool tileHasPicture(int tile) const { return m_pictures.contains(tile); }
    bool tileIsBroken(int tile) const;
    // "+2" over the third tile; empty with three pictures or fewer.
    QString overflowText() const;
    QRectF tileRect(int tile) const;
    // Opens the viewer at the tile when the tile has a picture source; else null.
    PublishedImageViewer* openTile(int tile);
    void setTilePicture(int tile, const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<SitePictureSource> m_sources;
    StudySiteThemeSpec m_theme;
    QNetworkAccessManager* m_network = nullptr;
    QHash<int, QImage> m_pictures;
};

} // namespace tavora::sites
