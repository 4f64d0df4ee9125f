/*
 * Implements a small labelled block kind in one header, from JSON storage and copying to the view,
 * the exports and the outline. The content holds the data and finds its kind through
 * stickerKind(), the one shared instance. The kind has no state of its own and casts the content
 * it is given without a check, so it must only be handed sticker content.
 */
#pragma once

// A block kind that exists only in tests: it shows that the codec, the editor, the exports and
// the search take a new kind with no change outside its folder and its registration.

#include <QLabel>
#include <optional>

#include "src/features/notes/blocks/block_codec.h"
#include "src/features/notes/blocks/block_kind.h"
#include "src/features/notes/blocks/block_outline.h"
#include "src/features/notes/export/pdf_block_layout.h"
#include "src/features/notes/export/pdf_elements.h"
#include "src/features/notes/export/word_block_writer.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::notes::test_kinds {

class StickerContent final : public BlockContent {
public:
    StickerContent(QString id, QString label) : BlockContent(std::move(id)), label(std::move(label))
    {
    }
    const char* typeName() const override { return "StickerContent"; }
    // Defined at the end of the header, because it needs stickerKind() and the complete
    // StickerKind.
    const BlockKind* kind() const override;

    QString label;
    // Stored and copied, but not used by the view, the exports or the outline. The constructor
    // does not take it, so code that builds a sticker from stored or existing data must set it
    // afterwards, or it stays 0.
    double tilt = 0;
};

class StickerKind final : public BlockKind {
public:
    std::string_view storedKind() const override { return "sticker"; }
    QString title() const override { return QStringLiteral("Sticker"); }
    BlockType blockType(const BlockContent&) const override { return BlockType::other; }
    QString storedType(const BlockContent&, BlockType) const override
    {
        return QStringLiteral("sticker");
    }

    // The fields after head() bring their own leading comma, and the last call closes the object
    // that head() leaves open: a label of Hi appends ,"label":"Hi" and then the tilt and the
    // brace.
    void encode(const BlockContent& content, BlockWriter& out) const override
    {
        const auto& sticker = static_cast<const StickerContent&>(content);
        out.head("sticker", content);
        out.raw(R"(,"label":)");
        out.string(sticker.label);
        out.raw(R"(,"tilt":)");
        out.real(sticker.tilt);
        out.raw('}');
    }
    // Expects the cursor to be inside the object already, as it calls nextKey() without entering
    // one. The values are gathered first and the content is built after the loop, so the keys may
    // come in any order; missing ones leave an empty label and a tilt of 0.
    std::unique_ptr<BlockContent> decode(BlockReader& in, const QString&) const override
    {
        std::optional<QString> id;
        QString label;
        double tilt = 0;
        std::string_view key;
        // Each key's value must be read or skipped, or the cursor would not stand at the next key.
        // A repeated key overwrites the earlier value.
        while (in.cursor().nextKey(key)) {
            if (key == "id")
                id = in.text("id");
            else if (key == "label")
                label = in.text("label", QString());
            else if (key == "tilt")
                tilt = in.real("tilt", 0);
            else
                in.cursor().skip();
        }
        auto sticker = std::make_unique<StickerContent>(in.contentId(id), label);
        sticker->tilt = tilt;
        return sticker;
    }
    // Copies field by field under the new id; a field added to StickerContent must be added here
    // too.
    std::unique_ptr<BlockContent> duplicate(const BlockContent& content,
                                            const QString& newId) const override
    {
        const auto& sticker = static_cast<const StickerContent&>(content);
        auto copy = std::make_unique<StickerContent>(newId, sticker.label);
        copy->tilt = sticker.tilt;
        return copy;
    }
    QString plainText(const BlockContent& content) const override
    {
        return static_cast<const StickerContent&>(content).label;
    }
    QWidget* makeView(BlockNode& block, const canvas::BlockViewInputs&,
                      QWidget* parent) const override
    {
        // The label text is copied into the widget now, and nothing here updates it when the
        // content changes later. A parent, when given, deletes the widget.
        auto* view = new QLabel(static_cast<const StickerContent&>(*block.content).label, parent);
        view->setObjectName(QStringLiteral("sticker"));
        // Keeps QLabel from guessing the format, so a label such as <b>x</b> shows its tags
        // instead of turning bold.
        view->setTextFormat(Qt::PlainText);
        return view;
    }
    std::unique_ptr<exporting::PdfElement>
    pdfElement(const BlockNode& block, const DocumentPageData&,
               const exporting::PdfBlockLayout& layout) const override
    {
        const auto& sticker = static_cast<const StickerContent&>(*block.content);
        return exporting::pdfLabel(sticker.label, layout.theme().sans(11), layout.theme(),
                                   layout.width());
    }
    QString wordXml(const BlockNode& block, int, exporting::WordBlockWriter&) const override
    {
        using exporting::WordBlockWriter;
        const auto& sticker = static_cast<const StickerContent&>(*block.content);
        // The star comes before the label, so even an empty label leaves something visible in the
        // document.
        return WordBlockWriter::paragraph(
            WordBlockWriter::run(QStringLiteral("\u2605 ") + sticker.label, {.bold = true}),
            WordBlockWriter::centred());
    }
    QString markdown(const BlockNode& block, int, const QSet<QString>&) const override
    {
        return plainText(*block.content);
    }
    bool outlineLine(const BlockNode& block, OutlineSweep& sweep, OutlineItem& line) const override
    {
        // Drawn for labelled stickers as well, so they count in the numbering of the unlabelled
        // ones.
        const int n = sweep.next(QStringLiteral("sticker"));
        const QString label = static_cast<const StickerContent&>(*block.content).label.trimmed();
        setOutlineLine(line,
                       label.isEmpty() ? numberedOutlineTitle(QStringLiteral("Sticker"), n) : label,
                       QStringLiteral("sell"), OutlineTint::orange);
        return true;
    }
};

// Built on the first call and kept until the program ends. Being inline, it is the same object in
// every source file that includes the header, so the pointer from StickerContent::kind() is the
// same everywhere.
inline const StickerKind& stickerKind()
{
    static const StickerKind kind;
    return kind;
}

inline const BlockKind* StickerContent::kind() const
{
    return &stickerKind();
}

} // namespace tavora::notes::test_kinds
