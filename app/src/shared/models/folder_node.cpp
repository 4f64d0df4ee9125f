/*
 * Fills a folder's tile model from the stored folder, counting its set ids without looking the
 * sets up.
 */
#include "src/shared/models/folder_node.h"

#include "src/shared/models/entities.h"

namespace tavora {

library::FolderNode FlashFolder::toNode() const
{
    return library::FolderNode{
        .id = id,
        .name = name,
        .subtitle = subtitle,
        .setCount = int(setIds.size()),
        .color = color,
        .icon = icon,
    };
}

} // namespace tavora
