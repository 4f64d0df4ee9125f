/*
 * Pins down how diagram JSON is read, queried and written. The reading tests cover defaults,
 * malformed values and size caps; the query tests cover arrow labels, decisions, concept links and
 * the comparison split. The builder tests go the other way, from edited rows to JSON and stored
 * text, and one of them parses that text again.
 */
#include "diagram.h"

#include <gtest/gtest.h>

namespace tavora::cards {
namespace {

// Records a failure but returns an empty Diagram, so the calling test goes on and can report its
// other checks too.
Diagram parsed(const char* json)
{
    const auto diagram = Diagram::parse(QString::fromUtf8(json));
    EXPECT_TRUE(diagram.has_value()) << json;
    return diagram.value_or(Diagram{});
}

TEST(Diagram, HeaderAndTypeDefaults)
{
    struct Case {
        const char* json;
        const char* type;
        const char* header;
    };
    // The type is kept as written: "Timeline" matches no known kind and gets the generic header
    // "Diagram". A missing, null or non-string type becomes "steps", and an empty title stays
    // empty instead of falling back to the kind's name.
    const Case cases[] = {
        {"{}", "steps", "Steps"},
        {R"({"type":"Timeline"})", "Timeline", "Diagram"},
        {R"({"type":"concept_map","title":""})", "concept_map", ""},
        {R"({"type":"comparison","title":"Cats vs dogs"})", "comparison", "Cats vs dogs"},
        {R"({"type":7,"title":["x"]})", "steps", "Steps"},
        {R"({"type":null,"title":null})", "steps", "Steps"},
    };
    for (const Case& c : cases) {
        const Diagram diagram = parsed(c.json);
        EXPECT_EQ(diagram.type, QString::fromUtf8(c.type)) << c.json;
        EXPECT_EQ(diagram.header, QString::fromUtf8(c.header)) << c.json;
    }
}

TEST(Diagram, MalformedInputReadsAsMissingAndNeverFails)
{
    // The top level must be an object; an array, broken JSON and an empty string give no diagram
    // at all.
    EXPECT_FALSE(Diagram::parse(QStringLiteral("[1,2]")).has_value());
    EXPECT_FALSE(Diagram::parse(QStringLiteral("not json")).has_value());
    EXPECT_FALSE(Diagram::parse(QString()).has_value());

    // Inside an object, bad parts are dropped one by one. The bare string is no node, leaving two
    // of three; the numeric label reads as empty, the object sublabel as absent and the string
    // "edges" as no edges.
    const Diagram diagram =
        parsed(R"({"nodes":["text",{"id":"1","label":5},{"id":"2","label":"B","sublabel":{}}],
                                       "edges":"nope"})");
    ASSERT_EQ(diagram.nodes.size(), 2);
    EXPECT_TRUE(diagram.nodes[0].label.isEmpty());
    EXPECT_FALSE(diagram.nodes[1].sublabel.has_value());
    EXPECT_TRUE(diagram.edges.isEmpty());
}

TEST(Diagram, SizesAreCapped)
{
    Json nodes = Json::array();
    // The labels alone come to 500 × 1000 characters. parse() refuses the resulting text outright,
    // while fromJson() accepts the same value and cuts the node list and each label to their
    // limits.
    for (int i = 0; i < 500; ++i)
        nodes.push_back(Json{{"id", i}, {"label", toJson(QString(1000, u'x'))}});
    const QString text = QString::fromStdString(dumpJson(Json{{"nodes", nodes}}));
    EXPECT_FALSE(Diagram::parse(text).has_value());

    const Diagram diagram = Diagram::fromJson(Json{{"nodes", nodes}});
    EXPECT_EQ(diagram.nodes.size(), kMaxDiagramNodes);
    EXPECT_EQ(diagram.nodes.first().label.size(), kMaxDiagramText);
}

TEST(Diagram, ArrowLabelsComeFromTheFirstForwardEdge)
{
    // Gap 0 lies between a and b. The edge from b to a runs backward and is passed over, and the
    // first forward edge has no label, so the later "late" is not used. Index 2 is the last node
    // and has no gap after it.
    const Diagram diagram = parsed(R"({"nodes":[{"id":"a"},{"id":"b"},{"id":"c"}],
        "edges":[{"from":"b","to":"a","label":"back"},{"from":"a","to":"b"},
                 {"from":"a","to":"b","label":"late"},{"from":"b","to":"c","label":"then"}]})");
    EXPECT_FALSE(diagram.arrowLabel(0).has_value());
    EXPECT_EQ(diagram.arrowLabel(1), QStringLiteral("then"));
    EXPECT_FALSE(diagram.arrowLabel(2).has_value());
}

TEST(Diagram, IdsCompareByValueAndKind)
{
    // Node 2.0 is matched by the edge's integer 2. The third node has no id and is matched by the
    // edge that has no "from", which gives gap 2 its label.
    const Diagram diagram = parsed(R"({"nodes":[{"id":1},{"id":2.0},{"label":"no id"},{"id":"4"}],
        "edges":[{"from":1,"to":2,"label":"num"},{"to":"4","label":"absent"},{"from":"4","to":4}]})");
    EXPECT_EQ(diagram.arrowLabel(0), QStringLiteral("num"));
    EXPECT_EQ(diagram.arrowLabel(2), QStringLiteral("absent"));
    EXPECT_FALSE(diagram.isDecision(3));
}

TEST(Diagram, DecisionsAndConceptLinks)
{
    // Node 0's only edge skips over node 1, so gap 0 has no label although the node counts as a
    // decision. The same edge links the centre to index 2, while nothing links the centre to index
    // 1.
    const Diagram diagram =
        parsed(R"({"type":"flowchart","nodes":[{"id":"1"},{"id":"2"},{"id":"3"}],
        "edges":[{"from":"1","to":"3","label":"yes"},{"from":"2","to":"3"}]})");
    EXPECT_TRUE(diagram.isDecision(0));
    EXPECT_FALSE(diagram.isDecision(1));
    EXPECT_FALSE(diagram.arrowLabel(0).has_value());
    EXPECT_EQ(diagram.conceptLinkLabel(2), QStringLiteral("yes"));
    EXPECT_FALSE(diagram.conceptLinkLabel(1).has_value());
}

TEST(Diagram, ComparisonSplit)
{
    // Odd counts round up on the left: 5 gives 3.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {4, 2}, {5, 3}};
    for (const auto& [count, left] : cases) {
        Diagram diagram;
        diagram.nodes.resize(count);
        EXPECT_EQ(diagram.comparisonLeftCount(), left) << count;
    }
}

TEST(DiagramBuilder, NodesFollowRowsAndSequentialKindsChain)
{
    // The middle row is blank and yields no node, but the ids still follow row positions: the
    // third row keeps "3", and the chain edge runs from 1 to 3. Text is trimmed, and a blank title
    // or detail leaves its key out.
    const QList<DiagramRow> rows = {{QStringLiteral(" A "), QStringLiteral("  ")},
                                    {QString(), QString()},
                                    {QStringLiteral("C"), QStringLiteral(" detail ")}};
    const Json timeline = buildDiagramJson(QStringLiteral("timeline"), QStringLiteral(" "), rows);
    EXPECT_FALSE(timeline.contains("title"));
    EXPECT_EQ(timeline["nodes"], (Json::parse(R"([{"id":"1","label":"A"},
                                                  {"id":"3","label":"C","sublabel":"detail"}])")));
    EXPECT_EQ(timeline["edges"], (Json::parse(R"([{"from":"1","to":"3"}])")));

    // A comparison is not sequential, so the same builder writes no "edges" key.
    const QList<DiagramRow> four(4, DiagramRow{QStringLiteral("x"), {}});
    const Json comparison =
        buildDiagramJson(QStringLiteral("comparison"), QStringLiteral("T"), four);
    EXPECT_EQ(comparison["nodes"].size(), 4u);
    EXPECT_FALSE(comparison.contains("edges"));
    EXPECT_EQ(comparison["title"], "T");
}

} // namespace
} // namespace tavora::cards

namespace tavora::cards {
namespace {

TEST(DiagramBuilder, StoredTextKeepsTheKeyOrderAndReadsBack)
{
    // The quotes in the title check that escaping survives writing and reading.
    const Json built = buildDiagramJson(QStringLiteral("steps"), QStringLiteral("Plan \"A\""),
                                        {{QStringLiteral("one"), {}}, {QStringLiteral("two"), {}}});
    const QString text = diagramJsonText(built);
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("{\"type\":\"steps\",\"title\":\"Plan \\\"A\\\"\",\"nodes\":[")))
        << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("\"nodes\"")), text.indexOf(QStringLiteral("\"edges\"")));
    const auto diagram = Diagram::parse(text);
    ASSERT_TRUE(diagram.has_value());
    EXPECT_EQ(diagram->header, QStringLiteral("Plan \"A\""));
    EXPECT_EQ(diagram->nodes.size(), 2);
    // The chain edge is there but carries no label, so the arrow has none.
    EXPECT_FALSE(diagram->arrowLabel(0).has_value());
    EXPECT_EQ(diagram->edges.size(), 1);

    // Keys beyond the four keep their order after them.
    Json extra = Json::object();
    // Inserted as zeta, nodes, alpha, type; written as type, nodes, zeta, alpha, so the extra keys
    // are not sorted by name.
    extra["zeta"] = 1;
    extra["nodes"] = Json::array();
    extra["alpha"] = true;
    extra["type"] = "steps";
    EXPECT_EQ(diagramJsonText(extra),
              QStringLiteral(R"({"type":"steps","nodes":[],"zeta":1,"alpha":true})"));
}

} // namespace
} // namespace tavora::cards
