#pragma once

#include <QHash>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>

#include "src/features/notes/canvas/diagram_editing.h"
#include "src/features/notes/canvas/simple_block_views.h"

class QAbstractButton;

namespace tavora::notes::canvas {

class DiagramArea;

// A drawing area of shapes and text boxes with a palette bar while the block is selected. The
// shapes are edited in place; every edit is reported with an empty text.
class DiagramBlockView : public SimpleBlockView {
    Q_OBJECT
public:
    DiagramBlockView(DiagramContent* content, Inputs inputs, QWidget* parent = nullptr);

    DiagramEditor& editor() { return m_editor; }
    DiagramArea* area() const { return m_area; }
    QWidget* palette() const { return m_palette; }
    // "Rectangle", "Ellipse", "Line", "Arrow", "Text", in that order.
    const QList<QAbstractButton*>& addButtons() const { return m_addButtons; }
    // None first, then the shape colours.
    const QList<QAbstractButton*>& swatches() const { return m_swatches; }
    QAbstractButton* deleteButton() const { return m_delete; }
    QPlainTextEdit* textField(const QString& shapeId) const { return m_fields.value(shapeId); }

    void setReadOnly(bool readOnly) override;
    void syncFromContent() override;

    // For the area: the pointer's edits.
    void tapShape(const QString& id);
    void tapEmpty();
    void commit();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void selectionChanged() override;

private:
    void rebuild();
    void syncFields();

    DiagramContent* m_content;
    DiagramEditor m_editor;
    QWidget* m_palette = nullptr;
    QWidget* m_swatchRow = nullptr;
    QList<QAbstractButton*> m_addButtons;
    QList<QAbstractButton*> m_swatches;
    QAbstractButton* m_delete = nullptr;
    DiagramArea* m_area = nullptr;
    QHash<QString, QPointer<QPlainTextEdit>> m_fields;
};

// The dotted area with the shapes; takes taps and drags on shapes and handles.
class DiagramArea : public QWidget {
    Q_OBJECT
public:
    static constexpr double kGrab = 12;

    DiagramArea(DiagramBlockView* block, QWidget* parent);

    // Where the handles of the selected shape lie; empty without one.
    QRectF moveHandle() const;
    QRectF resizeHandle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, shape, moveHandle, resizeHandle };

    DiagramBlockView* m_block;
    Drag m_drag = Drag::none;
    QString m_dragId;
    QString m_pendingTap;
    QPointF m_last;
};

} // namespace tavora::notes::canvas
