/*
 * Fixes the JSON form of StudySiteWidget and StudySiteWidgetOption: which keys are written and in
 * what order, what a read makes of missing, null, stray or wrongly typed values, and how the list
 * caps act in both directions. Written output is compared as exact dumpJson text, so key order and
 * left-out keys count. Reads start from text through parseWidgetText, except in the cap and
 * non-finite cases, which hand fromJson a tree built in memory. The tests share no state and can
 * run in any order.
 */
#include "src/shared/models/study_site/study_site_widget.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace tavora::studysite {
namespace {

// The length goes along with the pointer, so the text needs no terminating zero; the cast is there
// because the view counts in signed qsizetype.
Json parseWidgetText(std::string_view text)
{
    return parseJson(QByteArrayView(text.data(), qsizetype(text.size())));
}

TEST(StudySiteWidgetJson, BuiltWidgetWritesOnlyItsRequiredKeys)
{
    // The constructor sets id, type and title only. The empty body is still written, while empty
    // lists and unset optionals leave no key behind.
    const StudySiteWidget widget(QStringLiteral("w1"), StudySiteWidgetType::checklist,
                                 QStringLiteral("Before the exam"));
    EXPECT_EQ(dumpJson(widget.toJson()),
              R"({"id":"w1","type":"checklist","title":"Before the exam","body":""})");
}

TEST(StudySiteWidgetJson, WritesEveryKeyInOrderAndReadsItBack)
{
    StudySiteWidget widget(QStringLiteral("quiz-1"), StudySiteWidgetType::quiz,
                           QStringLiteral("Check yourself"));
    widget.body = QStringLiteral("Pick one <b>answer</b>");
    widget.items = {QStringLiteral("one"), QStringLiteral("two")};
    // One right and one wrong answer, to show in the text below that "correct" is left out for the
    // wrong one.
    widget.options = {{QStringLiteral("Paris"), true}, {QStringLiteral("Lyon"), false}};
    widget.deckId = QStringLiteral("set-9");
    // "name" is put in before "cards" and is expected in that order, so the snapshot must keep
    // insertion order and not sort its keys.
    widget.deckSnapshot = Json{{"name", "Capitals"}, {"cards", Json::array()}};
    widget.cardIds = {QStringLiteral("c1")};
    widget.targetPageId = QStringLiteral("page-2");
    widget.targetUrl = QStringLiteral("https://example.org");
    widget.pageId = QStringLiteral("page-1");
    const std::string text = dumpJson(widget.toJson());
    EXPECT_EQ(text, R"({"id":"quiz-1","type":"quiz","title":"Check yourself",)"
                    R"("body":"Pick one <b>answer</b>","items":["one","two"],)"
                    R"("options":[{"label":"Paris","correct":true},{"label":"Lyon"}],)"
                    R"("deckId":"set-9","deckSnapshot":{"name":"Capitals","cards":[]},)"
                    R"("cardIds":["c1"],"targetPageId":"page-2",)"
                    R"("targetUrl":"https://example.org","pageId":"page-1"})");
    // The defaulted comparison covers all members, so a key that is written but not read back
    // fails here.
    EXPECT_EQ(StudySiteWidget::fromJson(parseWidgetText(text)), widget);
}

TEST(StudySiteWidgetJson, MissingOrUnknownValuesTakeTheReadDefaults)
{
    // An unknown type and one in the wrong case both fall back to reveal instead of throwing, and
    // null counts as a missing key.
    for (const char* json : {R"({})", R"({"type":"slider"})", R"({"type":"Quiz"})",
                             R"({"id":null,"type":null,"title":null,"body":null})"}) {
        const StudySiteWidget widget = StudySiteWidget::fromJson(parseWidgetText(json));
        EXPECT_EQ(widget.id, "widget") << json;
        EXPECT_EQ(widget.type, StudySiteWidgetType::reveal) << json;
        EXPECT_EQ(widget.title, "Learning activity") << json;
        EXPECT_EQ(widget.body, "") << json;
        EXPECT_TRUE(widget.items.isEmpty() && widget.options.isEmpty() && widget.cardIds.isEmpty())
            << json;
        EXPECT_EQ(widget.deckId, std::nullopt) << json;
        EXPECT_EQ(widget.deckSnapshot, std::nullopt) << json;
    }
    // The default title replaces only a missing or null one; an empty title that is present is
    // kept.
    EXPECT_EQ(StudySiteWidget::fromJson(parseWidgetText(R"({"title":""})")).title, "");
}

TEST(StudySiteWidgetJson, ListEntriesAreReadAsTextAndStrayEntriesSkipped)
{
    const StudySiteWidget widget = StudySiteWidget::fromJson(
        parseWidgetText(R"({"items":["a",1,2.5,true,null,{"k":1}],"cardIds":[7,"c"],)"
                        R"("options":[{"label":"x","correct":true},"y",3,null,{}],)"
                        R"("deckSnapshot":"not an object"})"));
    // Entries that are not text are kept as their JSON text, so null becomes the word "null" and
    // the object its compact dump. None of the six is dropped.
    EXPECT_EQ(widget.items, QStringList({"a", "1", "2.5", "true", "null", R"({"k":1})"}));
    EXPECT_EQ(widget.cardIds, QStringList({"7", "c"}));
    // Of the five entries "y", 3 and null are skipped, while {} is an object and reads as a
    // default option. ASSERT ends the test here on a wrong size, before the indexing below could
    // go out of range.
    ASSERT_EQ(widget.options.size(), 2);
    EXPECT_EQ(widget.options[0], (StudySiteWidgetOption{QStringLiteral("x"), true}));
    EXPECT_EQ(widget.options[1], (StudySiteWidgetOption{QString(), false}));
    // A snapshot of the wrong type is dropped quietly, unlike a deckId or pageId of the wrong
    // type, which fails the read.
    EXPECT_EQ(widget.deckSnapshot, std::nullopt);
}

TEST(StudySiteWidgetJson, OptionWritesCorrectOnlyWhenTrue)
{
    EXPECT_EQ(dumpJson(StudySiteWidgetOption{QStringLiteral("No"), false}.toJson()),
              R"({"label":"No"})");
    EXPECT_EQ(dumpJson(StudySiteWidgetOption{QStringLiteral("Yes"), true}.toJson()),
              R"({"label":"Yes","correct":true})");
    EXPECT_EQ(StudySiteWidgetOption::fromJson(parseWidgetText("{}")), StudySiteWidgetOption());
}

TEST(StudySiteWidgetJson, WrongKindsFailTheRead)
{
    // Each text holds a single fault, so a missing throw points at one key. The string "true" is
    // not accepted for a boolean, nor a lone object for a list.
    for (const char* json : {
             R"([])",
             R"({"id":1})",
             R"({"type":2})",
             R"({"title":false})",
             R"({"body":[]})",
             R"({"items":"a"})",
             R"({"cardIds":{}})",
             R"({"options":{"label":"x"}})",
             R"({"options":[{"label":3}]})",
             R"({"options":[{"correct":"true"}]})",
             R"({"deckId":5})",
             R"({"targetPageId":{}})",
             R"({"targetUrl":1})",
             R"({"pageId":true})",
         }) {
        EXPECT_THROW(StudySiteWidget::fromJson(parseWidgetText(json)), JsonTypeError) << json;
    }
}

TEST(StudySiteWidgetJson, ListsPastTheirCapsAreRefusedAndNeverWritten)
{
    struct Case {
        const char* key;
        int cap;
        Json entry;
    };
    // The option entry has to be an object, because a plain text among the options would be
    // skipped on reading and the list would not fill up.
    const std::vector<Case> cases = {
        {"items", StudySiteWidget::kMaxItems, "i"},
        {"options", StudySiteWidget::kMaxOptions, Json{{"label", "o"}}},
        {"cardIds", StudySiteWidget::kMaxCardIds, "c"},
    };
    for (const Case& c : cases) {
        Json json = Json::object();
        json[c.key] = Json::array();
        for (int i = 0; i < c.cap; ++i)
            json[c.key].push_back(c.entry);
        // The cap itself is still allowed: 10000 items are read, and one more entry makes the same
        // JSON throw.
        const StudySiteWidget atCap = StudySiteWidget::fromJson(json);
        json[c.key].push_back(c.entry);
        EXPECT_THROW(StudySiteWidget::fromJson(json), JsonTypeError) << c.key;

        // Grown past the cap in memory: the written lists stop at it and read back.
        StudySiteWidget grown = atCap;
        // Only the list under c.key passes its cap here; the other two grow from empty to one
        // entry.
        grown.items.append(QStringLiteral("extra"));
        grown.options.append({QStringLiteral("extra"), false});
        grown.cardIds.append(QStringLiteral("extra"));
        const Json out = grown.toJson();
        EXPECT_EQ(out[c.key].size(), std::size_t(c.cap)) << c.key;
        // Without the cut on writing, a widget grown in memory would be saved in a form that its
        // own reader refuses.
        EXPECT_NO_THROW(StudySiteWidget::fromJson(parseWidgetText(dumpJson(out)))) << c.key;
    }
}

TEST(StudySiteWidgetJson, NonFiniteListEntriesAreRefused)
{
    // JSON text cannot express NaN or infinity, so these values have to be placed in the tree
    // directly.
    Json json = {{"items", Json::array({1.0, std::numeric_limits<double>::quiet_NaN()})}};
    EXPECT_THROW(StudySiteWidget::fromJson(json), JsonTypeError);
    json = {{"cardIds", Json::array({std::numeric_limits<double>::infinity()})}};
    EXPECT_THROW(StudySiteWidget::fromJson(json), JsonTypeError);
}

} // namespace
} // namespace tavora::studysite
