#pragma once

#include <QSet>
#include <QString>
#include <cstddef>
#include <memory>
#include <string_view>

class QImage;
class QWidget;

namespace tavora::notes {

class BlockContent;
class BlockReader;
class BlockWriter;
struct BlockNode;
struct DocumentPageData;
enum class BlockType;

namespace canvas {
struct BlockViewInputs;
}
namespace exporting {
class PdfBlockLayout;
class PdfElement;
class PdfRasterCollector;
class WordBlockWriter;
} // namespace exporting

// The navigator's outline (blocks/block_outline.h).
struct OutlineItem;
class OutlineSweep;
// The pictures and files blocks refer to (blocks/block_assets.h).
class AssetVisitor;

// One kind of block of a notes document: everything the document, the editor, the exports and
// the search do with a block goes through its kind, so that a new kind is its folder under
// blocks/ and one line in the set. A kind holds no state: one object serves every window.
class BlockKind {
public:
    BlockKind() = default;
    virtual ~BlockKind() = default;
    BlockKind(const BlockKind&) = delete;
    BlockKind& operator=(const BlockKind&) = delete;

    // ---- identity

    // The content's stored "kind" ("text", "table", "pagebreak", ...): how a stored block finds
    // the kind that reads it. Never changes once documents hold it.
    virtual std::string_view storedKind() const = 0;
    // As the insert menu lists it.
    virtual QString title() const = 0;
    // The type a block with this content gets when none is given.
    virtual BlockType blockType(const BlockContent& content) const = 0;
    // The block's stored "type"; the built-in kinds store the name of their BlockType.
    virtual QString storedType(const BlockContent& content, BlockType type) const;

    // ---- model and codec

    // Writes the content object, "kind" first.
    virtual void encode(const BlockContent& content, BlockWriter& out) const = 0;
    // Reads the rest of a content object whose "kind" named this kind; `blockId` stands in for a
    // missing content id where the kind allows one.
    virtual std::unique_ptr<BlockContent> decode(BlockReader& in, const QString& blockId) const = 0;
    // About how many bytes encode() writes, so that the writer reserves once.
    virtual std::size_t encodedSizeHint(const BlockContent& content) const;
    // An independent copy under `newId` (nested ids made anew where the kind has them).
    virtual std::unique_ptr<BlockContent> duplicate(const BlockContent& content,
                                                    const QString& newId) const = 0;

    // ---- search

    // What search, find and the assistant read of the block; empty for none.
    virtual QString plainText(const BlockContent& content) const = 0;
    // What a note's preview takes from the block; empty (the default) for none.
    virtual QString previewText(const BlockContent& content) const;

    // ---- editor

    virtual QWidget* makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                              QWidget* parent) const = 0;
    // The kind's own inspector section; none: the inspector's common sections alone.
    virtual QWidget* makeInspector(BlockNode& block, QWidget* parent) const;

    // ---- exports

    // The block's PDF element laid out by `layout`; none for blocks that leave no trace.
    virtual std::unique_ptr<exporting::PdfElement>
    pdfElement(const BlockNode& block, const DocumentPageData& page,
               const exporting::PdfBlockLayout& layout) const = 0;
    // WordprocessingML: one or more <w:p>/<w:tbl>; `listNumber` counts numbered items in a row.
    virtual QString wordXml(const BlockNode& block, int listNumber,
                            exporting::WordBlockWriter& word) const = 0;
    // `writtenPages`: the ids of the pages the export writes, which links may point to.
    virtual QString markdown(const BlockNode& block, int listNumber,
                             const QSet<QString>& writtenPages) const = 0;

    // ---- PDF export: the pictures made before any layout, the height on a free-layout page

    // Puts into `rasters` the pictures the block's PDF element draws; none by default.
    virtual void pdfRasters(const BlockContent&, exporting::PdfRasterCollector&) const {}
    // The height the block is given on a free-layout page in a box `width` points wide.
    virtual double pdfCanvasHeight(const BlockNode&, const QHash<QString, QImage>& /*rasters*/,
                                   double /*width*/) const
    {
        return 80;
    }

    // ---- navigator outline

    // Fills `line` (its block id and the sweep's level already set) and returns true where the
    // block has a line in its page's outline; false, the default, for none.
    virtual bool outlineLine(const BlockNode& block, OutlineSweep& sweep, OutlineItem& line) const;

    // ---- assets

    // Hands each picture and file reference the content holds to `visit`, which may rewrite or
    // drop it; none, the default, for a kind that refers to nothing outside the document.
    virtual void visitAssets(BlockContent& content, const AssetVisitor& visit) const;
};

} // namespace tavora::notes
