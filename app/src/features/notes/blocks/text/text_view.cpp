/*
 * Builds the editing widget of a text block by copying the canvas callbacks and state into the
 * inputs of the view, then choosing the reminder view or the plain one.
 */
#include "src/features/notes/blocks/text/text_kind.h"

#include "src/features/notes/blocks/text/text_content.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/reminder_block_view.h"
#include "src/features/notes/canvas/text_block_view.h"

namespace tavora::notes {

QWidget* TextKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                            QWidget* parent) const
{
    // The view receives a plain pointer; the block keeps ownership of the content.
    auto* text = static_cast<TextContent*>(block.content.get());
    canvas::TextBlockView::Inputs in;
    in.content = text;
    in.blockId = block.id;
    in.isSelected = inputs.isSelected;
    in.listNumber = inputs.listNumber;
    in.onSelect = inputs.onSelect;
    in.onSelectionChanged = inputs.onSelectionChanged;
    in.onNavigateToPage = inputs.onNavigateToPage;
    in.onChanged = inputs.onChanged;
    in.onImagesDropped = inputs.onImagesDropped;
    in.mathTypesetter = inputs.mathTypesetter;
    in.onEnter = inputs.onTextEnter;
    in.onBackspaceAtEmpty = inputs.onBackspaceAtEmpty;
    in.onSlash = inputs.onSlash;
    // Only the reminder view takes the inline command callback. The inputs are moved into
    // whichever view is made, so they must be complete by this point.
    if (text->isReminder)
        return new canvas::ReminderBlockView(std::move(in), inputs.onInlineCommand, parent);
    return new canvas::TextBlockView(std::move(in), parent);
}

} // namespace tavora::notes
