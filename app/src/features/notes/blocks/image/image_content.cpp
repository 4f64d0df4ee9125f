/*
 * Builds a picture block's path list from either form of input, a non-empty list winning over a
 * single path, and lets the first path be set later.
 */
#include "src/features/notes/blocks/image/image_content.h"

namespace tavora::notes {

ImageContent::ImageContent(QString id, const QString& imagePath, const QStringList& paths)
    : BlockContent(std::move(id))
{
    if (!paths.isEmpty())
        imagePaths = paths;
    else if (!imagePath.isEmpty())
        imagePaths = QStringList{imagePath};
}

void ImageContent::setImagePath(const QString& path)
{
    if (imagePaths.isEmpty())
        imagePaths.append(path);
    else
        imagePaths.first() = path;
}

} // namespace tavora::notes
