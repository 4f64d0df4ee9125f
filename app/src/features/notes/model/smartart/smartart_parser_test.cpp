/*
 * Tests the JSON form of SmartArt content: the exact text written, defaults for absent keys,
 * refusal of wrong types, and the depth and node caps. Most tests go through real JSON text with
 * the helpers below, so the shared JSON parser and dumper take part. Trees that text could not
 * carry, such as very deep ones or non-finite heights, are built as Json values in memory. Reader
 * and writer are also tested against each other, since what the writer emits must be accepted by
 * the reader.
 */
#include "src/features/notes/model/smartart/smartart_parser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tavora::notes::smartart {
namespace {

// Passes the length along explicitly, so the view need not end in a null character.
Json parse(std::string_view text)
{
    return parseJson(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::string written(const SmartArtContent& content)
{
    return dumpJson(SmartArtParser::toJson(content));
}

// A full save and load: content to JSON value, to text, back to a value and to content.
SmartArtContent throughText(const SmartArtContent& content)
{
    return SmartArtParser::fromJson(parse(written(content)));
}

// A content whose first node holds a chain of `levels` nodes (the first node is level 1).
Json nestedContentJson(int levels)
{
    // Built from the inside out with a loop, so building does not recurse. For levels = 3, the
    // deepest node is wrapped twice. Moving node at each step avoids copying the growing tree.
    Json node = {{"text", "deepest"}};
    for (int level = levels - 1; level >= 1; --level) {
        Json parent = {{"text", "level"}};
        parent["children"] = Json::array();
        parent["children"].push_back(std::move(node));
        node = std::move(parent);
    }
    Json content = {{"id", "deep"}};
    content["nodes"] = Json::array();
    content["nodes"].push_back(std::move(node));
    return content;
}

// The in-memory counterpart of nestedContentJson. Nothing caps the depth here, so it can produce
// trees that the reader would refuse.
SmartArtNode chain(int levels)
{
    SmartArtNode node(QStringLiteral("deepest"));
    for (int level = levels - 1; level >= 1; --level)
        node = SmartArtNode(QStringLiteral("level"), {std::move(node)});
    return node;
}

// A leaf counts as 1, matching the way kMaxDepth counts levels.
int levelsOf(const SmartArtNode& node)
{
    int deepest = 0;
    for (const auto& child : node.children)
        deepest = std::max(deepest, levelsOf(child));
    return deepest + 1;
}

int countOf(const std::vector<SmartArtNode>& nodes)
{
    int count = 0;
    for (const auto& node : nodes)
        count += 1 + countOf(node.children);
    return count;
}

TEST(SmartArtJson, WritesKeysInOrderAndOptionalKeysOnlyWhenSet)
{
    SmartArtContent content(
        QStringLiteral("p1-smartart-data-17"), SmartArtLayout::orgChart, QStringLiteral("green"),
        std::vector<SmartArtNode>{
            SmartArtNode(QStringLiteral("CEO"),
                         {SmartArtNode(QStringLiteral("CTO"), {}, QStringLiteral("Tech")),
                          SmartArtNode(QStringLiteral(""), {}, QStringLiteral(""))},
                         QStringLiteral("Boss"), 0xFF2563EBu, QStringLiteral("")),
            SmartArtNode(QStringLiteral("Pic"), {}, std::nullopt, std::nullopt,
                         QStringLiteral("https://example.org/a.png")),
        },
        240.0);
    // Compared as exact text to fix the key order as well as the values. The empty note of the
    // second child is left out, while the empty image of CEO is kept, because only notes treat an
    // empty string as absent.
    EXPECT_EQ(written(content),
              R"({"kind":"smartart","id":"p1-smartart-data-17","layout":"orgChart",)"
              R"("theme":"green","height":240.0,"nodes":[)"
              R"({"text":"CEO","note":"Boss","color":4280640491,"image":"","children":[)"
              R"({"text":"CTO","note":"Tech"},{"text":""}]},)"
              R"({"text":"Pic","image":"https://example.org/a.png"}]})");

    // Without a height the key disappears, whereas an empty node list is still written as
    // "nodes":[].
    content.heightOverride.reset();
    content.nodes.clear();
    EXPECT_EQ(written(content), R"({"kind":"smartart","id":"p1-smartart-data-17",)"
                                R"("layout":"orgChart","theme":"green","nodes":[]})");
}

TEST(SmartArtJson, RoundTripsThroughTextUnchanged)
{
    std::vector<SmartArtNode> deep;
    deep.push_back(chain(12));
    deep.back().children.emplace_back(QStringLiteral("sibling"), std::vector<SmartArtNode>{},
                                      QStringLiteral("2024"));
    // Picked for values that a careless writer might normalise: an empty node list that must not
    // turn into the default steps, an unknown theme id, a fractional height, text with markup,
    // quotes and a character outside the 16-bit range, and colour 0, which is a set colour and not
    // a missing one.
    const std::vector<SmartArtContent> contents = {
        SmartArtContent(QStringLiteral("a"), SmartArtLayout::basicProcess),
        SmartArtContent(QStringLiteral("b"), SmartArtLayout::teamGrid, QStringLiteral("slate"),
                        std::vector<SmartArtNode>{}),
        SmartArtContent(QStringLiteral("c"), SmartArtLayout::snakeTimeline,
                        QStringLiteral("no-such-theme"), deep, 312.5),
        SmartArtContent(QStringLiteral("d"), SmartArtLayout::verticalList,
                        QStringLiteral("colorful"),
                        std::vector<SmartArtNode>{SmartArtNode(
                            QStringLiteral("Zeile <b>fett</b> &amp; \"quoted\"\n\u00e9\U0001F600"),
                            {}, QStringLiteral("<script>x</script>"), 0x00000000u,
                            QStringLiteral("../../etc/passwd"))}),
    };
    for (const auto& content : contents) {
        const SmartArtContent back = throughText(content);
        EXPECT_EQ(back, content) << written(content);
        // Comparing the text as well shows that a second save produces the same output as the
        // first.
        EXPECT_EQ(written(back), written(content));
    }
}

TEST(SmartArtJson, HeightIsARealAndOnlyWrittenWhenSet)
{
    SmartArtContent content(QStringLiteral("h"), SmartArtLayout::basicCycle);
    EXPECT_FALSE(SmartArtParser::toJson(content).contains("height"));
    // The integer is converted on assignment to a floating-point value, so JSON gets 240.0 and not
    // 240.
    content.heightOverride = 240;
    const Json json = SmartArtParser::toJson(content);
    EXPECT_TRUE(json["height"].is_number_float());
    EXPECT_EQ(throughText(content).heightOverride, 240.0);
    // An integer in a file is a number too.
    EXPECT_EQ(SmartArtParser::fromJson(parse(R"({"id":"x","height":180})")).heightOverride, 180.0);
}

TEST(SmartArtJson, EmptyNoteIsNotWrittenAndReadsBackAsNone)
{
    const SmartArtNode node(QStringLiteral("t"), {}, QStringLiteral(""));
    EXPECT_EQ(dumpJson(node.toJson()), R"({"text":"t"})");
    EXPECT_EQ(SmartArtNode::fromJson(node.toJson()).note, std::nullopt);
}

TEST(SmartArtJson, MissingAndNullKeysTakeDefaults)
{
    struct Case {
        const char* json;
        SmartArtLayout layout;
        QString theme;
        std::size_t nodes;
    };
    // The wrong-case layout shows that an unknown name is not an error but falls back, and the
    // "mindmap" row shows that the reader ignores "kind". A node without keys, or with null for
    // each of them, must equal a default-constructed node.
    const std::vector<Case> cases = {
        {R"({"id":"x"})", SmartArtLayout::basicProcess, "blue", 0},
        {R"({"id":"x","layout":null,"theme":null,"height":null,"nodes":null})",
         SmartArtLayout::basicProcess, "blue", 0},
        {R"({"id":"x","layout":"Orgchart"})", SmartArtLayout::basicProcess, "blue", 0},
        {R"({"id":"x","layout":"basicMatrix","theme":"violet"})", SmartArtLayout::basicMatrix,
         "violet", 0},
        {R"({"kind":"mindmap","id":"x","nodes":[{}]})", SmartArtLayout::basicProcess, "blue", 1},
        {R"({"id":"x","nodes":[{"text":null,"note":null,"color":null,"image":null,)"
         R"("children":null}]})",
         SmartArtLayout::basicProcess, "blue", 1},
    };
    for (const Case& c : cases) {
        const SmartArtContent content = SmartArtParser::fromJson(parse(c.json));
        EXPECT_EQ(content.id, "x") << c.json;
        EXPECT_EQ(content.layout, c.layout) << c.json;
        EXPECT_EQ(content.themeId, c.theme) << c.json;
        EXPECT_EQ(content.heightOverride, std::nullopt) << c.json;
        ASSERT_EQ(content.nodes.size(), c.nodes) << c.json;
        for (const auto& node : content.nodes)
            EXPECT_EQ(node, SmartArtNode()) << c.json;
    }
    // An unknown theme is written back as it was read.
    const auto violet = SmartArtParser::fromJson(parse(R"({"id":"x","theme":"violet"})"));
    EXPECT_EQ(SmartArtParser::toJson(violet)["theme"], "violet");
    EXPECT_EQ(violet.theme().id, "blue");
}

TEST(SmartArtJson, ColoursKeepTheirLow32Bits)
{
    // The signed and unsigned spellings name the same colour: -14326805 + 4294967296 = 4280640491,
    // which is 0xFF2563EB. Zero must come back as a set value, not as no colour.
    const auto read = [](const char* json) {
        return SmartArtNode::fromJson(parse(json)).colorOverride;
    };
    EXPECT_EQ(read(R"({"color":4280640491})"), 0xFF2563EBu);
    EXPECT_EQ(read(R"({"color":-14326805})"), 0xFF2563EBu); // written signed by other clients
    EXPECT_EQ(read(R"({"color":0})"), 0u);
}

TEST(SmartArtJson, WrongTypesFailTheRead)
{
    // Null stands for a missing key elsewhere, but not for "id", which is required, nor as an
    // element of "nodes", where an object is expected. A layout of the wrong type fails even
    // though an unknown layout name does not, and the last row checks that errors deep in the tree
    // fail the whole read.
    for (const char* json : {
             R"([])",
             R"("content")",
             R"({})",
             R"({"id":null})",
             R"({"id":7})",
             R"({"id":"x","layout":3})",
             R"({"id":"x","theme":true})",
             R"({"id":"x","height":"240"})",
             R"({"id":"x","nodes":{}})",
             R"({"id":"x","nodes":"a"})",
             R"({"id":"x","nodes":[1]})",
             R"({"id":"x","nodes":[null]})",
             R"({"id":"x","nodes":[{"text":1}]})",
             R"({"id":"x","nodes":[{"note":false}]})",
             R"({"id":"x","nodes":[{"image":{}}]})",
             R"({"id":"x","nodes":[{"color":1.5}]})",
             R"({"id":"x","nodes":[{"color":"#ff0000"}]})",
             R"({"id":"x","nodes":[{"children":{}}]})",
             R"({"id":"x","nodes":[{"children":[{"children":["a"]}]}]})",
         }) {
        EXPECT_THROW(SmartArtParser::fromJson(parse(json)), JsonTypeError) << json;
    }
    // Reading a single node does not pass through a list, so this reaches the object check in the
    // node reader itself.
    EXPECT_THROW(SmartArtNode::fromJson(parse("[]")), JsonTypeError);
}

TEST(SmartArtJson, NestingIsCappedWhereTheReaderEntersIt)
{
    // The cap is inclusive: 64 levels are read in full, and the 65th is refused.
    EXPECT_NO_THROW(SmartArtParser::fromJson(nestedContentJson(SmartArtParser::kMaxDepth)));
    EXPECT_EQ(
        levelsOf(
            SmartArtParser::fromJson(nestedContentJson(SmartArtParser::kMaxDepth)).nodes.front()),
        SmartArtParser::kMaxDepth);
    EXPECT_THROW(SmartArtParser::fromJson(nestedContentJson(SmartArtParser::kMaxDepth + 1)),
                 JsonTypeError);
    // Far deeper than any stack could follow: refused at the cap without recursing further.
    EXPECT_THROW(SmartArtParser::fromJson(nestedContentJson(100000)), JsonTypeError);
    // The same through text that the JSON parser itself still accepts.
    const std::string text = dumpJson(nestedContentJson(200));
    EXPECT_THROW(SmartArtParser::fromJson(parse(text)), JsonTypeError);
    // An empty list of children past the cap holds nothing deeper.
    Json emptyBelow = nestedContentJson(SmartArtParser::kMaxDepth);
    // Walks down to the node at level 64 and gives it an empty child list. That list would hold
    // level 65, yet it must be accepted because it contains no node.
    Json* node = &emptyBelow["nodes"][0];
    while (node->contains("children"))
        node = &(*node)["children"][0];
    (*node)["children"] = Json::array();
    EXPECT_NO_THROW(SmartArtParser::fromJson(emptyBelow));
}

TEST(SmartArtJson, NodeCountIsCappedOverTheWholeTree)
{
    // Builds a content with `count` top-level nodes and no children, so only the node cap can
    // refuse it.
    const auto flat = [](int count) {
        Json content = {{"id", "many"}};
        content["nodes"] = Json::array();
        for (int i = 0; i < count; ++i)
            content["nodes"].push_back(Json{{"text", "n"}});
        return content;
    };
    EXPECT_EQ(SmartArtParser::fromJson(flat(SmartArtParser::kMaxNodes)).nodes.size(),
              std::size_t(SmartArtParser::kMaxNodes));
    EXPECT_THROW(SmartArtParser::fromJson(flat(SmartArtParser::kMaxNodes + 1)), JsonTypeError);

    // Spread over levels: 100 parents with 100 children each is 10,100 nodes.
    Json spread = {{"id", "spread"}};
    spread["nodes"] = Json::array();
    for (int i = 0; i < 100; ++i) {
        Json parent = {{"text", "p"}};
        parent["children"] = Json::array();
        for (int j = 0; j < 100; ++j)
            parent["children"].push_back(Json{{"text", "c"}});
        spread["nodes"].push_back(std::move(parent));
    }
    // Each parent uses 101 nodes. After 99 parents 9,999 are used, the hundredth parent takes the
    // last one, and its 100 children no longer fit. No single list here comes near the cap, so a
    // check per list would miss this.
    EXPECT_THROW(SmartArtParser::fromJson(spread), JsonTypeError);
    // Drops the last parent with its children, leaving 99 * 101 = 9,999 nodes, one below the cap.
    spread["nodes"].erase(99);
    EXPECT_EQ(countOf(SmartArtParser::fromJson(spread).nodes), 9999);
}

TEST(SmartArtJson, NonFiniteHeightsAreRefusedAndNeverWritten)
{
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        // Set directly on a Json value, because JSON text has no notation for NaN or infinity.
        Json json = {{"id", "x"}, {"height", bad}};
        EXPECT_THROW(SmartArtParser::fromJson(json), JsonTypeError) << bad;

        SmartArtContent content(QStringLiteral("x"), SmartArtLayout::basicPyramid);
        content.heightOverride = bad;
        const Json out = SmartArtParser::toJson(content);
        EXPECT_FALSE(out.contains("height")) << bad;
        // Going through text shows that the output is valid JSON and that the height reads back as
        // unset.
        EXPECT_EQ(SmartArtParser::fromJson(parse(dumpJson(out))).heightOverride, std::nullopt);
    }
}

TEST(SmartArtJson, WriterLeavesOutWhatTheReaderWouldRefuse)
{
    // Trees built in memory past the caps still save, and the saved text reads back.
    SmartArtContent deep(QStringLiteral("deep"), SmartArtLayout::orgChart, QStringLiteral("blue"),
                         std::vector<SmartArtNode>{chain(90)});
    // The writer keeps the first 64 of the 90 levels, and reading the result back must not throw.
    const SmartArtContent deepBack = throughText(deep);
    EXPECT_EQ(levelsOf(deepBack.nodes.front()), SmartArtParser::kMaxDepth);

    // These 9,999 nodes leave room for exactly one more, so "last" becomes node 10,000. Its
    // children "a" and "b" and the following "beyond" are past the cap.
    std::vector<SmartArtNode> many(std::size_t(SmartArtParser::kMaxNodes) - 1,
                                   SmartArtNode(QStringLiteral("n")));
    many.push_back(SmartArtNode(QStringLiteral("last"), {SmartArtNode(QStringLiteral("a")),
                                                         SmartArtNode(QStringLiteral("b"))}));
    many.emplace_back(QStringLiteral("beyond"));
    const SmartArtContent wide(QStringLiteral("wide"), SmartArtLayout::bulletList,
                               QStringLiteral("blue"), many);
    const SmartArtContent wideBack = throughText(wide);
    EXPECT_EQ(countOf(wideBack.nodes), SmartArtParser::kMaxNodes);
    // Shows where the cut falls: "last" itself is kept, its children are gone, and "beyond" does
    // not take their place.
    EXPECT_EQ(wideBack.nodes.back().text, "last");
    EXPECT_TRUE(wideBack.nodes.back().children.empty());
}

} // namespace
} // namespace tavora::notes::smartart
