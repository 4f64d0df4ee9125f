// The PDF export reaches every block through its kind: the test-only sticker prints with no
// change outside its own header, and a block whose kind has no PDF output leaves no trace.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <poppler-qt6.h>

#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/export/pdf_export.h"
#include "src/features/notes/export/pdf_export_steps.h"

namespace tavora::notes::exporting {
namespace {

using test_kinds::StickerContent;

// Owned by no kind, as a block of a kind this build does not know.
class KindlessContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "KindlessContent"; }
};

// The text of each page, runs of white space as one space.
QStringList pageTexts(const QByteArray& pdf)
{
    QStringList pages;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document)
        return pages;
    for (int i = 0; i < document->numPages(); ++i)
        pages.append(document->page(i)->text(QRectF()).simplified());
    return pages;
}

DocumentPageData pageOf(std::vector<BlockNode> nodes, bool freeLayout)
{
    DocumentPageData page(QStringLiteral("p"), QStringLiteral("Board"), std::move(nodes));
    page.freeLayout = freeLayout;
    return page;
}

std::vector<BlockNode> stickerBetweenTexts()
{
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("b1"), std::make_unique<TextContent>("t1", "Before"));
    nodes.emplace_back(QStringLiteral("b2"),
                       std::make_unique<StickerContent>("s", QStringLiteral("Gold star")));
    nodes.emplace_back(QStringLiteral("b3"), std::make_unique<TextContent>("t3", "After"));
    // On a free-layout page each block keeps its own place, one below the other.
    for (int i = 0; i < int(nodes.size()); ++i)
        nodes[std::size_t(i)].position = Point{20, 20 + 60.0 * i};
    return nodes;
}

class ExtraKindPdf : public testing::Test {
protected:
    PdfTheme theme = PdfTheme::load();
    PdfRasterSources sources;

    QStringList exported(DocumentPageData page)
    {
        DocumentPages pages;
        pages.push_back(std::move(page));
        const PdfExportResult result =
            buildPdfDocument(pages, QStringLiteral("Doc"), theme, sources);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
        return pageTexts(result.bytes);
    }
};

TEST_F(ExtraKindPdf, AStickerPrintsItsLabelInPlaceOnFlowAndFreePages)
{
    for (const bool freeLayout : {false, true}) {
        SCOPED_TRACE(freeLayout ? "free layout" : "flow");
        const QStringList pages = exported(pageOf(stickerBetweenTexts(), freeLayout));
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(
            pages[0].contains(QRegularExpression(QStringLiteral("Before.*Gold star.*After"))))
            << pages[0].toStdString();
    }
}

TEST_F(ExtraKindPdf, BlocksWithoutAPdfOutputLeaveNoTrace)
{
    const auto page = [](bool freeLayout) {
        std::vector<BlockNode> nodes;
        nodes.emplace_back(QStringLiteral("b1"), std::make_unique<TextContent>("t1", "Before"));
        nodes.emplace_back(QStringLiteral("b2"), std::make_unique<FlashcardContent>("f"),
                           BlockType::flashcards);
        nodes.emplace_back(QStringLiteral("b3"), std::make_unique<KindlessContent>("k"),
                           BlockType::other);
        nodes.emplace_back(QStringLiteral("b4"), nullptr, BlockType::other);
        nodes.emplace_back(QStringLiteral("b6"),
                           std::make_unique<UnknownContent>(
                               "u", R"({"kind":"comet","id":"u","label":"Comet"})", "comet"));
        nodes.emplace_back(QStringLiteral("b5"), std::make_unique<TextContent>("t5", "After"));
        return pageOf(std::move(nodes), freeLayout);
    };
    for (const bool freeLayout : {false, true}) {
        SCOPED_TRACE(freeLayout ? "free layout" : "flow");
        DocumentPages pages;
        pages.push_back(page(freeLayout));
        const DocumentPageData& board = pages.front();
        const PdfRasterMap rasters = prerenderRasters(pages, sources);
        EXPECT_TRUE(rasters.isEmpty());

        // Only the two texts: no element, no gap and no page break for the others.
        QStringList placed;
        if (freeLayout) {
            for (const PdfFreeChild& child : buildFreePage(board, theme, rasters).children)
                placed.append(child.blockId);
        } else {
            for (const PdfFlowItem& item : buildPageWidgets(board, theme, rasters, {}))
                if (!item.blockId.isEmpty())
                    placed.append(item.blockId);
        }
        EXPECT_EQ(placed, QStringList({"b1", "b5"}));

        const QStringList texts = exported(page(freeLayout));
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0], QStringLiteral("Board Before After"));
    }
}

} // namespace
} // namespace tavora::notes::exporting
