#pragma once

// The in-place editor of one node's label: a text item over the node's box whose character
// formats always come from the edit state's spans, so typing keeps spans on their characters.

#include <QGraphicsTextItem>
#include <QTextCharFormat>

#include "canvas_operations.h"

namespace tavora::mindmaps {

class LabelEditorItem : public QGraphicsTextItem {
public:
    LabelEditorItem(CanvasOperations& ops, QString nodeId);

    const QString& nodeId() const { return m_nodeId; }
    // Text, spans and caret from the edit state; called when editing starts.
    void load();
    // Box, font and colour from the node; keeps the text.
    void place(const mindmap::MindMapNode& node, QPointF centre, QSizeF box, bool compact);
    // Re-reads the spans after a toggle.
    void applyFormats();
    // The caret and selection into the edit state.
    void syncSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void onContentsChange();
    void toggle(const QString& attr);

    CanvasOperations& m_ops;
    QString m_nodeId;
    QTextCharFormat m_base;
    bool m_applying = false;
};

} // namespace tavora::mindmaps
