/*
 * Writes an image block as Markdown, one image link per path, each with the trimmed caption or
 * else the word image as its text.
 */
#include "src/features/notes/blocks/image/image_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString ImageKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    const auto& image = static_cast<const ImageContent&>(*block.content);
    QString caption = image.caption.trimmed();
    if (caption.isEmpty())
        caption = QStringLiteral("image");
    QStringList lines;
    for (const QString& path : image.imagePaths)
        lines.append(QStringLiteral("![") + caption + QStringLiteral("](") +
                     exporting::markdown::destination(path) + u')');
    // The blank line between links makes each picture its own paragraph; a block without paths
    // gives an empty string.
    return lines.join(QStringLiteral("\n\n"));
}

} // namespace tavora::notes
