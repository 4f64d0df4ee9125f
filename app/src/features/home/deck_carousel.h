#pragma once

#include <QListView>
#include <functional>

#include "dashboard_look.h"
#include "src/shared/models/models.h"

namespace tavora::home {

class DeckCarouselModel;
class DeckTileDelegate;

// A horizontal row of set cards, one per entry in the given order. A card opens its set; the
// placeholder without a set id calls `onCreate` when there is one. Cards are painted for the
// entries in view only, and a new list of entries repaints only the cards that changed.
class DeckCarousel : public QListView {
    Q_OBJECT
public:
    using SetOpener = std::function<void(const QString& setId)>;

    DeckCarousel(const QList<DeckInfo>& items, bool showProgress, const DashboardLook& look,
                 bool narrow, std::function<void()> onCreate, SetOpener openSet,
                 QWidget* parent = nullptr);

    void setDecks(const QList<DeckInfo>& items);
    DeckCarouselModel* deckModel() const { return m_model; }
    int count() const;
    const DeckInfo& deck(int index) const;
    // Card `index` in viewport coordinates, and its share badge (empty when it has none).
    QRect tileRect(int index) const;
    QRect badgeRect(int index) const;
    // What a click on card `index` does.
    void tap(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int tileAt(const QPoint& viewportPos) const;

    DeckCarouselModel* m_model;
    DeckTileDelegate* m_delegate;
    std::function<void()> m_onCreate;
    SetOpener m_openSet;
    int m_pressedTile = -1;
    bool m_backdropBehind = false;
};

} // namespace tavora::home
