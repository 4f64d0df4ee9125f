/*
 * Checks the JSON form of a study-site design from both sides: the exact text that is written, and
 * what is accepted, defaulted or refused when read. Most cases parse a small literal, read it with
 * StudySiteConfig::fromJson and compare fields or the whole design. Non-finite numbers and very
 * long lists are built as Json values in memory instead. The tests share the parsing helper and
 * the default text but no changing state, so they can run in any order.
 */
#include "src/shared/models/study_site/study_site_config.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tavora::studysite {
namespace {

// The view's length is passed on, so the text needs no terminating zero.
Json parseConfigText(std::string_view text)
{
    return parseJson(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Has neither "homePageId" nor "pageLayouts", since both are left out when unset or empty. The
// spacing must come out as 1.0 with its decimal, not as 1.
constexpr const char* kDefaultText =
    R"({"version":2,"theme":"aurora","navStyle":"top","font":"system","cardStyle":"soft",)"
    R"("contentWidth":"standard","spacingScale":1.0,"heroEyebrow":"A learning guide",)"
    R"("tagline":"Explore, practise, and remember.","showProgress":true,"widgets":[]})";

// Ties three things together: the fallbacks in fromJson, the member initialisers in the header and
// the written text. Changing a default in just one of them fails here.
TEST(StudySiteConfigJson, EmptyObjectReadsAsTheDefaultDesign)
{
    const StudySiteConfig config = StudySiteConfig::fromJson(Json::object());
    EXPECT_EQ(config, StudySiteConfig());
    EXPECT_EQ(dumpJson(config.toJson()), kDefaultText);
    EXPECT_EQ(dumpJson(StudySiteConfig().toJson()), kDefaultText);
}

// Each field is set to something other than its default, so a key dropped in writing or reading
// shows up as a difference. A new field should be added here in the same way.
TEST(StudySiteConfigJson, WritesEveryKeyInOrderAndReadsItBack)
{
    StudySiteConfig config;
    config.theme = StudySiteThemeId::midnight;
    config.navStyle = StudySiteNavStyle::sidebar;
    config.font = StudySiteFontId::mono;
    config.cardStyle = StudySiteCardStyle::flat;
    config.contentWidth = StudySiteContentWidth::wide;
    config.spacingScale = 1.2;
    // A null QString is written as "" and must not come back as the default eyebrow. The
    // comparison below still holds, because QString treats null and empty as equal.
    config.heroEyebrow = QString();
    config.tagline = QStringLiteral("Cells & <tissues>");
    config.homePageId = QStringLiteral("page-1");
    config.showProgress = false;
    // Inserted with page-2 before page-1, so that sorted keys would fail the text comparison.
    config.pageLayouts.insert(QStringLiteral("page-2"), StudySitePageLayout::grid);
    config.pageLayouts.insert(QStringLiteral("page-1"), StudySitePageLayout::twoColumn);
    config.widgets.append(StudySiteWidget(QStringLiteral("w"), StudySiteWidgetType::deck,
                                          QStringLiteral("Flashcards")));
    // Comparing the whole text pins the key order, the form of 1.2 and the unescaped & and <
    // characters.
    const std::string text = dumpJson(config.toJson());
    EXPECT_EQ(text, R"({"version":2,"theme":"midnight","navStyle":"sidebar","font":"mono",)"
                    R"("cardStyle":"flat","contentWidth":"wide","spacingScale":1.2,)"
                    R"("heroEyebrow":"","tagline":"Cells & <tissues>","homePageId":"page-1",)"
                    R"("showProgress":false,"pageLayouts":{"page-2":"grid","page-1":"twoColumn"},)"
                    R"("widgets":[{"id":"w","type":"deck","title":"Flashcards","body":""}]})");
    // A copy is made by writing and reading back.
    StudySiteConfig copy = StudySiteConfig::fromJson(parseConfigText(text));
    EXPECT_EQ(copy, config);
    // Changes to the copy must not reach the original, which keeps its two layouts and one widget.
    copy.pageLayouts.insert(QStringLiteral("page-3"), StudySitePageLayout::flow);
    copy.widgets.clear();
    EXPECT_EQ(config.pageLayouts.size(), 2);
    EXPECT_EQ(config.widgets.size(), 1);
}

TEST(StudySiteConfigJson, SpacingIsReadAsGivenAndWrittenClamped)
{
    // `stored` is the JSON literal, `read` the value kept in memory, `safe` the bounded value and
    // `written` its text in the output.
    struct Case {
        const char* stored;
        double read;
        double safe;
        const char* written;
    };
    // Covers both sides of the range, a value inside it and the upper bound itself. The null row
    // shows that null counts as missing and gives 1.0.
    const std::vector<Case> cases = {
        {"2", 2.0, 1.35, "1.35"},     {"0.5", 0.5, 0.8, "0.8"}, {"1.1", 1.1, 1.1, "1.1"},
        {"1.35", 1.35, 1.35, "1.35"}, {"-3", -3.0, 0.8, "0.8"}, {"null", 1.0, 1.0, "1.0"},
    };
    for (const Case& c : cases) {
        const auto config = StudySiteConfig::fromJson(
            parseConfigText(std::string(R"({"spacingScale":)") + c.stored + "}"));
        EXPECT_EQ(config.spacingScale, c.read) << c.stored;
        EXPECT_EQ(config.safeSpacingScale(), c.safe) << c.stored;
        // The trailing comma makes the match exact: without it, "0.8" would also be found in a
        // text holding 0.85. It is there because further keys follow the spacing.
        EXPECT_NE(
            dumpJson(config.toJson()).find(std::string(R"("spacingScale":)") + c.written + ","),
            std::string::npos)
            << c.stored;
    }
}

TEST(StudySiteConfigJson, NonFiniteSpacingIsRefusedAndNeverWritten)
{
    // JSON text has no form for NaN or infinity, so the values are placed in a Json object
    // directly, without parsing.
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(StudySiteConfig::fromJson(Json{{"spacingScale", bad}}), JsonTypeError) << bad;
        StudySiteConfig config;
        // Set on the member, past the check in fromJson, to show that writing copes with such a
        // value by itself.
        config.spacingScale = bad;
        EXPECT_EQ(config.safeSpacingScale(), 1.0) << bad;
        EXPECT_EQ(config.toJson()["spacingScale"], 1.0) << bad;
    }
}

TEST(StudySiteConfigJson, EnumerationNamesMatchExactlyElseTheDefault)
{
    struct Case {
        const char* json;
        StudySiteConfig expected;
    };
    // Gives a default design with one change applied, so each expected value names only what
    // differs from the defaults.
    const auto with = [](auto change) {
        StudySiteConfig config;
        change(config);
        return config;
    };
    // The first row differs from a valid name only by its capital letter. In the third, the
    // unknown "side" leaves the navigation at its default while the valid theme beside it is still
    // taken.
    const std::vector<Case> cases = {
        {R"({"theme":"Ocean"})", StudySiteConfig()},
        {R"({"theme":"ocean"})", with([](auto& c) { c.theme = StudySiteThemeId::ocean; })},
        {R"({"theme":"paper","navStyle":"side"})",
         with([](auto& c) { c.theme = StudySiteThemeId::paper; })},
        {R"({"font":"serif","cardStyle":"outlined","contentWidth":"compact"})", with([](auto& c) {
             c.font = StudySiteFontId::serif;
             c.cardStyle = StudySiteCardStyle::outlined;
             c.contentWidth = StudySiteContentWidth::compact;
         })},
        {R"({"font":"Mono","cardStyle":"","contentWidth":"WIDE","navStyle":null})",
         StudySiteConfig()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StudySiteConfig::fromJson(parseConfigText(c.json)), c.expected) << c.json;

    // Every value's stored name reads back as that value.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fromName<StudySiteThemeId>(toName(StudySiteThemeId(i))), StudySiteThemeId(i));
    // The bounds of these loops are the number of values in each enumeration and must be raised by
    // hand when one is added.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fromName<StudySitePageLayout>(toName(StudySitePageLayout(i))),
                  StudySitePageLayout(i));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fromName<StudySiteWidgetType>(toName(StudySiteWidgetType(i))),
                  StudySiteWidgetType(i));
    }
    EXPECT_EQ(toName(StudySitePageLayout::threeColumn), "threeColumn");
}

TEST(StudySiteConfigJson, TextsAndFlagsKeepWhatIsStored)
{
    // An empty text is kept as stored, while null is treated like a missing key and brings the
    // default tagline back.
    const auto config = StudySiteConfig::fromJson(parseConfigText(
        R"({"heroEyebrow":"","tagline":null,"homePageId":"p","showProgress":false})"));
    EXPECT_EQ(config.heroEyebrow, "");
    EXPECT_EQ(config.tagline, "Explore, practise, and remember.");
    EXPECT_EQ(config.homePageId, QString("p"));
    EXPECT_FALSE(config.showProgress);
    EXPECT_TRUE(
        StudySiteConfig::fromJson(parseConfigText(R"({"showProgress":null})")).showProgress);
}

TEST(StudySiteConfigJson, PageLayoutsKeepTheirOrderAndUnknownNamesFlow)
{
    const auto config = StudySiteConfig::fromJson(parseConfigText(
        R"({"pageLayouts":{"b":"grid","a":"masonry","c":null,"d":"threeColumn"}})"));
    // The order is that of the text, b before a, not alphabetical. The pages with an unknown or
    // null layout keep their places.
    EXPECT_EQ(config.pageLayouts.keys(), QStringList({"b", "a", "c", "d"}));
    EXPECT_EQ(config.layoutFor(QStringLiteral("b")), StudySitePageLayout::grid);
    EXPECT_EQ(config.layoutFor(QStringLiteral("a")), StudySitePageLayout::flow);
    EXPECT_EQ(config.layoutFor(QStringLiteral("c")), StudySitePageLayout::flow);
    EXPECT_EQ(config.layoutFor(QStringLiteral("d")), StudySitePageLayout::threeColumn);
    EXPECT_EQ(config.layoutFor(QStringLiteral("nowhere")), StudySitePageLayout::flow);
    // Writing settles the odd entries: "masonry" and null both come out as "flow".
    EXPECT_EQ(dumpJson(config.toJson()["pageLayouts"]),
              R"({"b":"grid","a":"flow","c":"flow","d":"threeColumn"})");
}

TEST(StudySiteConfigJson, WidgetsThatAreNoObjectsAreSkipped)
{
    // Of the six elements only the first and last are objects, so the one with id "c" moves up to
    // index 1.
    const auto config = StudySiteConfig::fromJson(
        parseConfigText(R"({"widgets":[{"id":"a"},"b",4,null,[],{"id":"c","type":"button"}]})"));
    // An assertion rather than an expectation, as the lines below index the list and must not run
    // when it is shorter.
    ASSERT_EQ(config.widgets.size(), 2);
    EXPECT_EQ(config.widgets[0].id, "a");
    EXPECT_EQ(config.widgets[1].type, StudySiteWidgetType::button);
}

TEST(StudySiteConfigJson, WrongKindsFailTheRead)
{
    // Each row holds a single value of the wrong kind, from the top level down to a title inside a
    // widget. They mark the limit of leniency: unknown names fall back, wrong kinds throw.
    for (const char* json : {
             R"([])",
             R"({"theme":3})",
             R"({"navStyle":["top"]})",
             R"({"spacingScale":"1.0"})",
             R"({"spacingScale":true})",
             R"({"heroEyebrow":5})",
             R"({"tagline":{}})",
             R"({"homePageId":1})",
             R"({"showProgress":"yes"})",
             R"({"pageLayouts":"flow"})",
             R"({"pageLayouts":["flow"]})",
             R"({"pageLayouts":{"p":1}})",
             R"({"widgets":{}})",
             R"({"widgets":[{"title":3}]})",
         }) {
        EXPECT_THROW(StudySiteConfig::fromJson(parseConfigText(json)), JsonTypeError) << json;
    }
}

TEST(StudySiteConfigJson, CountsPastTheirCapsAreRefusedAndNeverWritten)
{
    Json widgets = {{"widgets", Json::array()}};
    // Fills the list to exactly the cap, which must still be read; the one element added
    // afterwards must make it fail.
    for (int i = 0; i < StudySiteConfig::kMaxWidgets; ++i)
        widgets["widgets"].push_back(Json{{"id", std::to_string(i)}});
    StudySiteConfig grown = StudySiteConfig::fromJson(widgets);
    EXPECT_EQ(grown.widgets.size(), StudySiteConfig::kMaxWidgets);
    widgets["widgets"].push_back(Json::object());
    EXPECT_THROW(StudySiteConfig::fromJson(widgets), JsonTypeError);

    Json layouts = {{"pageLayouts", Json::object()}};
    // Appending to the underlying storage skips the key search of operator[], which would compare
    // each new key with all earlier ones, about 50 million comparisons for 10000 keys. The keys
    // must therefore be distinct. The reference is used again below to add one entry too many.
    auto& fields = layouts["pageLayouts"].get_ref<Json::object_t&>();
    for (int i = 0; i < StudySiteConfig::kMaxPageLayouts; ++i)
        fields.emplace_back("p" + std::to_string(i), "grid");
    const StudySiteConfig manyLayouts = StudySiteConfig::fromJson(layouts);
    EXPECT_EQ(manyLayouts.pageLayouts.size(), StudySiteConfig::kMaxPageLayouts);
    fields.emplace_back("one-more", "grid");
    EXPECT_THROW(StudySiteConfig::fromJson(layouts), JsonTypeError);

    // Grown past the caps in memory: written up to them, and the text reads back.
    grown.widgets.append(StudySiteWidget(QStringLiteral("extra"), StudySiteWidgetType::quiz,
                                         QStringLiteral("Extra")));
    // Together with the extra widget, this leaves both collections one entry over their caps, a
    // state that fromJson itself refuses to produce.
    grown.pageLayouts = manyLayouts.pageLayouts;
    grown.pageLayouts.insert(QStringLiteral("extra"), StudySitePageLayout::grid);
    const Json out = grown.toJson();
    EXPECT_EQ(out["widgets"].size(), std::size_t(StudySiteConfig::kMaxWidgets));
    EXPECT_EQ(out["pageLayouts"].size(), std::size_t(StudySiteConfig::kMaxPageLayouts));
    // This read would throw if either list had been written past its cap.
    const auto back = StudySiteConfig::fromJson(parseConfigText(dumpJson(out)));
    // The ids run from "0" to "1999", so finding "1999" last shows that the appended "extra" was
    // cut and not an earlier widget.
    EXPECT_EQ(back.widgets.back().id, std::to_string(StudySiteConfig::kMaxWidgets - 1).c_str());
    EXPECT_FALSE(back.pageLayouts.contains(QStringLiteral("extra")));
}

} // namespace
} // namespace tavora::studysite
