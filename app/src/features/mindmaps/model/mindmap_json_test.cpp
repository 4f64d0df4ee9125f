/*
 * Checks how mind maps are written to JSON and read back, with no state shared between the tests.
 * Text cases go through parsed() into the fromJson functions, and dumpJson gives the written text
 * for comparison. may1() serves as the time handed in as `now`, so timestamps that fall back to it
 * are predictable. The first tests fix the exact written text and a full round trip; the later
 * ones cover defaults, wrong kinds, odd numbers, damaged trees and size limits. Where a rule has
 * several inputs, a table of cases is run in a loop and the input is printed when one fails.
 */
#include "src/features/mindmaps/model/mindmap_model.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tavora::mindmap {
namespace {

Json parsed(std::string_view text)
{
    return parseJson(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Keys come out in the object's own order, so a comparison checks the order as well as the names.
std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// A time without a zone: it is written as 2024-05-01T09:30:00.000, with no Z.
Timestamp may1()
{
    return Timestamp::fromParts(2024, 5, 1, 9, 30);
}

// The text of a default NodeStyle. Whole reals are written with .0, so 2.0 and 14.0 here are part
// of the expected format.
const char* const kStyleText =
    R"({"backgroundColor":"#FFFFFF","textColor":"#000000","borderColor":"#CCCCCC",)"
    R"("borderWidth":2.0,"fontSize":14.0,"fontFamily":"Roboto","shape":"roundedRectangle",)"
    R"("width":150.0,"height":50.0,"opacity":1.0,"isBold":false,"isItalic":false,)"
    R"("isUnderline":false,"isStrikethrough":false})";

TEST(MindMapJson, NewMapIsWrittenInKeyOrderWithTheRootTwice)
{
    MindMapData map = MindMapData::withTitle("Plan", may1());
    // The id is set by hand so that the complete text can be compared.
    map.id = "m1";
    const std::string root =
        R"({"id":"root","parentId":null,"childrenIds":[],"label":"Plan","notes":"",)"
        R"("textBlock":"","emoji":"🎯","tags":[],"style":)" +
        std::string(kStyleText) +
        R"(,"isCompleted":false,"isFolded":false,"foldedDirections":{},)"
        R"("assignedTo":null,"dueDate":null,"priority":0,"xPosition":null,)"
        R"("yPosition":null,"createdAt":"2024-05-01T09:30:00.000",)"
        R"("modifiedAt":"2024-05-01T09:30:00.000"})";
    EXPECT_EQ(dumpJson(map.toJson()),
              R"({"id":"m1","title":"Plan","description":"","rootNode":)" + root +
                  R"(,"nodesMap":{"root":)" + root +
                  R"(},"connections":[],"defaultStyle":{"themeName":"Light",)"
                  R"("primaryColor":"#2196F3","accentColor":"#FF9800",)"
                  R"("backgroundColor":"#FAFAFA","textColor":"#212121",)"
                  R"("layoutType":"organic","showConnectionLabels":true,)"
                  R"("enableAnimations":true},"tags":{},"metadata":{},)"
                  R"("createdAt":"2024-05-01T09:30:00.000",)"
                  R"("modifiedAt":"2024-05-01T09:30:00.000"})");
}

TEST(MindMapJson, ConnectionIsWrittenInKeyOrder)
{
    // isDashed is not given, yet true is expected below: the dotted pattern implies it. The
    // enumerator inlineText is stored under the name "inline".
    const NodeConnection link({.id = "c1",
                               .sourceNodeId = "a",
                               .targetNodeId = "b",
                               .type = ConnectionType::extendsTo,
                               .label = "so",
                               .arrowStyle = ConnectionArrowStyle::both,
                               .linePattern = ConnectionLinePattern::dotted,
                               .labelMode = ConnectionLabelMode::inlineText,
                               .labelOffset = 4.0,
                               .createdAt = may1()});
    EXPECT_EQ(dumpJson(link.toJson()),
              R"({"id":"c1","sourceNodeId":"a","targetNodeId":"b","type":"extendsTo",)"
              R"("label":"so","color":"#999999","arrowStyle":"both","linePattern":"dotted",)"
              R"("labelMode":"inline","labelPosition":0.5,"labelOffset":4.0,)"
              R"("labelTextColor":"#000000","labelBackgroundColor":"#FFFFFF","isDashed":true,)"
              R"("createdAt":"2024-05-01T09:30:00.000"})");
}

// Every field away from its default survives a write and a read.
TEST(MindMapJson, FullMapRoundTrips)
{
    MindMapData map = MindMapData::withTitle("Biology", may1());
    map.description = "cells";
    map.defaultStyle = {
        .themeName = "Dark", .layoutType = LayoutType::radial, .enableAnimations = false};
    map.tags.insert("exam", "#FF00AA00");
    map.tags.insert("open", "transparent");
    map.metadata = parsed(R"({"cleanMode":true,"hiddenTreeConnections":["root->a"],)"
                          R"("x":{"nested":[1,2.5,null]}})");
    // 250 microseconds bring out the six-digit form of the seconds, .000250, while whole
    // milliseconds are written with three digits.
    map.modifiedAt = may1().addMicroseconds(250);
    // The child is listed by hand so that the tree is already consistent. fromJson ends in
    // repairTree, and a link it had to mend would make the map read differ from the one written.
    map.rootNode().childrenIds = {"a"};

    MindMapNode a;
    a.id = "a";
    a.parentId = "root";
    // The embedded zero character shows that a string is carried by length and not cut at the
    // first zero; the text after it would be lost otherwise.
    a.label = QStringLiteral("Zelle <b>") + QChar(u'\0') + "SPANS:[]";
    a.notes = "left";
    a.textBlock = "long\ntext";
    a.emoji = QStringLiteral("🧬");
    a.tags = {"exam", "open"};
    a.style = NodeStyle().copyWith({.backgroundColor = "#123456",
                                    .borderWidth = 0.5,
                                    .shape = NodeShape::cloud,
                                    .width = 201.25,
                                    .opacity = 0.25,
                                    .isItalic = true});
    a.isCompleted = true;
    a.isFolded = true;
    a.foldedDirections.insert("right", true);
    a.foldedDirections.insert("left", false);
    a.assignedTo = "Ana";
    // The last argument makes it a UTC time, which is why it is written with a Z, unlike may1().
    a.dueDate = Timestamp::fromParts(2024, 6, 2, 0, 0, 0, 0, 0, true);
    a.priority = -3;
    a.xPosition = -120.5;
    a.yPosition = 0.0;
    a.createdAt = may1();
    a.modifiedAt = may1();
    map.insertNode(a);
    map.connections.append(NodeConnection({.id = "c1",
                                           .sourceNodeId = "a",
                                           .targetNodeId = "root",
                                           .type = ConnectionType::contradicts,
                                           .labelPosition = 0.75,
                                           .createdAt = may1()}));

    const Json written = map.toJson();
    // The map goes through text and not just through Json values, so the dump and the parser are
    // covered too.
    const MindMapData read = MindMapData::fromJson(parsed(dumpJson(written)), may1());
    EXPECT_EQ(read, map);
    EXPECT_EQ(read.toJson(), written);
    EXPECT_EQ(keysOf(written["nodesMap"]), (std::vector<std::string>{"root", "a"}));
    EXPECT_EQ(written["modifiedAt"], "2024-05-01T09:30:00.000250");
    EXPECT_EQ(written["nodesMap"]["a"]["dueDate"], "2024-06-02T00:00:00.000Z");
}

TEST(MindMapJson, TitleAloneReadsAsANewMap)
{
    const MindMapData map = MindMapData::fromJson(parsed(R"({"title":"Solo"})"), may1());
    // The input names no node, so the root is made on reading: key and id "root", the label taken
    // from the title, and the default emoji.
    EXPECT_EQ(map.nodesMap().keys(), QList<QString>{"root"});
    EXPECT_EQ(map.rootNode().id, "root");
    EXPECT_EQ(map.rootNode().label, "Solo");
    EXPECT_EQ(map.rootNode().emoji, QStringLiteral("🎯"));
    EXPECT_EQ(map.createdAt, may1());
    EXPECT_TRUE(isUuidText(map.id));
    EXPECT_TRUE(map.connections.isEmpty() && map.tags.isEmpty() && map.metadata.empty());
}

TEST(MindMapJson, RootComesFromNodesMapBeforeRootNode)
{
    // Without "root" in the node map, "rootNode" is filed there and keeps its own id.
    const MindMapData filed =
        MindMapData::fromJson(parsed(R"({"title":"T","rootNode":{"id":"r9","label":"R"},)"
                                     R"("nodesMap":{"a":{"id":"a","parentId":"r9","label":"A"}}})"),
                              may1());
    // The root is added after the node that was read, hence the order a, root. Its key is "root"
    // while its id stays r9.
    EXPECT_EQ(filed.nodesMap().keys(), (QList<QString>{"a", "root"}));
    EXPECT_EQ(filed.rootNode().id, "r9");

    // Both places hold a root this time and disagree; the one in nodesMap is taken and "stale" is
    // ignored.
    const MindMapData taken =
        MindMapData::fromJson(parsed(R"({"title":"T","rootNode":{"id":"root","label":"stale"},)"
                                     R"("nodesMap":{"root":{"id":"root","label":"fresh"}}})"),
                              may1());
    EXPECT_EQ(taken.rootNode().label, "fresh");
}

TEST(MindMapJson, NodeWithOnlyALabelReadsDefaults)
{
    // A null emoji reads like a missing one and gives the empty string, not the emoji a new root
    // gets.
    const MindMapNode node = MindMapNode::fromJson(parsed(R"({"label":"L","emoji":null})"), may1());
    EXPECT_EQ(node.label, "L");
    EXPECT_TRUE(isUuidText(node.id));
    EXPECT_TRUE(node.notes.isEmpty() && node.textBlock.isEmpty() && node.emoji.isEmpty());
    EXPECT_TRUE(node.tags.isEmpty() && node.childrenIds.isEmpty());
    EXPECT_EQ(node.style, NodeStyle());
    EXPECT_EQ(node.priority, 0);
    EXPECT_FALSE(node.xPosition || node.yPosition || node.parentId || node.dueDate ||
                 node.assignedTo);
    EXPECT_EQ(node.createdAt, may1());
}

TEST(MindMapJson, NodeWithoutIdStaysUnderItsKey)
{
    const MindMapData map = MindMapData::fromJson(
        parsed(R"({"title":"T","nodesMap":{"k":{"label":"K","parentId":"root"}}})"), may1());
    ASSERT_TRUE(map.contains("k"));
    // The generated id does not replace the key: the lookup goes by "k", and the node's own id is
    // a UUID.
    EXPECT_NE(map.node("k")->id, "k");
    EXPECT_TRUE(isUuidText(map.node("k")->id));
}

TEST(MindMapJson, ConnectionPatternReading)
{
    struct Case {
        const char* json;
        ConnectionLinePattern pattern;
        bool isDashed;
    };
    using P = ConnectionLinePattern;
    // The flag counts where the pattern is missing, null or solid: {"isDashed":true} gives dashed.
    // Otherwise the pattern wins, so "dotted" with false stays dotted and its flag becomes true.
    // The explicit "solid" with true also ends as dashed, because constructing the connection
    // turns a solid pattern with the flag set into dashed.
    const std::vector<Case> cases = {
        {R"({})", P::solid, false},
        {R"({"isDashed":true})", P::dashed, true},
        {R"({"linePattern":"dotted","isDashed":false})", P::dotted, true},
        {R"({"linePattern":"solid","isDashed":true})", P::dashed, true},
        {R"({"linePattern":"dashed"})", P::dashed, true},
        {R"({"linePattern":null,"isDashed":true})", P::dashed, true},
    };
    for (const Case& c : cases) {
        Json object = parsed(c.json);
        // The endpoints are required, so they are added here and the case texts can leave them
        // out.
        object["sourceNodeId"] = "a";
        object["targetNodeId"] = "b";
        const NodeConnection link = NodeConnection::fromJson(object, may1());
        EXPECT_EQ(link.linePattern, c.pattern) << c.json;
        EXPECT_EQ(link.isDashed, c.isDashed) << c.json;
        EXPECT_EQ(link.type, ConnectionType::related) << c.json;
        EXPECT_EQ(link.color, "#999999") << c.json;
    }
}

TEST(MindMapJson, NumbersAreTakenAsRealsAndPriorityIsCut)
{
    struct Case {
        const char* json;
        int priority;
    };
    // The fraction is cut toward zero, so -2.9 gives -2 and not -3. The last three lie outside int
    // and come back as its nearest limit; they cover the real, signed and unsigned paths of
    // readPriority in turn.
    const std::vector<Case> cases = {
        {R"({"label":"n","priority":2.9})", 2},
        {R"({"label":"n","priority":-2.9})", -2},
        {R"({"label":"n","priority":7})", 7},
        {R"({"label":"n","priority":1e30})", std::numeric_limits<int>::max()},
        {R"({"label":"n","priority":-99999999999})", std::numeric_limits<int>::min()},
        {R"({"label":"n","priority":18446744073709551615})", std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MindMapNode::fromJson(parsed(c.json), may1()).priority, c.priority) << c.json;

    const MindMapNode node =
        MindMapNode::fromJson(parsed(R"({"label":"n","xPosition":10,"style":{"width":90}})"));
    EXPECT_EQ(node.xPosition, 10.0);
    EXPECT_EQ(node.style.width, 90.0);
    // Whole numbers in the input become reals: 10 is read as 10.0 and written as 10.0, so the
    // stored form changes once and then stays.
    const std::string text = dumpJson(node.toJson());
    EXPECT_NE(text.find(R"("xPosition":10.0)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("width":90.0)"), std::string::npos) << text;
}

// Nothing non-finite enters the model, and nothing non-finite set on it is written.
TEST(MindMapJson, NonFiniteNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    Json node = parsed(R"({"label":"n","xPosition":1.5})");
    // JSON text has no notation for infinity or NaN, so the values are set on the parsed object.
    node["yPosition"] = -inf;
    node["priority"] = nan;
    node["style"] = {{"borderWidth", nan},
                     {"fontSize", inf},
                     {"width", -inf},
                     {"height", nan},
                     {"opacity", nan}};
    const MindMapNode read = MindMapNode::fromJson(node, may1());
    EXPECT_EQ(read.xPosition, 1.5);
    EXPECT_FALSE(read.yPosition);
    EXPECT_EQ(read.priority, 0);
    EXPECT_EQ(read.style, NodeStyle());

    Json link = {
        {"sourceNodeId", "a"}, {"targetNodeId", "b"}, {"labelPosition", inf}, {"labelOffset", nan}};
    const NodeConnection readLink = NodeConnection::fromJson(link, may1());
    EXPECT_EQ(readLink.labelPosition, 0.5);
    EXPECT_EQ(readLink.labelOffset, 0.0);

    // Now the other direction: the values are put straight into the model, past the checks in
    // fromJson, so the writer has to filter them.
    MindMapNode bad;
    bad.label = "n";
    bad.xPosition = nan;
    bad.yPosition = inf;
    bad.style.width = nan;
    bad.style.opacity = -inf;
    MindMapData map = MindMapData::withTitle("T", may1());
    map.insertNode(bad);
    map.connections.append(NodeConnection(
        {.sourceNodeId = "a", .targetNodeId = "b", .labelPosition = nan, .labelOffset = inf}));
    const Json written = map.toJson();
    const Json& n = written["nodesMap"][bad.id.toStdString()];
    // Positions turn into null because they may be absent; style and label numbers turn into their
    // defaults, 150.0 and 0.5 among them.
    EXPECT_TRUE(n["xPosition"].is_null() && n["yPosition"].is_null());
    EXPECT_EQ(n["style"]["width"], 150.0);
    EXPECT_EQ(n["style"]["opacity"], 1.0);
    EXPECT_EQ(written["connections"][0]["labelPosition"], 0.5);
    EXPECT_EQ(written["connections"][0]["labelOffset"], 0.0);
}

TEST(MindMapJson, FarPositionsAreHeldNearThePlane)
{
    struct Case {
        const char* json;
        std::optional<double> x, y;
    };
    // Finite values beyond the limit are clamped, even the largest double in the last case, while
    // those within it are unchanged: 999999 stays 999999.0. A missing y stays absent and is not
    // set to 0.
    const std::vector<Case> cases = {
        {R"({"label":"n","xPosition":1e300,"yPosition":-1e300})", kMaxCoordinate, -kMaxCoordinate},
        {R"({"label":"n","xPosition":-2500.5,"yPosition":999999})", -2500.5, 999999.0},
        {R"({"label":"n","xPosition":1.7976931348623157e308})", kMaxCoordinate, std::nullopt},
    };
    for (const Case& c : cases) {
        const MindMapNode read = MindMapNode::fromJson(parsed(c.json), may1());
        EXPECT_EQ(read.xPosition, c.x) << c.json;
        EXPECT_EQ(read.yPosition, c.y) << c.json;
    }
}

TEST(MindMapJson, WrongKindsFailTheWholeRead)
{
    // Opens nodesMap and node "a" and leaves them open, so a case adds one member and then closes
    // node, nodesMap and map with three braces.
    const char* const node = R"("nodesMap":{"a":{"label":"A","parentId":"root",)";
    // The wrong value sits at different depths, yet the whole map must be refused. Near misses
    // matter here: "Circle" differs from "circle" in case alone, "inlineText" is the enumerator's
    // name and not the stored "inline", and 0, 1 and "yes" are not taken as booleans.
    const std::vector<std::string> cases = {
        R"({})",
        R"({"title":null})",
        R"({"title":5})",
        R"({"title":"T","description":1})",
        R"({"title":"T","rootNode":[]})",
        R"({"title":"T","rootNode":{"id":"root"}})",
        R"({"title":"T","nodesMap":[]})",
        R"({"title":"T","nodesMap":{"a":"A"}})",
        R"({"title":"T","nodesMap":{"a":{"label":null}}})",
        R"({"title":"T","nodesMap":{"a":{"label":7}}})",
        R"({"title":"T",)" + std::string(node) + R"("childrenIds":[1]}}})",
        R"({"title":"T",)" + std::string(node) + R"("childrenIds":"b"}}})",
        R"({"title":"T",)" + std::string(node) + R"("tags":[null]}}})",
        R"({"title":"T",)" + std::string(node) + R"("isCompleted":"yes"}}})",
        R"({"title":"T",)" + std::string(node) + R"("isFolded":0}}})",
        R"({"title":"T",)" + std::string(node) + R"("foldedDirections":{"left":1}}}})",
        R"({"title":"T",)" + std::string(node) + R"("foldedDirections":[]}}})",
        R"({"title":"T",)" + std::string(node) + R"("priority":"high"}}})",
        R"({"title":"T",)" + std::string(node) + R"("xPosition":"1"}}})",
        R"({"title":"T",)" + std::string(node) + R"("emoji":false}}})",
        R"({"title":"T",)" + std::string(node) + R"("dueDate":"soon"}}})",
        R"({"title":"T",)" + std::string(node) + R"("createdAt":1714550400}}})",
        R"({"title":"T",)" + std::string(node) + R"("style":{"shape":"blob"}}}})",
        R"({"title":"T",)" + std::string(node) + R"("style":{"shape":"Circle"}}}})",
        R"({"title":"T",)" + std::string(node) + R"("style":{"opacity":"1"}}}})",
        R"({"title":"T",)" + std::string(node) + R"("style":{"isBold":1}}}})",
        R"({"title":"T","connections":{}})",
        R"({"title":"T","connections":[1]})",
        R"({"title":"T","connections":[{"sourceNodeId":"a"}]})",
        R"({"title":"T","connections":[{"sourceNodeId":"a","targetNodeId":2}]})",
        R"({"title":"T","connections":[{"sourceNodeId":"a","targetNodeId":"b","type":"x"}]})",
        R"({"title":"T","connections":[{"sourceNodeId":"a","targetNodeId":"b",)"
        R"("labelMode":"inlineText"}]})",
        R"({"title":"T","connections":[{"sourceNodeId":"a","targetNodeId":"b",)"
        R"("isDashed":"true"}]})",
        R"({"title":"T","defaultStyle":{"layoutType":"grid"}})",
        R"({"title":"T","defaultStyle":{"showConnectionLabels":null,"themeName":1}})",
        R"({"title":"T","tags":{"exam":1}})",
        R"({"title":"T","tags":[]})",
        R"({"title":"T","metadata":[]})",
        R"({"title":"T","createdAt":"yesterday"})",
        R"({"title":"T","modifiedAt":true})",
    };
    for (const std::string& text : cases)
        EXPECT_THROW(MindMapData::fromJson(parsed(text), may1()), JsonTypeError) << text;
    EXPECT_THROW(MindMapData::fromJson(Json::array(), may1()), JsonTypeError);
}

TEST(MindMapJson, UnknownEnumerationNamesTheValueAndTheAcceptedOnes)
{
    // Caught by hand because the message is examined, which EXPECT_THROW does not offer.
    try {
        NodeStyle::fromJson(parsed(R"({"shape":"blob"})"));
        FAIL() << "no error";
    } catch (const JsonTypeError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("\"blob\""), std::string::npos) << message;
        // The ten names in enumerator order. This also guards the count passed to readEnum for
        // shapes: with 9, ", none" would be missing and the test would fail.
        EXPECT_NE(message.find("rectangle, roundedRectangle, ellipse, circle, diamond, hexagon, "
                               "triangle, star, cloud, none"),
                  std::string::npos)
            << message;
    }
}

TEST(MindMapJson, DateTimesKeepTheirZoneForm)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A time without a zone stays without one. An offset is converted to UTC, so 09:30+02:00
    // becomes 07:30Z. Fractions are written with three digits, or six when there are microseconds
    // below the millisecond, so .5 becomes .500.
    const std::vector<Case> cases = {
        {"2024-05-01T09:30:00", "2024-05-01T09:30:00.000"},
        {"2024-05-01T09:30:00.123456", "2024-05-01T09:30:00.123456"},
        {"2024-05-01T09:30:00+02:00", "2024-05-01T07:30:00.000Z"},
        {"2024-05-01T09:30:00.5Z", "2024-05-01T09:30:00.500Z"},
    };
    for (const Case& c : cases) {
        Json object = {{"title", "T"}, {"createdAt", c.in}};
        EXPECT_EQ(MindMapData::fromJson(object, may1()).toJson()["createdAt"], c.out) << c.in;
    }
}

TEST(MindMapJson, BrokenTreesReadAsTrees)
{
    const MindMapData map = MindMapData::fromJson(
        parsed(R"({"title":"T","nodesMap":{)"
               R"("root":{"id":"root","label":"T","childrenIds":["a","ghost"]},)"
               R"("a":{"id":"a","label":"A","parentId":"b","childrenIds":["b"]},)"
               R"("b":{"id":"b","label":"B","parentId":"a","childrenIds":["a"]},)"
               R"("c":{"id":"c","label":"C","parentId":"missing"}}})"),
        may1());
    // The unknown ghost is dropped, and c, left without a valid parent, is added after the child
    // already listed.
    EXPECT_EQ(map.rootNode().childrenIds, (QStringList{"a", "c"}));
    // a and b name each other as parent and child, which is a loop. The root lists a, so a goes
    // there; b stays under a, and b's claim on a as its child is removed.
    EXPECT_EQ(map.node("a")->parentId, "root");
    EXPECT_EQ(map.node("a")->childrenIds, QStringList{"b"});
    EXPECT_EQ(map.node("b")->parentId, "a");
    EXPECT_TRUE(map.node("b")->childrenIds.isEmpty());
    EXPECT_EQ(map.node("c")->parentId, "root");
}

TEST(MindMapJson, OversizedMapsAreRefused)
{
    // Appended directly: the ordered object's own insert searches its keys.
    Json nodes = Json::object();
    auto& entries = nodes.get_ref<Json::object_t&>();
    // The bound is inclusive, giving kMaxNodes + 1 entries, one too many.
    for (int i = 0; i <= kMaxNodes; ++i)
        entries.emplace_back(std::to_string(i), Json{{"label", "n"}, {"parentId", "root"}});
    const Json tooManyNodes = {{"title", "T"}, {"nodesMap", nodes}};
    EXPECT_THROW(MindMapData::fromJson(tooManyNodes, may1()), JsonTypeError);

    const Json link = {{"sourceNodeId", "root"}, {"targetNodeId", "root"}};
    const Json tooManyLinks = {{"title", "T"},
                               {"connections", Json(std::size_t(kMaxConnections) + 1, link)}};
    EXPECT_THROW(MindMapData::fromJson(tooManyLinks, may1()), JsonTypeError);

    // At the limits the map is read.
    nodes.erase(nodes.begin());
    EXPECT_EQ(MindMapData::fromJson({{"title", "T"}, {"nodesMap", nodes}}, may1()).nodeCount(),
              kMaxNodes + 1); // the root besides
}

TEST(MindMapJson, DeepChainReadsFlattened)
{
    Json nodes = Json::object();
    auto& entries = nodes.get_ref<Json::object_t&>();
    std::string parent = "root";
    for (int i = 0; i < 5'000; ++i) {
        const std::string id = "n" + std::to_string(i);
        // Each node names the one before it as parent: n0 hangs from root, n1 from n0, up to
        // n4999, a depth of 5000 before reading. Entries are appended directly, so filling the
        // object takes no key searches.
        entries.emplace_back(id, Json{{"id", id}, {"label", id}, {"parentId", parent}});
        parent = id;
    }
    const MindMapData map = MindMapData::fromJson({{"title", "T"}, {"nodesMap", nodes}}, may1());
    int deepest = 0;
    for (const auto& [key, node] : map.nodesMap()) {
        int depth = 0;
        // Counts the steps up to the root, which has no parentId and so has depth 0 itself. The
        // walk relies on the tree having been repaired: with a loop among the parents it would not
        // end.
        for (const MindMapNode* at = &node; at->parentId; at = map.node(*at->parentId))
            ++depth;
        deepest = std::max(deepest, depth);
    }
    // Equality rather than an upper bound: the chain is cut to the allowed depth but not flattened
    // further.
    EXPECT_EQ(deepest, kMaxTreeDepth);
}

} // namespace
} // namespace tavora::mindmap
