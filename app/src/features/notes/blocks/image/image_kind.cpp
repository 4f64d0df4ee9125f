/*
 * Gives image blocks their kind object, one shared instance that writes an image's fields as JSON,
 * reads them back, copies them and supplies the caption as plain text. encode and decode must
 * agree on the key names and on the defaults 0.8 and 150, so a change to one calls for the same
 * change in the other. The kind's functions cast the content without a check and rely on being
 * handed an ImageContent; ImageContent::of is the way in for content of an unknown kind.
 */
#include "src/features/notes/blocks/image/image_kind.h"

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/image/image_content.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

const ImageKind& ImageKind::get()
{
    static const ImageKind kind;
    return kind;
}

const BlockKind* ImageContent::kind() const
{
    return &ImageKind::get();
}

BlockType ImageKind::blockType(const BlockContent&) const
{
    return BlockType::image;
}

void ImageKind::encode(const BlockContent& content, BlockWriter& out) const
{
    const auto* c = static_cast<const ImageContent*>(&content);
    out.head("image", content);
    // Repeats the first entry of imagePaths, or is empty when the list is; on reading, a non-empty
    // list wins over it.
    out.raw(R"(,"imagePath":)");
    out.string(c->imagePath());
    out.raw(R"(,"imagePaths":)");
    out.textList(c->imagePaths);
    out.raw(R"(,"caption":)");
    out.string(c->caption);
    out.raw(R"(,"width":)");
    out.real(c->width, 0.8);
    out.raw(R"(,"height":)");
    out.real(c->height, 150);
    out.raw('}');
}

std::size_t ImageKind::encodedSizeHint(const BlockContent& content) const
{
    const auto* c = static_cast<const ImageContent*>(&content);
    std::size_t total = 0;
    total += 96 + BlockWriter::textSize(c->caption);
    // The first path is written under both keys. Doubling each path covers that and overestimates
    // for the later ones.
    for (const QString& path : c->imagePaths)
        total += 2 * BlockWriter::textSize(path);
    return total;
}

std::unique_ptr<BlockContent> ImageKind::duplicate(const BlockContent& content,
                                                   const QString& newId) const
{
    const auto* s = static_cast<const ImageContent*>(&content);
    auto c = std::make_unique<ImageContent>(newId, QString(), s->imagePaths);
    c->caption = s->caption;
    c->width = s->width;
    c->height = s->height;
    return c;
}

std::unique_ptr<BlockContent> ImageKind::decode(BlockReader& in, const QString&) const
{
    std::optional<QString> id;
    QString path, caption;
    QStringList paths;
    double width = 0.8, height = 150;
    std::string_view key;
    // Keys may come in any order and a missing one keeps its default. Unknown keys are skipped so
    // that the cursor reaches the next key.
    while (in.cursor().nextKey(key)) {
        if (key == "id")
            id = in.text("id");
        else if (key == "imagePath")
            path = in.text("imagePath", QString());
        else if (key == "imagePaths")
            paths = in.anyTextList("imagePaths");
        else if (key == "caption")
            caption = in.text("caption", QString());
        else if (key == "width")
            width = in.real("width", 0.8);
        else if (key == "height")
            height = in.real("height", 150);
        else
            in.cursor().skip();
    }
    // Data with imagePath alone still gives a list of one entry, through the constructor.
    auto image = std::make_unique<ImageContent>(in.contentId(id), path, paths);
    image->caption = std::move(caption);
    image->width = width;
    image->height = height;
    return image;
}

QString ImageKind::plainText(const BlockContent& content) const
{
    return static_cast<const ImageContent&>(content).caption;
}

const ImageContent* ImageContent::of(const BlockContent* content)
{
    return contentOfKind<ImageContent>(content, ImageKind::get());
}

ImageContent* ImageContent::of(BlockContent* content)
{
    return contentOfKind<ImageContent>(content, ImageKind::get());
}

ImageContent* ImageContent::of(const BlockNode& block)
{
    return of(block.content.get());
}

} // namespace tavora::notes
