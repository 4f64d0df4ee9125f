/*
 * Provides the text field helpers and the base class that simple blocks are built from. The
 * helpers create a see-through field that grows with its text and replace that text without losing
 * the caret. SimpleBlockView sends selection and changes out through the callbacks in its inputs,
 * while the selected state comes back in through setSelected. Read-only mode stops both selecting
 * and taking the keyboard.
 */
#include "simple_block_views.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "../notes_look.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {

QColor blockTint(QColor color, double opacity)
{
    // Replaces the colour's own alpha instead of scaling it; opacity runs from 0 to 1.
    color.setAlphaF(opacity);
    return color;
}

QPalette blockFieldPalette(QWidget* widget, QRgb text, const QColor& placeholder)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Text, QColor::fromRgba(text));
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::PlaceholderText, placeholder);
    return p;
}

void setBlockFieldLineHeight(BlockTextEdit* editor, int percent)
{
    QTextCursor cursor(editor->document());
    // Merging changes only the line height of the paragraphs present now, so alignment and other
    // settings survive. 150 means one and a half times the normal height.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(format);
}

BlockTextEdit* makeBlockField(QWidget* parent, const QString& name, const QString& hint,
                              const QFont& font)
{
    auto* editor = new BlockTextEdit(parent);
    editor->setObjectName(name);
    editor->setPlaceholderText(hint);
    editor->document()->setUndoRedoEnabled(false); // undo is the editor's, for the whole page
    editor->document()->setDefaultFont(font);
    editor->setFont(font);
    editor->viewport()->setAutoFillBackground(false);
    // Ties the field's height to its text. The connection is to the current document's layout, so
    // giving the editor another document would break it.
    QObject::connect(editor->document()->documentLayout(),
                     &QAbstractTextDocumentLayout::documentSizeChanged, editor,
                     &BlockTextEdit::fitHeight);
    return editor;
}

void setBlockFieldText(BlockTextEdit* editor, const QString& text)
{
    // Setting equal text would still reset the caret and drop the selection.
    if (editor->toPlainText() == text)
        return;
    const int position = editor->textCursor().position();
    editor->setPlainText(text);
    QTextCursor cursor(editor->document());
    // characterCount includes the closing paragraph mark, so the last valid position is one less:
    // a caret at 8 moves to 3 when the new text is "abc".
    cursor.setPosition(std::clamp(position, 0, editor->document()->characterCount() - 1));
    editor->setTextCursor(cursor);
}

double finiteOrBlock(double value, double fallback)
{
    // NaN and both infinities give the fallback, which is itself not checked.
    return std::isfinite(value) ? value : fallback;
}

// ---- SimpleBlockView

SimpleBlockView::SimpleBlockView(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
}

void SimpleBlockView::setSelected(bool selected)
{
    if (m_inputs.isSelected == selected)
        return;
    // Stored before the hook runs, so an override that reads the inputs sees the new state.
    m_inputs.isSelected = selected;
    selectionChanged();
}

void SimpleBlockView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

bool SimpleBlockView::takeTyping()
{
    BlockTextEdit* field = typingField();
    // A field shown only while the block is chosen may not be on screen yet.
    if (m_readOnly || !field || field->isReadOnly() || !field->isVisibleTo(this))
        return false;
    field->moveCursor(QTextCursor::End);
    field->setFocus(Qt::OtherFocusReason);
    return true;
}

void SimpleBlockView::select()
{
    // Only asks for the selection; isSelected is not touched here.
    if (!m_readOnly && m_inputs.onSelect)
        m_inputs.onSelect();
}

void SimpleBlockView::reportChange(const QString& text)
{
    if (m_inputs.onChanged)
        m_inputs.onChanged(m_inputs.blockId, text);
}

void SimpleBlockView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Accepted before the callback, which may change the page; nothing of the event is used
        // afterwards.
        event->accept();
        select();
        return;
    }
    QWidget::mousePressEvent(event);
}

QColor SimpleBlockView::primary() const
{
    // Looked up on each call, so a colour from an earlier theme is not kept.
    return Theme::of(this).palette.primary;
}

} // namespace tavora::notes::canvas
