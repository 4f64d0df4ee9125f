#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "library_tile_delegate.h"

namespace tavora::library {

class LibraryTileModel;

// A grid of library tiles, painted by a LibraryTileDelegate from a LibraryTileModel: rows of
// equal-width tiles that wrap, as tall as its content (the page around it scrolls). Only the
// tiles in the exposed area are painted, and a changed entry repaints only its own cell; no
// widget is made per tile. The typing entry's cell holds the one embedded widget.
class LibraryTileGrid : public QWidget {
    Q_OBJECT
public:
    LibraryTileGrid(LibraryTileModel* model, int gap, QWidget* parent = nullptr);

    LibraryTileModel* tileModel() const { return m_model; }
    LibraryTileDelegate* delegate() const { return m_delegate; }
    void setLook(TileLook look);
    TileLook look() const { return m_delegate->look(); }
    void setTileWidth(int width);
    int tileWidth() const { return m_tileWidth; }
    // Shown in the typing entry's cell (hidden without one); the grid takes it.
    void setEmbeddedWidget(QWidget* widget);
    QWidget* embeddedWidget() const { return m_embedded; }

    QRect cellRect(int row) const;
    int cellAt(const QPoint& pos) const;
    TilePart partAt(int row, const QPoint& pos) const;
    // `part` of row `row`, in the grid's coordinates; empty when the tile has none.
    QRect partRect(int row, TilePart part) const;
    int currentRow() const { return m_current; }
    // The cells painted by the last paint, for tests and the benchmark.
    int lastPaintedCells() const { return m_lastPainted; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A left click released on the part it was pressed on, or a key: Enter and Space act on
    // the tile, the menu key and Shift+F10 on its actions button.
    void activated(int row, TilePart part);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Placement {
        int columns = 1;
        std::vector<int> rowTops; // one per grid row, and the total height last
    };
    Placement place(int width) const;
    int cellHeight(int row) const;
    void relayout();
    void placeEmbedded();
    void updateCell(int row);
    void setHover(int row, TilePart part);
    void setCurrent(int row);

    LibraryTileModel* m_model;
    LibraryTileDelegate* m_delegate;
    int m_gap;
    int m_tileWidth = 280;
    QPointer<QWidget> m_embedded;
    int m_embeddedMinHeight = 0;
    Placement m_placement;
    int m_hoverRow = -1;
    TilePart m_hoverPart = TilePart::none;
    int m_pressedRow = -1;
    TilePart m_pressedPart = TilePart::none;
    int m_current = -1;
    int m_lastPainted = 0;
};

} // namespace tavora::library
