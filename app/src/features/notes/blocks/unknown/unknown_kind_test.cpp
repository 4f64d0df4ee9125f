// A block of a kind this build does not know: read, written back byte for byte, copied, and left
// out of search, previews and the assistant's read.

#include <gtest/gtest.h>

#include "src/features/notes/blocks/block_kinds.h"
#include "src/features/notes/blocks/unknown/unknown_content.h"
#include "src/features/notes/blocks/unknown/unknown_kind.h"
#include "src/features/notes/editor/document_find.h"
#include "src/features/notes/model/persistence_service.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

namespace PS = PersistenceService;

// One page as the codec writes it, holding these blocks.
std::string pageWith(const std::string& nodes)
{
    // The keys stand in the order the codec writes them, because the tests compare whole encoded
    // pages with this text as strings.
    return R"({"id":"p","title":"T","parentPageId":null,"sourceBlockId":null,"childPageIds":[],)"
           R"("handwritten":false,"freeLayout":false,"nodes":[)" +
           nodes + R"(],"inkStrokes":[]})";
}

QByteArray documentOf(const std::string& page)
{
    return QByteArray::fromStdString(
        R"({"version":5,"savedAt":"2026-12-19T10:00:00.000","pages":[)" + page + "]}");
}

// A text block as the codec writes it.
std::string textBlock(const QString& text)
{
    // Takes the block's text from a real encoded page instead of spelling it out, so the expected
    // pages follow the codec when its text block format changes.
    DocumentPageData page(QStringLiteral("p"), QStringLiteral("T"));
    page.nodes.emplace_back(QStringLiteral("t1"), std::make_unique<TextContent>("t1-c", text));
    const std::string written = PS::encodePage(page).toStdString();
    // The 9 is the length of "nodes":[ with its quotes, so `from` is the first character after the
    // bracket. The end is searched from the back, where the page's closing keys stand.
    const std::size_t from = written.find(R"("nodes":[)") + 9;
    return written.substr(from, written.rfind(R"(],"inkStrokes")") - from);
}

const std::string kBefore = textBlock(QStringLiteral("Before"));

// Each case makes the full trip from document text to a page and back, and the result must equal
// the input character for character.
TEST(UnknownKind, ABlockOfAKindNotReadIsWrittenBackByteForByte)
{
    // The numbers are ones that parsing and printing again would alter: 2.50 could lose its zero,
    // -0.0 its sign, and 12345678901234567890 is too large for a signed 64-bit integer and not
    // exact as a double. The escapes and inner blanks would change in the same way.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"a comet between texts",
         R"({"id":"c1","type":"comet","content":{"kind":"comet","id":"c1-c","tail":[1,2.50,-0.0,1e5,12345678901234567890],"glow":{"colour":"blue","on":true,"none":null},"label":"Halley \u00e9 \"quoted\" \ud83c\udf20"}})"},
        {"kind after other keys, blanks inside",
         R"({"id":"c2","type":"comet","content":{ "id" : "c2-c", "orbit" : [ {"a":[[]]} ] , "kind" : "comet" }})"},
        {"no content id", R"({"id":"c3","type":"comet","content":{"kind":"comet","size":3}})"},
        {"a content id that is no text",
         R"({"id":"c4","type":"comet","content":{"kind":"comet","id":7}})"},
        {"placed on a free page",
         R"({"id":"c5","type":"nebula","posX":12.5,"posY":40.0,"freeWidth":300.0,"content":{"kind":"nebula","id":"n"}})"},
        {"the name the kind itself has",
         R"({"id":"c6","type":"unknown","content":{"kind":"unknown","id":"u"}})"},
    };
    for (const auto& [name, block] : cases) {
        SCOPED_TRACE(name);
        test::LogCapture log;
        // A readable block goes first, so the unread one is at index 1 and the comma between them
        // is covered too.
        const std::string page = pageWith(kBefore + "," + block);
        QList<QByteArray> texts;
        const std::optional<DocumentPages> read = PS::decode(documentOf(page), &texts);
        ASSERT_TRUE(read) << log.lines().join('\n').toStdString();
        // Keeping an unread block is an ordinary load, so nothing may be logged for it.
        EXPECT_TRUE(log.lines().isEmpty());
        ASSERT_EQ(read->front().nodes.size(), 2u);
        const BlockNode& kept = read->front().nodes[1];
        EXPECT_EQ(kept.type, BlockType::other);
        ASSERT_NE(UnknownContent::of(kept.content.get()), nullptr);
        EXPECT_EQ(PS::encodePage(read->front()).toStdString(), page);
        // decode() also fills `texts` with the source text of the page, which has to match without
        // any encoding in between.
        EXPECT_EQ(texts.front().toStdString(), page);
    }
}

TEST(UnknownKind, TheBlocksTypeComesFromTheBlockWhereverItStands)
{
    // Gives an empty string when decoding fails, so the comparison after it fails as well instead
    // of reading an empty optional.
    const auto reread = [](const std::string& block) {
        const std::optional<DocumentPages> read = PS::decode(documentOf(pageWith(block)));
        EXPECT_TRUE(read);
        return read ? PS::encodePage(read->front()).toStdString() : std::string();
    };
    // After the content, and before the block's id.
    EXPECT_EQ(reread(R"({"content":{"kind":"comet","id":"x"},"type":"tail","id":"c"})"),
              pageWith(R"({"id":"c","type":"tail","content":{"kind":"comet","id":"x"}})"));
    // None, or none that is a text: the content's kind stands in.
    for (const char* type : {"", R"("type":null,)", R"("type":3,)"})
        EXPECT_EQ(
            reread(std::string(R"({"id":"c",)") + type + R"("content":{"kind":"comet","id":"x"}})"),
            pageWith(R"({"id":"c","type":"comet","content":{"kind":"comet","id":"x"}})"))
            << type;
    // The content id falls back to the block's where it has none of its own.
    const std::optional<DocumentPages> read =
        PS::decode(documentOf(pageWith(R"({"id":"c","content":{"kind":"comet"}})")));
    // The content here has neither its own id nor a block type, so the id has to come from the
    // block, "c".
    ASSERT_TRUE(read);
    EXPECT_EQ(read->front().nodes[0].content->id(), "c");
}

TEST(UnknownKind, ANarrowerSetOfKindsKeepsItToo)
{
    const std::string page = pageWith(
        kBefore +
        R"(,{"id":"s","type":"sticker","content":{"kind":"sticker","id":"s-c","label":"x"}})");
    // Neither set reads "sticker". The second one reads only "text", which shows that the fallback
    // does not depend on the full set being present.
    for (const BlockKinds& kinds :
         {BlockKinds::builtIn(), BlockKinds({BlockKinds::builtIn().find("text")})}) {
        const std::optional<DocumentPages> read = PS::decode(documentOf(page), kinds);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->front().nodes.size(), 2u);
        EXPECT_EQ(PS::encodePage(read->front()).toStdString(), page);
    }
}

TEST(UnknownKind, ACopyHasItsOwnIdsAndEverythingElseAsRead)
{
    // The content has "id" twice at its top level and once inside "inner". Both outer ones must
    // change and the inner one must stay, and the new id contains quotes, so it also needs
    // escaping.
    const std::optional<DocumentPages> read = PS::decode(documentOf(pageWith(
        R"({"id":"c","type":"comet","content":{"kind":"comet","id":"old","inner":{"id":"keep"},"id":"old","tail":[1]}})")));
    ASSERT_TRUE(read);
    const BlockNode& source = read->front().nodes[0];
    const BlockNode copy =
        duplicateBlockNode(source, QStringLiteral("c2"), QStringLiteral("new \"one\""));
    const UnknownContent* copied = UnknownContent::of(copy.content.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copy.type, BlockType::other);
    EXPECT_EQ(copied->id(), "new \"one\"");
    EXPECT_EQ(
        copied->json().toStdString(),
        R"({"kind":"comet","id":"new \"one\"","inner":{"id":"keep"},"id":"new \"one\"","tail":[1]})");
    EXPECT_EQ(copied->storedType(), "comet");
    // The source is untouched, and the copy reads back as it is written.
    EXPECT_EQ(UnknownContent::of(source.content.get())->id(), "old");
    // Copies the copy under the shorter id "z". The scan now has to step over the escaped quotes
    // in the earlier id, and the text shrinks where it grew before.
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("p"), QStringLiteral("T"));
    pages.front().nodes.push_back(
        duplicateBlockNode(copy, QStringLiteral("c3"), QStringLiteral("z")));
    const std::optional<DocumentPages> again = PS::decode(PS::encode(pages));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->front().nodes[0].content->id(), "z");
}

TEST(UnknownKind, NothingOfItIsSearchedOrPreviewed)
{
    // The label holds both search words, "comet" and "before", so a search that looked into the
    // raw content would find it.
    const std::optional<DocumentPages> read = PS::decode(documentOf(pageWith(
        kBefore +
        R"(,{"id":"c","type":"comet","content":{"kind":"comet","id":"x","label":"Before comet"}})")));
    ASSERT_TRUE(read);
    const BlockNode& comet = read->front().nodes[1];
    EXPECT_EQ(blockPlainText(comet), QString());
    EXPECT_EQ(blockPreviewText(comet), QString());
    const std::vector<FindMatch> found = DocumentFind::search(*read, QStringLiteral("comet"));
    EXPECT_TRUE(found.empty());
    // Exactly one hit, from the text block; a second would come from the label "Before comet".
    ASSERT_EQ(DocumentFind::search(*read, QStringLiteral("before")).size(), 1u);
}

} // namespace
} // namespace tavora::notes
