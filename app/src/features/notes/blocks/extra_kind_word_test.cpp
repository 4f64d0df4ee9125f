// The Word export reaches blocks through their kinds: the test-only sticker writes itself with no
// change outside its own header, and a block no kind owns leaves no trace.

#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "src/core/zip_archive.h"
#include "src/features/notes/blocks/testing/sticker_kind.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/export/word_export.h"

namespace tavora::notes {
namespace {

using exporting::WordExportService;
using test_kinds::StickerContent;

// A content class that no kind owns.
class KindlessContent final : public BlockContent {
public:
    using BlockContent::BlockContent;
    const char* typeName() const override { return "KindlessContent"; }
};

// The text of each paragraph of word/document.xml, in order.
QStringList paragraphsOf(const QByteArray& docx)
{
    // Unpacks the exported file and reads the XML back, so the tests compare the text that was
    // written and not the exporter's inner state.
    ZipArchive archive(ZipBytes{docx});
    QXmlStreamReader xml(archive.read(QStringLiteral("word/document.xml")));
    QStringList out;
    QString paragraph;
    while (!xml.atEnd()) {
        xml.readNext();
        // name() leaves out the namespace prefix, so "w:p" matches "p". Text runs are joined until
        // the paragraph ends, and an empty paragraph is listed as an empty string.
        if (xml.isStartElement() && xml.name() == u"p")
            paragraph.clear();
        else if (xml.isStartElement() && xml.name() == u"t")
            paragraph += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == u"p")
            out.append(paragraph);
    }
    // atEnd() is also true after a parse error, so without this check broken XML would look like a
    // short document.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// Makes a numbered list item. The content id is derived from the block id: "a" gives "a-c".
BlockNode numbered(const QString& id, const QString& text)
{
    TextContent::Style style;
    style.blockType = TextBlockType::numberedList;
    return BlockNode(id, std::make_unique<TextContent>(id + "-c", text, style));
}

// Takes the nodes by value and moves them on, because each BlockNode owns its content through a
// unique_ptr and cannot be copied.
QStringList exported(std::vector<BlockNode> nodes)
{
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p"), QStringLiteral("Page"), std::move(nodes));
    return paragraphsOf(WordExportService::buildDocument(pages, QString()));
}

TEST(ExtraKindWord, AStickerWritesItsLabelWhereItStandsAndEndsANumberedList)
{
    std::vector<BlockNode> nodes;
    nodes.push_back(numbered("a", "First"));
    nodes.push_back(numbered("b", "Second"));
    // The ampersand checks that the label is escaped in the XML and comes back unchanged.
    nodes.emplace_back(QStringLiteral("s"),
                       std::make_unique<StickerContent>("s-c", QStringLiteral("Gold & star")),
                       BlockType::other);
    nodes.push_back(numbered("c", "Third"));
    // "Third" is numbered 1 again because the sticker between the items ended the list that had
    // reached 2.
    EXPECT_EQ(exported(std::move(nodes)),
              (QStringList{"1.  First", "2.  Second", QStringLiteral("\u2605 Gold & star"),
                           "1.  Third"}));
}

// Such blocks add no paragraph, yet they still end the list around them, so each of the three
// items starts again at 1.
TEST(ExtraKindWord, ABlockNoKindOwnsOrOfAKindNotReadWritesNothing)
{
    std::vector<BlockNode> nodes;
    nodes.push_back(numbered("a", "First"));
    nodes.emplace_back(QStringLiteral("k"), std::make_unique<KindlessContent>("k-c"),
                       BlockType::other);
    nodes.push_back(numbered("b", "Second"));
    // The stored JSON holds the label "Comet", which must not appear in the exported text.
    nodes.emplace_back(QStringLiteral("u"),
                       std::make_unique<UnknownContent>(
                           "u-c", R"({"kind":"comet","id":"u-c","label":"Comet"})", "comet"));
    nodes.push_back(numbered("c", "Third"));
    EXPECT_EQ(exported(std::move(nodes)), (QStringList{"1.  First", "1.  Second", "1.  Third"}));
}

} // namespace
} // namespace tavora::notes
