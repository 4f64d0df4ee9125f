/*
 * Writes an image block as Word XML: a picture paragraph for each path that yields a file, then
 * the caption centred in italics.
 */
#include "src/features/notes/blocks/image/image_kind.h"

#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

QString ImageKind::wordXml(const BlockNode& block, int, exporting::WordBlockWriter& word) const
{
    using exporting::WordBlockWriter;
    const auto& image = static_cast<const ImageContent&>(*block.content);
    QString out;
    for (const QString& path : image.imagePaths)
        if (const auto picture = word.imageFile(path))
            out += word.pictureParagraph(*picture);
    // Tested before the caption is added, so a block without a usable picture becomes the
    // placeholder alone.
    if (out.isEmpty())
        return WordBlockWriter::placeholder(QStringLiteral("[Image]"));
    const QString caption = image.caption.trimmed();
    if (!caption.isEmpty())
        out += WordBlockWriter::paragraph(WordBlockWriter::run(caption, {.italic = true}),
                                          WordBlockWriter::centred());
    return out;
}

} // namespace tavora::notes
