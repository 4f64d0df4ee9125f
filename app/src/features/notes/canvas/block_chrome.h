#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "canvas_types.h"

class QAbstractButton;

namespace tavora::notes::canvas {

// The wrapper of every block on the canvas: the block's view, a menu on right click, a delete
// button while a block other than a plain paragraph is selected, and, in free layout, a card
// with a drag bar and a resize strip. In flow layout a drag handle reorders blocks.
class BlockChrome : public QWidget {
    Q_OBJECT
public:
    enum class Mode { flow, free };

    struct Hooks {
        std::function<void(const QString& blockId)> onDeleteBlock; // after confirmation
        std::function<void(const QString& blockId, QPointF delta)> onDragBar;
        std::function<void(const QString& blockId, double dx)> onResize;
        // The flow handle was dragged and let go at `globalY`.
        std::function<void(const QString& blockId, int globalY)> onHandleReleased;
    };

    BlockChrome(const BlockNode& block, QWidget* view, Mode mode, Hooks hooks,
                QWidget* parent = nullptr);

    const QString& blockId() const { return m_blockId; }
    const BlockContent* content() const { return m_content; }
    Mode mode() const { return m_mode; }
    QWidget* view() const { return m_view; }

    void setSelected(bool selected);
    void setPlainText(bool plain);
    void setHandlesShown(bool shown);
    void setReadOnly(bool readOnly);
    bool isSelected() const { return m_selected; }
    QAbstractButton* deleteButton() const;

    // Asks "Delete this block?" and, only on "Delete", reports the deletion.
    void confirmDeletion();
    void showMenu(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Drag { none, bar, strip, handle };
    QRect dragBarRect() const;
    QRect stripRect() const;
    QRect handleRect() const;
    void placeDeleteButton();
    void updateMargins();

    QString m_blockId;
    const BlockContent* m_content;
    QWidget* m_view;
    Mode m_mode;
    Hooks m_hooks;
    QAbstractButton* m_delete = nullptr;
    bool m_selected = false;
    bool m_plain = false;
    bool m_handles = true;
    bool m_readOnly = false;
    Drag m_drag = Drag::none;
    QPointF m_lastGlobal;
};

} // namespace tavora::notes::canvas
