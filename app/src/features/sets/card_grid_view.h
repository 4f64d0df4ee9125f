#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <optional>

#include "card_tile_painter.h"
#include "set_page_rules.h"

namespace tavora::sets {

class CardSelection;

// The set page's grid of card tiles with the add tile at the end. Tiles are painted, only
// for the rows in view, straight from the repository's card objects, so a set of thousands
// of cards opens and scrolls without building a widget per card.
class CardGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    CardGridView(const CardSelection& selection, QWidget* parent = nullptr);

    // The set shown (not copied); `showAddTile` false leaves the last cell empty.
    void setSet(std::shared_ptr<const FlashSet> set, bool showAddTile);
    void setStyle(TileStyle style);
    // None: the automatic size.
    void setChosenSize(std::optional<CardSize> size);
    CardSize effectiveSize() const;
    TileStyle tileStyle() const { return m_style; }

    // Cells: cards first, then the add tile.
    int cellCount() const;
    QRectF cellRect(int index) const; // in content coordinates
    int cellAt(const QPoint& viewportPos) const;
    int contentHeight() const;
    // Where a card's fact-check mark lies, in content coordinates (empty when it has none).
    QRectF verdictRect(int index) const;
    // The cells painted by the last paint, for tests and the benchmark.
    int lastPaintedCells() const { return m_lastPainted; }

signals:
    void cardTapped(const QString& cardId);
    void cardLongPressed(const QString& cardId);
    void cardMenuRequested(const QString& cardId, const QPoint& globalPos);
    // The card's fact-check mark was tapped (not the tile itself).
    void verdictTapped(const QString& cardId);
    void addTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Layout {
        int columns = 1;
        qreal tileWidth = 0;
        qreal tileHeight = 0;
        int spacing = 0;
    };
    Layout layout() const;
    CardTileLook lookFor(const FlashCard& card) const;
    void updateScroll();
    QString cardIdAt(int cell) const;

    const CardSelection& m_selection;
    std::shared_ptr<const FlashSet> m_set;
    bool m_showAddTile = true;
    TileStyle m_style = TileStyle::aurora;
    std::optional<CardSize> m_chosen;
    int m_pressedCell = -1;
    bool m_longPressFired = false;
    QTimer m_longPress;
    int m_lastPainted = 0;
};

} // namespace tavora::sets
