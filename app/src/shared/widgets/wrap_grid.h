#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace tavora {

// Places items of the given sizes left to right, starting a new row when the next one would
// pass `width`; an item wider than the row gets a row of its own. Rows are as tall as their
// tallest item.
std::vector<QRect> flowItems(const std::vector<QSize>& sizes, int width, int hSpacing,
                             int vSpacing);

// How many equal tiles of at least `minTileWidth` fit in `width`, and how wide each gets
// when they share the row.
struct TileColumns {
    int columns;
    int tileWidth;
};
TileColumns tileColumns(int width, int minTileWidth, int spacing);

// A layout that wraps its items into rows. With a minimum tile width it lays out equal
// tiles that stretch to fill each row; without one it flows items at their size hints.
class WrapLayout : public QLayout {
    Q_OBJECT
public:
    explicit WrapLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~WrapLayout() override;

    void setMinTileWidth(int width);
    int minTileWidth() const { return m_minTileWidth; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QRect> place(int width) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
    int m_minTileWidth = 0;
};

// A widget of wrapped tiles.
class WrapGrid : public QWidget {
    Q_OBJECT
public:
    explicit WrapGrid(QWidget* parent = nullptr, int minTileWidth = 0, int spacing = 12);
    void addTile(QWidget* tile);
    WrapLayout* wrapLayout() const { return m_layout; }

private:
    WrapLayout* m_layout;
};

} // namespace tavora
