#pragma once

#include "src/features/notes/blocks/block_kind.h"

namespace tavora::notes {

// The kind the codec gives a block whose stored kind no kind of the window reads. It is never
// offered for inserting: it only carries what another build wrote, unchanged.
class UnknownKind final : public BlockKind {
public:
    static const UnknownKind& get();

    std::string_view storedKind() const override { return "unknown"; }
    QString title() const override { return QStringLiteral("Unknown block type"); }
    BlockType blockType(const BlockContent& content) const override;
    QString storedType(const BlockContent& content, BlockType type) const override;
    void encode(const BlockContent& content, BlockWriter& out) const override;
    std::unique_ptr<BlockContent> decode(BlockReader& in, const QString& blockId) const override;
    std::size_t encodedSizeHint(const BlockContent& content) const override;
    // The same object under `newId`: only its own "id" is rewritten, as nothing else in it can
    // be read here.
    std::unique_ptr<BlockContent> duplicate(const BlockContent& content,
                                            const QString& newId) const override;
    // Nothing of it is searched, read to the assistant or exported.
    QString plainText(const BlockContent& content) const override;
    QWidget* makeView(BlockNode& block, const canvas::BlockViewInputs& inputs,
                      QWidget* parent) const override;
    std::unique_ptr<exporting::PdfElement>
    pdfElement(const BlockNode& block, const DocumentPageData& page,
               const exporting::PdfBlockLayout& layout) const override;
    QString wordXml(const BlockNode& block, int listNumber,
                    exporting::WordBlockWriter& word) const override;
    QString markdown(const BlockNode& block, int listNumber,
                     const QSet<QString>& writtenPages) const override;
};

} // namespace tavora::notes
