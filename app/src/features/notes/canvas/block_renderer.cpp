/*
 * Builds the widget shown for a block by asking the block's kind for it. When there is no content
 * or no kind, or the kind returns no view, a placeholder with a title and an optional note is
 * returned instead, so makeBlockView() does not return null. simpleViewInputs() copies the few
 * inputs that views built on SimpleBlockView take.
 */
#include "block_renderer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "../notes_look.h"
#include "src/features/notes/blocks/block_kind.h"

namespace tavora::notes::canvas {

PlaceholderBlockView::PlaceholderBlockView(const QString& title, const QString& note,
                                           QWidget* parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("placeholder-block"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(2);
    auto* heading = new QLabel(title, this);
    // Plain text keeps a title with angle brackets or ampersands from being read as rich text; the
    // note is treated alike.
    heading->setTextFormat(Qt::PlainText);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    // Without a note there is no second label, so no empty line is left under the title.
    if (!note.isEmpty()) {
        auto* text = new QLabel(note, this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        styleLabelInk(text, kPlaceholderText);
        layout->addWidget(text);
    }
}

void PlaceholderBlockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPlaceholderBox(painter, QRectF(rect()));
}

namespace {

const QString kNotAvailable = QStringLiteral("This kind of block is not available yet.");

} // namespace

QWidget* makeBlockView(BlockNode& block, BlockViewInputs inputs, QWidget* parent)
{
    const BlockKind* kind = block.content ? block.content->kind() : nullptr;
    if (!kind)
        return new PlaceholderBlockView(QStringLiteral("Unknown block type"), QString(), parent);
    // A null view is a valid answer from a kind and means that it has none; the placeholder then
    // carries the kind's own title.
    if (QWidget* view = kind->makeView(block, inputs, parent))
        return view;
    return new PlaceholderBlockView(kind->title(), kNotAvailable, parent);
}

SimpleBlockView::Inputs simpleViewInputs(const BlockNode& block, const BlockViewInputs& inputs)
{
    SimpleBlockView::Inputs simple;
    simple.blockId = block.id;
    simple.isSelected = inputs.isSelected;
    simple.onSelect = inputs.onSelect;
    simple.onChanged = inputs.onChanged;
    return simple;
}

} // namespace tavora::notes::canvas
