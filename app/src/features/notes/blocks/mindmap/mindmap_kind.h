/*
 * Declares what the notes document can do with a mind map block: store, copy, show, export and
 * outline it. The methods are const and get the block or its content as an argument, so the single
 * instance from get() carries no state between calls. Their definitions are split by purpose over
 * the mindmap_*.cpp files.
 */
#pragma once

#include "src/features/notes/blocks/block_kind.h"

namespace tavora::notes {

class MindmapKind final : public BlockKind {
public:
    static const MindmapKind& get();

    // The same word that encode() passes to head(); the two literals have to be changed together.
    std::string_view storedKind() const override { return "mindmap"; }
    QString title() const override { return QStringLiteral("Mind map"); }
    BlockType blockType(const BlockContent& content) const override;
    void encode(const BlockContent& content, BlockWriter& out) const override;
    std::unique_ptr<BlockContent> decode(BlockReader& in, const QString& blockId) const override;
    std::size_t encodedSizeHint(const BlockContent& content) const override;
    std::unique_ptr<BlockContent> duplicate(const BlockContent& content,
                                            const QString& newId) const override;
    // CODEC
    QString plainText(const BlockContent& content) const override;
    // The view gets a raw pointer to the block's content and edits it in place, so the content has
    // to outlive the view.
    QWidget* makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                      QWidget* parent) const override;
    std::unique_ptr<exporting::PdfElement>
    pdfElement(const BlockNode& block, const DocumentPageData& page,
               const exporting::PdfBlockLayout& layout) const override;
    QString wordXml(const BlockNode& block, int listNumber,
                    exporting::WordBlockWriter& word) const override;
    QString markdown(const BlockNode& block, int listNumber,
                     const QSet<QString>& writtenPages) const override;

    // PDF export: pictures and free-layout height
    void pdfRasters(const BlockContent& content,
                    exporting::PdfRasterCollector& rasters) const override;
    // Expects the pictures that pdfRasters() collected, under the same key.
    double pdfCanvasHeight(const BlockNode& block, const QHash<QString, QImage>& rasters,
                           double width) const override;

    // OUTLINE
    bool outlineLine(const BlockNode& block, OutlineSweep& sweep, OutlineItem& line) const override;
};

} // namespace tavora::notes
