/*
 * Creates the widget for a table block and passes it the typesetter and resize hook from the
 * inputs. The view gets a plain pointer to the content, which the block goes on owning, so the
 * content has to outlive it.
 */
#include "src/features/notes/blocks/table/table_kind.h"

#include "src/features/notes/blocks/table/table_block_view.h"
#include "src/features/notes/blocks/table/table_content.h"
#include "src/features/notes/canvas/block_renderer.h"

namespace tavora::notes {

QWidget* TableKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                             QWidget* parent) const
{
    canvas::TableBlockView::Services services;
    services.typesetter = inputs.mathTypesetter;
    services.onResize = inputs.onTableResize;
    return new canvas::TableBlockView(static_cast<TableContent*>(block.content.get()),
                                      canvas::simpleViewInputs(block, inputs), std::move(services),
                                      parent);
}

} // namespace tavora::notes
