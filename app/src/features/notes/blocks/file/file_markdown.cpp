/*
 * Exports a file block to Markdown as one link, with the file name as its label and the stored
 * path, passed through destination, as its target.
 */
#include "src/features/notes/blocks/file/file_kind.h"

#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString FileKind::markdown(const BlockNode& block, int, const QSet<QString>&) const
{
    const auto& file = static_cast<const FileContent&>(*block.content);
    return u'[' + file.fileName + QStringLiteral("](") +
           exporting::markdown::destination(file.filePath) + u')';
}

} // namespace tavora::notes
