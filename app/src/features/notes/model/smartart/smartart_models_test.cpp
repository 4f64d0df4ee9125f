/*
 * Checks the tables and value types behind SmartArt blocks: the layout catalogue, the colour
 * themes, and content with its nodes. The catalogue and theme tests look rows up through the
 * public functions and compare the results with the table, partly by address, so lookups must hand
 * out the table's own rows. Ids that match nothing must fall back to basicProcess or blue instead
 * of failing. The content tests cover constructor defaults and the independence of a cloned node
 * tree.
 */
#include "src/features/notes/model/smartart/smartart_models.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace tavora::notes::smartart {
namespace {

TEST(SmartArtCatalogue, HoldsEveryLayoutOnceInOrderWithFamiliesTogether)
{
    const auto& catalogue = smartArtCatalogue();
    ASSERT_EQ(catalogue.size(), 15);
    std::set<SmartArtFamily> closed;
    for (int i = 0; i < catalogue.size(); ++i) {
        const auto& row = catalogue[i];
        // The enum value doubles as the row index, so a layout placed differently in the enum and
        // in the table fails here.
        EXPECT_EQ(int(row.layout), i);
        EXPECT_EQ(&smartArtInfo(row.layout), &row);
        EXPECT_EQ(smartArtLayoutFromId(smartArtLayoutName(row.layout)), row.layout);
        EXPECT_FALSE(row.title.isEmpty());
        EXPECT_FALSE(row.description.isEmpty());
        // A family closes when the next row belongs to another one, and a closed family must not
        // come back. Rows list, list, team, list would close list at index 2 and fail at index 3,
        // where list is already in the set.
        if (i > 0 && catalogue[i - 1].family != row.family) {
            closed.insert(catalogue[i - 1].family);
            EXPECT_FALSE(closed.contains(row.family)) << "family split at row " << i;
        }
    }
}

TEST(SmartArtCatalogue, RowsCarryTheirNamesFamiliesAndTexts)
{
    struct Case {
        SmartArtLayout layout;
        const char* name;
        SmartArtFamily family;
        QString title;
    };
    const std::vector<Case> cases = {
        {SmartArtLayout::verticalList, "verticalList", SmartArtFamily::list, "Vertical List"},
        {SmartArtLayout::orgChart, "orgChart", SmartArtFamily::hierarchy, "Organization Chart"},
        {SmartArtLayout::convergingRelationship, "convergingRelationship",
         SmartArtFamily::relationship, "Converging Relationship"},
        {SmartArtLayout::invertedPyramid, "invertedPyramid", SmartArtFamily::pyramid,
         "Inverted Pyramid"},
        {SmartArtLayout::snakeTimeline, "snakeTimeline", SmartArtFamily::timeline,
         "Display in snake"},
        {SmartArtLayout::teamGrid, "teamGrid", SmartArtFamily::team, "Team Grid"},
    };
    for (const Case& c : cases) {
        const auto& info = smartArtInfo(c.layout);
        EXPECT_EQ(smartArtLayoutName(c.layout), c.name);
        EXPECT_EQ(info.family, c.family) << c.name;
        EXPECT_EQ(info.title, c.title) << c.name;
    }
    EXPECT_EQ(smartArtInfo(SmartArtLayout::invertedPyramid).description,
              QString::fromUtf8("Funnel \u2014 widest at the top, narrowing down."));
    EXPECT_EQ(smartArtFamilyLabel(SmartArtFamily::relationship), "Relationship");
    EXPECT_EQ(smartArtFamilyLabel(SmartArtFamily::team), "Team");
}

TEST(SmartArtCatalogue, LayoutIdsMatchExactlyElseBasicProcess)
{
    struct Case {
        std::optional<QString> id;
        SmartArtLayout layout;
    };
    // An id that differs only in case or by a leading space counts as unknown, and an empty id
    // takes the same fallback as an absent one.
    const std::vector<Case> cases = {
        {QString("orgChart"), SmartArtLayout::orgChart},
        {QString("teamGrid"), SmartArtLayout::teamGrid},
        {QString("verticalList"), SmartArtLayout::verticalList},
        {QString("OrgChart"), SmartArtLayout::basicProcess},
        {QString("orgchart"), SmartArtLayout::basicProcess},
        {QString(" orgChart"), SmartArtLayout::basicProcess},
        {QString("pyramid"), SmartArtLayout::basicProcess},
        {QString(""), SmartArtLayout::basicProcess},
        {std::nullopt, SmartArtLayout::basicProcess},
    };
    for (const Case& c : cases)
        EXPECT_EQ(smartArtLayoutFromId(c.id), c.layout) << c.id.value_or("(none)").toStdString();
}

TEST(SmartArtThemes, FourThemesInPickerOrderUnknownIdsDrawBlue)
{
    const auto& themes = smartArtThemes();
    // Stops the test on a wrong count, because the lines below index the table directly.
    ASSERT_EQ(themes.size(), 4);
    EXPECT_EQ(themes[0].id, "blue");
    EXPECT_EQ(themes[1].id, "colorful");
    EXPECT_EQ(themes[2].id, "green");
    EXPECT_EQ(themes[3].id, "slate");
    EXPECT_EQ(themes[1].name, "Colorful");
    EXPECT_EQ(themes[1].palette.size(), 6);
    for (int i : {0, 2, 3})
        EXPECT_EQ(themes[i].palette.size(), 5) << themes[i].id.toStdString();
    EXPECT_EQ(themes[2].surface, 0xFFECFDF5u);
    EXPECT_EQ(themes[3].palette.front(), 0xFF475569u);

    EXPECT_EQ(&smartArtTheme(u"green"), &themes[2]);
    // Matching is case-sensitive: "Blue" reaches the blue theme only through the fallback.
    for (const char* id : {"purple", "Blue", ""})
        EXPECT_EQ(smartArtTheme(QString(id)).id, "blue") << id;
}

TEST(SmartArtThemes, AccentWrapsAroundThePalette)
{
    // The position wraps at the palette size: with six colours 7 lands on index 1, with five
    // colours on index 2.
    EXPECT_EQ(smartArtTheme(u"colorful").accent(7), 0xFF059669u);
    EXPECT_EQ(smartArtTheme(u"blue").accent(7), 0xFF60A5FAu);
    EXPECT_EQ(smartArtTheme(u"blue").accent(0), 0xFF2563EBu);
    EXPECT_EQ(smartArtTheme(u"slate").accent(4), 0xFFCBD5E1u);
    // Position 5 is one past slate's five colours and gives the first again, the value the test
    // above reads from palette.front().
    EXPECT_EQ(smartArtTheme(u"slate").accent(5), 0xFF475569u);
    // A negative position (never asked for) still lands inside the palette.
    EXPECT_EQ(smartArtTheme(u"blue").accent(-1), 0xFF93C5FDu);
}

TEST(SmartArtContentModel, NewContentStartsWithThreeStepsUnlessNodesAreGiven)
{
    const SmartArtContent fresh(QStringLiteral("p-smartart-data-1"), SmartArtLayout::orgChart);
    EXPECT_EQ(fresh.themeId, "blue");
    EXPECT_EQ(fresh.heightOverride, std::nullopt);
    ASSERT_EQ(fresh.nodes.size(), 3u);
    EXPECT_EQ(fresh.nodes[0].text, "First step");
    EXPECT_EQ(fresh.nodes[1].text, "Second step");
    EXPECT_EQ(fresh.nodes[2].text, "Third step");
    for (const auto& node : fresh.nodes) {
        EXPECT_TRUE(node.children.empty());
        EXPECT_EQ(node.note, std::nullopt);
        EXPECT_EQ(node.colorOverride, std::nullopt);
        EXPECT_EQ(node.imageRef, std::nullopt);
    }

    // An explicitly passed empty list stays empty; the three sample steps come only when the
    // argument is left out. The unknown theme id is also kept as given, and blue appears only when
    // theme() resolves it.
    const SmartArtContent empty(QStringLiteral("e"), SmartArtLayout::basicCycle,
                                QStringLiteral("mauve"), std::vector<SmartArtNode>{}, 120.0);
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_EQ(empty.themeId, "mauve");
    EXPECT_EQ(empty.theme().id, "blue");
    EXPECT_EQ(empty.heightOverride, 120.0);
}

TEST(SmartArtContentModel, EditingACloneLeavesTheOriginalAlone)
{
    SmartArtNode original(QStringLiteral("Root"),
                          {SmartArtNode(QStringLiteral("A"), {SmartArtNode(QStringLiteral("A1"))}),
                           SmartArtNode(QStringLiteral("B"))},
                          QStringLiteral("note"), 0xFF2563EBu, QStringLiteral("/tmp/a.png"));
    // Taken before the edits, since comparing original with itself afterwards could not show a
    // change.
    const SmartArtNode before = original;

    SmartArtNode copy = original.clone();
    EXPECT_EQ(copy, original);
    // The edits reach a grandchild, grow and shrink child lists and clear the note, so a clone
    // sharing storage at either level would alter original too.
    copy.children[0].children[0].text = QStringLiteral("changed");
    copy.children[0].children.emplace_back(QStringLiteral("A2"));
    copy.children.pop_back();
    copy.note.reset();

    EXPECT_EQ(original, before);
    EXPECT_NE(copy, original);
}

} // namespace
} // namespace tavora::notes::smartart
