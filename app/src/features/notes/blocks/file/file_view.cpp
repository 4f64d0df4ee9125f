/*
 * Picks the widget of a file block when its view is built: a player bar if the name has an audio
 * extension, otherwise a chip that opens the file.
 */
#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/blocks/file/file_block_views.h"
#include "src/features/notes/blocks/file/file_content.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/library/image_store.h"

namespace tavora::notes {

QWidget* FileKind::makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                            QWidget* parent) const
{
    auto* file = static_cast<FileContent*>(block.content.get());
    if (canvas::isAudioExtension(canvas::fileExtension(file->fileName)))
        return new canvas::AudioPlayerBar(file, canvas::simpleViewInputs(block, inputs), parent);
    canvas::FileBlockServices services;
    // Without a store the folder stays empty, and checkFileToOpen then allows no path, so the chip
    // is shown but opens nothing.
    if (inputs.imageStore)
        services.dataFolder = inputs.imageStore->assetsDir();
    return new canvas::FileBlockView(file, canvas::simpleViewInputs(block, inputs),
                                     std::move(services), parent);
}

} // namespace tavora::notes
