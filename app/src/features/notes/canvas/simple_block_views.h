#pragma once

#include <QColor>
#include <QLineF>
#include <QWidget>
#include <functional>
#include <vector>

#include "canvas_types.h"

class QLabel;

namespace tavora::notes::canvas {

class BlockTextEdit;

// What the small views of several kinds draw and edit with.
QColor blockTint(QColor color, double opacity);
QPalette blockFieldPalette(QWidget* widget, QRgb text, const QColor& placeholder);
// Every paragraph of the editor's document at `percent` of the font's line height; new
// paragraphs take it from the one they split.
void setBlockFieldLineHeight(BlockTextEdit* editor, int percent);
// A plain, growing text field over a text of the content.
BlockTextEdit* makeBlockField(QWidget* parent, const QString& name, const QString& hint,
                              const QFont& font);
// Puts `text` in the editor unless it already holds it, keeping the caret where it can.
void setBlockFieldText(BlockTextEdit* editor, const QString& text);
double finiteOrBlock(double value, double fallback);

// What the small block views share: the selection flag, a tap that selects the block, and a
// way to catch up with their content after the host changed it in place.
class SimpleBlockView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QString blockId;
        bool isSelected = false;
        std::function<void()> onSelect;
        std::function<void(const QString& blockId, const QString& text)> onChanged;
    };

    SimpleBlockView(Inputs inputs, QWidget* parent);

    const QString& blockId() const { return m_inputs.blockId; }
    bool isSelected() const { return m_inputs.isSelected; }
    void setSelected(bool selected);
    virtual void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Reads the content again; text being edited stays where it is when it already matches.
    virtual void syncFromContent() { update(); }
    // The field typing goes into while the block is chosen; none for views without one.
    virtual BlockTextEdit* typingField() const { return nullptr; }
    // Caret at the end of that field and the keyboard in it; false when it takes no typing now.
    bool takeTyping();

protected:
    void select();
    void reportChange(const QString& text);
    void mousePressEvent(QMouseEvent* event) override;
    virtual void selectionChanged() { update(); }
    QColor primary() const;

    Inputs m_inputs;
    bool m_readOnly = false;
};

} // namespace tavora::notes::canvas
