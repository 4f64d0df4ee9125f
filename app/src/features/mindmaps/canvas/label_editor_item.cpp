/*
 * Keeps a text item and the edit state that m_ops holds for one node in step, both ways: typed
 * text, caret and selection go into the state, and character formats come back from its spans.
 * place() has to run before load(), because it fills m_base, the format that applyFormats() lays
 * under the spans. While load() and applyFormats() rewrite the document, m_applying is set, so the
 * document's change signal does not send their own work back to the state. Where the node has no
 * edit state, the syncing steps simply return.
 */
#include "label_editor_item.h"

#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "label_painter.h"

namespace tavora::mindmaps {

LabelEditorItem::LabelEditorItem(CanvasOperations& ops, QString nodeId)
    : m_ops(ops), m_nodeId(std::move(nodeId))
{
    setTextInteractionFlags(Qt::TextEditorInteraction);
    // Formats are rewritten from the edit state after each text change, so the document keeps no
    // undo steps of its own for them.
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    QObject::connect(document(), &QTextDocument::contentsChanged, document(),
                     [this] { onContentsChange(); });
}

void LabelEditorItem::load()
{
    const RichLabelEditState* edit = m_ops.editState(m_nodeId);
    if (!edit)
        return;
    // setPlainText() emits contentsChanged before it returns. Without the flag, onContentsChange()
    // could pass the item's cursor to the state before the caret below has been read from it.
    m_applying = true;
    setPlainText(edit->text());
    m_applying = false;
    applyFormats();
    QTextCursor cursor(document());
    // characterCount() includes the closing paragraph mark, so an empty document counts 1 and its
    // only caret position is 0. The clamp keeps a longer stored offset from being refused by the
    // cursor.
    cursor.setPosition(std::min(edit->selectionEnd(), int(document()->characterCount() - 1)));
    setTextCursor(cursor);
}

void LabelEditorItem::place(const mindmap::MindMapNode& node, QPointF centre, QSizeF box,
                            bool compact)
{
    const double padX = compact ? 4 : 12;
    const double padY = compact ? 2 : 12;
    const QString text = displayTextOf(node.label);
    const QFont font =
        labelFont(node.style, optimalFontSize(int(text.size()), box.width(), box.height()));
    QTextCharFormat base;
    base.setFont(font);
    base.setForeground(QColor::fromRgba(parseColor(node.style.textColor)));
    // place() runs on each canvas pass while editing, so the spans are laid again only when the
    // font or colour differs from last time.
    const bool changed = base != m_base;
    m_base = base;
    setFont(font);
    setDefaultTextColor(QColor::fromRgba(parseColor(node.style.textColor)));
    // A box narrower than its padding would give a negative width, which Qt takes as no wrapping.
    // A compact box 6 wide gives 6 - 8 = -2 and is held at 1.
    setTextWidth(std::max(1.0, box.width() - 2 * padX));
    // Measured after the font and the width are set, since both decide how many lines the text
    // takes.
    const double height = document()->size().height();
    Q_UNUSED(padY);
    // Centred on the box, growing past it as the text needs more lines.
    setPos(centre.x() - box.width() / 2 + padX, centre.y() - height / 2);
    if (changed)
        applyFormats();
}

void LabelEditorItem::applyFormats()
{
    const RichLabelEditState* edit = m_ops.editState(m_nodeId);
    if (!edit)
        return;
    m_applying = true;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    // Replaces the whole format rather than merging, so an attribute that was just switched off
    // disappears. The runs are then merged over this clean base.
    cursor.setCharFormat(m_base);
    const int length = int(document()->characterCount() - 1);
    for (const TextRun& run : textRuns(length, edit->spans())) {
        if (run.attrs.isEmpty())
            continue;
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(runFormat(run.attrs));
    }
    m_applying = false;
}

void LabelEditorItem::syncSelection()
{
    RichLabelEditState* edit = m_ops.editState(m_nodeId);
    if (!edit)
        return;
    const QTextCursor cursor = textCursor();
    edit->setValue(document()->toPlainText(), cursor.anchor(), cursor.position());
    // The state may have turned a select-all into a caret.
    if (cursor.hasSelection() && !edit->hasSelection()) {
        QTextCursor caret(document());
        caret.setPosition(edit->selectionEnd());
        setTextCursor(caret);
    }
}

void LabelEditorItem::onContentsChange()
{
    // Format changes emit contentsChanged as well as typing does. The flag stops those made by
    // applyFormats(), and the text comparison below stops any other change that leaves the
    // characters alone.
    if (m_applying)
        return;
    RichLabelEditState* edit = m_ops.editState(m_nodeId);
    if (!edit)
        return;
    const QString text = document()->toPlainText();
    if (text == edit->text())
        return;
    const QTextCursor cursor = textCursor();
    edit->setValue(text, cursor.anchor(), cursor.position());
    applyFormats();
}

void LabelEditorItem::toggle(const QString& attr)
{
    // The state must hold the selection seen on screen before the attribute is toggled.
    syncSelection();
    const QTextCursor keep = textCursor();
    m_ops.applyFormat(m_nodeId, attr);
    applyFormats();
    setTextCursor(keep);
}

void LabelEditorItem::keyPressEvent(QKeyEvent* event)
{
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        m_ops.exitEditMode(m_nodeId);
        return;
    case Qt::Key_B:
    case Qt::Key_I:
    case Qt::Key_U:
        // Without Ctrl or Meta these are ordinary letters and go on to the base class as typing.
        if (command) {
            event->accept();
            toggle(event->key() == Qt::Key_B   ? kSpanBold
                   : event->key() == Qt::Key_I ? kSpanItalic
                                               : kSpanUnderline);
            return;
        }
        break;
    default:
        break;
    }
    QGraphicsTextItem::keyPressEvent(event);
    // Arrow keys move the caret without changing the text, so onContentsChange() does not run for
    // them and the selection is passed on here.
    syncSelection();
}

void LabelEditorItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseReleaseEvent(event);
    syncSelection();
}

void LabelEditorItem::focusInEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusInEvent(event);
    syncSelection();
}

} // namespace tavora::mindmaps

namespace tavora::mindmaps {

void LabelEditorItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                            QWidget* widget)
{
    // The box around the field is the node's own; no focus frame on top of it.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsTextItem::paint(painter, &plain, widget);
}

} // namespace tavora::mindmaps
