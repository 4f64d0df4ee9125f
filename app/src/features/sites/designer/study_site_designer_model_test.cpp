/*
 * Checks the widget-free half of the designer by calling it directly: the label texts, the option
 * parser, the dialog's result builder, the working copy and its conflict check, and the edits made
 * to note blocks. The tests share kNow and a styled text block built by designerTestTextBlock(),
 * and otherwise stand alone. They fix exact strings, ids and span positions, so a change of
 * wording or id format in the model shows up here first.
 */
#include "src/features/sites/designer/study_site_designer_model.h"

#include <gtest/gtest.h>

#include "src/shared/models/flash_entities.h"

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace notes;
using studysite::StudySiteConfig;
using studysite::StudySitePageLayout;
using studysite::StudySiteWidget;
using studysite::StudySiteWidgetOption;
using studysite::StudySiteWidgetType;

// Ids of new interactions are built from this microsecond count, which is why the tests below can
// expect "widget-1700000000123456" and "deck-1700000000123456" literally.
const Timestamp kNow = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'123'456, true);

// A stored scale outside the range is pulled in when the model takes its copy: 1.5 becomes 1.35,
// shown as 135%. The other stored values, here the home page, come through unchanged.
TEST(StudySiteDesignerModelTest, TheWorkingCopyIsIndependentAndClampsTheSpacing)
{
    StudySiteConfig stored;
    stored.spacingScale = 1.5;
    stored.homePageId = u"p2"_s;
    StudySiteDesignerModel model(stored);
    EXPECT_DOUBLE_EQ(model.config().spacingScale, 1.35);
    EXPECT_EQ(designerSpacingLabel(model.config().spacingScale), u"135%"_s);
    EXPECT_EQ(model.config().homePageId, u"p2"_s);

    // The edit goes to the model's copy, so the design the caller passed in still has its default
    // tagline.
    model.config().tagline = u"Changed"_s;
    EXPECT_EQ(stored.tagline, u"Explore, practise, and remember."_s);

    // Without a stored design the model starts from a default-constructed one, whose spacing is
    // shown as 100%.
    const StudySiteDesignerModel fresh(std::nullopt);
    EXPECT_EQ(fresh.config(), StudySiteConfig{});
    EXPECT_EQ(designerSpacingLabel(fresh.config().spacingScale), u"100%"_s);
}

TEST(StudySiteDesignerModelTest, LabelsOfSectionsSpacingAndEntries)
{
    EXPECT_EQ(designerSectionLabel(u"Cells"_s), u"Cells"_s);
    EXPECT_EQ(designerSectionLabel(u""_s), u"Section"_s);
    // A title of spaces counts as blank, just like an empty one.
    EXPECT_EQ(designerSectionLabel(u"   "_s), u"Section"_s);
    EXPECT_EQ(designerSpacingLabel(1.15), u"115%"_s);
    EXPECT_EQ(designerSpacingLabel(0.8), u"80%"_s);

    StudySiteWidget quiz(u"w"_s, StudySiteWidgetType::quiz, u"Q"_s);
    EXPECT_EQ(designerWidgetSubtitle(quiz), u"quiz"_s);
    // The subtitle says that the entry is bound to a section but not which one: the page id does
    // not appear in it.
    quiz.pageId = u"p1"_s;
    EXPECT_EQ(designerWidgetSubtitle(quiz), u"quiz · section"_s);
    StudySiteWidget deck(u"d"_s, StudySiteWidgetType::deck, u"D"_s);
    EXPECT_EQ(designerWidgetSubtitle(deck), u"deck"_s);
}

TEST(StudySiteDesignerModelTest, FlowRemovesThePageLayoutEntry)
{
    // Runs once from a design without layouts and once with an entry for another page, so that
    // removing "p1" is shown to leave 0 entries or exactly the other 1.
    for (const bool storedWithoutLayouts : {true, false}) {
        StudySiteConfig stored;
        if (!storedWithoutLayouts)
            stored.pageLayouts.insert(u"other"_s, StudySitePageLayout::grid);
        StudySiteDesignerModel model(stored);
        model.setPageLayout(u"p1"_s, StudySitePageLayout::twoColumn);
        EXPECT_EQ(model.config().layoutFor(u"p1"_s), StudySitePageLayout::twoColumn);
        model.setPageLayout(u"p1"_s, StudySitePageLayout::flow);
        // Looks for the entry itself. An entry that stored flow explicitly would also describe a
        // flow page, but it would make this check fail.
        EXPECT_EQ(model.config().pageLayouts.find(u"p1"_s), nullptr);
        EXPECT_EQ(model.config().pageLayouts.size(), storedWithoutLayouts ? 0 : 1);
    }
}

TEST(StudySiteDesignerModelTest, OptionsParseTheLeadingAsterisk)
{
    struct Case {
        QString text;
        QList<StudySiteWidgetOption> expected;
    };
    // An asterisk counts at the start of the trimmed line, with or without a space after it; at
    // the end it is part of the text. Blank lines give no option, and several options may be
    // correct at once.
    const Case cases[] = {
        {u"*Paris"_s, {{u"Paris"_s, true}}},
        {u"* Paris"_s, {{u"Paris"_s, true}}},
        {u"  *   Paris  "_s, {{u"Paris"_s, true}}},
        {u"Paris*"_s, {{u"Paris*"_s, false}}},
        {u"Lyon\n\n  \n* Paris\nNice"_s,
         {{u"Lyon"_s, false}, {u"Paris"_s, true}, {u"Nice"_s, false}}},
        {u"*A\n*B"_s, {{u"A"_s, true}, {u"B"_s, true}}},
        {u""_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseDesignerOptions(c.text), c.expected) << c.text.toStdString();
    // The reverse direction writes "* " with a space, which the parser reads back as the same
    // option.
    EXPECT_EQ(designerOptionsText({{u"Lyon"_s, false}, {u"Paris"_s, true}}), u"Lyon\n* Paris"_s);
}

// Building without an initial interaction: title, body and address are trimmed, and empty page
// choices turn into "no page" instead of an empty id.
TEST(StudySiteDesignerModelTest, TheDialogBuildsItsResult)
{
    DesignerWidgetDraft draft;
    draft.title = u"  Capital  "_s;
    draft.body = u"  Which?  "_s;
    draft.options = u"* Paris\nLyon"_s;
    // A quiz has no items field, so this text must not reach the result.
    draft.items = u"ignored"_s;
    const auto quiz = buildDesignerWidget(StudySiteWidgetType::quiz, draft, nullptr, kNow);
    ASSERT_TRUE(quiz);
    EXPECT_EQ(quiz->id, u"widget-1700000000123456"_s);
    EXPECT_EQ(quiz->type, StudySiteWidgetType::quiz);
    EXPECT_EQ(quiz->title, u"Capital"_s);
    EXPECT_EQ(quiz->body, u"Which?"_s);
    EXPECT_EQ(quiz->options.size(), 2);
    EXPECT_TRUE(quiz->items.isEmpty());
    EXPECT_FALSE(quiz->pageId);
    EXPECT_FALSE(quiz->targetPageId);
    EXPECT_FALSE(quiz->targetUrl);
    EXPECT_FALSE(quiz->deckId);

    // A blank title yields no result; the dialog relies on this to stay open.
    for (const QString& title : {u""_s, u"   "_s}) {
        draft.title = title;
        EXPECT_FALSE(buildDesignerWidget(StudySiteWidgetType::reveal, draft, nullptr, kNow));
    }

    DesignerWidgetDraft button;
    button.title = u"Next"_s;
    button.pageId = u"p1"_s;
    button.targetPageId = u"p2"_s;
    button.targetUrl = u"  https://example.org/x  "_s;
    const auto made = buildDesignerWidget(StudySiteWidgetType::button, button, nullptr, kNow);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->pageId, u"p1"_s);
    EXPECT_EQ(made->targetPageId, u"p2"_s);
    EXPECT_EQ(made->targetUrl, u"https://example.org/x"_s);
    // Spaces alone are no address: the target is left unset, as is a cleared page choice.
    button.targetUrl = u"   "_s;
    button.targetPageId.clear();
    EXPECT_FALSE(
        buildDesignerWidget(StudySiteWidgetType::button, button, nullptr, kNow)->targetUrl);
    EXPECT_FALSE(
        buildDesignerWidget(StudySiteWidgetType::button, button, nullptr, kNow)->targetPageId);
}

// With an initial interaction the id comes from it and not from the clock, and the fields that its
// kind does not show are carried over from it.
TEST(StudySiteDesignerModelTest, AnEditKeepsTheIdAndTheFieldsItsKindDoesNotShow)
{
    StudySiteWidget checklist(u"widget-1"_s, StudySiteWidgetType::checklist, u"Steps"_s);
    checklist.body = u"kept body"_s;
    checklist.items = {u"a"_s, u"b"_s};
    checklist.pageId = u"p1"_s;
    DesignerWidgetDraft draft = DesignerWidgetDraft::from(&checklist);
    EXPECT_EQ(draft.items, u"a\nb"_s);
    // Lines are trimmed and blank ones dropped, so this text becomes the two items "a" and "c".
    // Clearing the page moves the entry to all sections.
    draft.items = u" a \n\n c "_s;
    draft.pageId.clear();
    const auto edited =
        buildDesignerWidget(StudySiteWidgetType::checklist, draft, &checklist, kNow);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->id, u"widget-1"_s);
    EXPECT_EQ(edited->body, u"kept body"_s);
    EXPECT_EQ(edited->items, (QStringList{u"a"_s, u"c"_s}));
    EXPECT_FALSE(edited->pageId);

    StudySiteWidget quiz(u"widget-2"_s, StudySiteWidgetType::quiz, u"Q"_s);
    // A quiz shows options but no items. The item has to survive an edit that changes nothing.
    quiz.items = {u"kept item"_s};
    quiz.options = {{u"Yes"_s, true}};
    const auto editedQuiz = buildDesignerWidget(StudySiteWidgetType::quiz,
                                                DesignerWidgetDraft::from(&quiz), &quiz, kNow);
    ASSERT_TRUE(editedQuiz);
    EXPECT_EQ(editedQuiz->items, QStringList{u"kept item"_s});
    EXPECT_EQ(editedQuiz->options, quiz.options);
}

// Entries are found by comparing whole values, not ids, so a caller has to hold the value as it
// now stands in the list.
TEST(StudySiteDesignerModelTest, ReplaceAndRemoveFindTheInteraction)
{
    StudySiteDesignerModel model(std::nullopt);
    const StudySiteWidget first(u"a"_s, StudySiteWidgetType::reveal, u"A"_s);
    const StudySiteWidget second(u"b"_s, StudySiteWidgetType::reveal, u"B"_s);
    model.appendWidget(first);
    model.appendWidget(second);
    StudySiteWidget edited = second;
    edited.title = u"B2"_s;
    EXPECT_TRUE(model.replaceWidget(second, edited));
    EXPECT_EQ(model.config().widgets[1].title, u"B2"_s);
    // The former value is gone from the list: a late edit of it changes nothing.
    EXPECT_FALSE(model.replaceWidget(second, first));
    EXPECT_TRUE(model.removeWidget(first));
    // The second removal finds nothing and reports it, instead of taking out another entry.
    EXPECT_FALSE(model.removeWidget(first));
    ASSERT_EQ(model.config().widgets.size(), 1);
    EXPECT_EQ(model.config().widgets[0].id, u"b"_s);
}

TEST(StudySiteDesignerModelTest, DecksHoldTheWholeSetAndTheChosenCards)
{
    FlashSet set;
    set.name = u"Cells"_s;
    set.addCard(u"Q1"_s, u"A1"_s, {}, {}, kNow);
    set.addCard(u"Q2"_s, u"A2"_s, {}, {}, kNow);
    set.addCard(u"Q3"_s, u"A3"_s, {}, {}, kNow);

    // No page and an empty page id both mean every section, since the section dialog can answer
    // with either.
    for (const std::optional<QString>& section :
         {std::optional<QString>(), std::optional<QString>(u""_s)}) {
        const StudySiteWidget whole = makeDeckWidget(set, {set.id, {}}, section, kNow);
        EXPECT_EQ(whole.id, u"deck-1700000000123456"_s);
        EXPECT_EQ(whole.type, StudySiteWidgetType::deck);
        EXPECT_FALSE(whole.pageId);
        EXPECT_EQ(designerWidgetSubtitle(whole), u"deck"_s);
        // An empty card list stands for the whole set; the snapshot carries the set's full JSON.
        EXPECT_TRUE(whole.cardIds.isEmpty());
        EXPECT_EQ(whole.deckSnapshot, set.toJson());
    }

    StudySiteWidget deck = makeDeckWidget(set, {set.id, {}}, u"p2"_s, kNow);
    // A title of the user's own is given up on relinking: the deck takes the name of the newly
    // linked set.
    deck.title = u"My own title"_s;
    FlashSet other = set;
    other.name = u"Organelles"_s;
    // The cards are named in the order 1, 3, 2. The list has to be kept in that order, and kept as
    // a list even though it names every card of the set.
    const QStringList three{set.cards[0].id, set.cards[2].id, set.cards[1].id};
    relinkDeckWidget(deck, other, {other.id, three});
    EXPECT_EQ(deck.cardIds, three);
    EXPECT_EQ(deck.title, u"Organelles"_s);
    EXPECT_EQ(deck.pageId, u"p2"_s);
    EXPECT_EQ(deck.deckSnapshot, other.toJson());
}

// The check compares the stored design with the one the model last loaded or saved, not with the
// working copy. Edits made in the designer therefore do not count as a change elsewhere.
TEST(StudySiteDesignerModelTest, ADesignStoredMeanwhileIsNoticed)
{
    StudySiteConfig stored;
    stored.tagline = u"Mine"_s;
    StudySiteDesignerModel model(stored);
    EXPECT_FALSE(model.changedElsewhere(stored));
    model.config().tagline = u"Edited here"_s;
    EXPECT_FALSE(model.changedElsewhere(stored));

    StudySiteConfig assistant = stored;
    assistant.theme = studysite::StudySiteThemeId::midnight;
    EXPECT_TRUE(model.changedElsewhere(assistant));
    // A stored design that has disappeared counts as a change too.
    EXPECT_TRUE(model.changedElsewhere(std::nullopt));

    // Loading replaces both the working copy and the base: the tagline edited above is gone, and
    // the same stored design no longer counts as changed.
    model.load(assistant);
    EXPECT_EQ(model.config(), assistant);
    EXPECT_FALSE(model.changedElsewhere(assistant));

    // Once saved, the saved design is the base.
    model.config().tagline = u"Saved"_s;
    model.markStored(model.config());
    EXPECT_FALSE(model.changedElsewhere(model.config()));

    StudySiteDesignerModel fresh(std::nullopt);
    EXPECT_FALSE(fresh.changedElsewhere(std::nullopt));
    // "None stored" and "the defaults stored" are different bases, although the working copy looks
    // the same for both.
    EXPECT_TRUE(fresh.changedElsewhere(StudySiteConfig{}));
}

TEST(StudySiteDesignerModelTest, OnlyWebAddressesAreShowable)
{
    // The refused cases cover other schemes, a missing host, a space inside the host, and U+202E,
    // which reverses the display of what follows so that "fdp.exe" would read as "exe.pdf".
    const std::pair<QString, bool> cases[] = {
        {u"https://example.org/a?b=1"_s, true},
        {u"http://example.org"_s, true},
        {u"javascript:alert(1)"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u"https://"_s, false},
        {u"https://exa mple.org"_s, false},
        {u"https://example.org/\u202Efdp.exe"_s, false},
        {u""_s, false},
    };
    for (const auto& [text, showable] : cases)
        EXPECT_EQ(isShowableWebAddress(text), showable) << text.toStdString();
}

TEST(StudySiteDesignerModelTest, ReplacingTextKeepsTheStylingOfUnchangedParts)
{
    // Span ends are inclusive: "Hello" is 0 to 4, "brave" 6 to 10 and "world" 12 to 16.
    const ColorAttribution red{0xFFFF0000u};
    AttributedText styled(u"Hello brave world"_s);
    styled.addAttribution(NamedAttribution{kBold}, 0, 4);     // Hello
    styled.addAttribution(red, 12, 16);                       // world
    styled.addAttribution(NamedAttribution{kItalics}, 6, 10); // brave

    struct Case {
        QString replacement;
        std::vector<AttributionSpan> expected;
    };
    // For "bold" the shared start is "Hello b" and the shared end " world", so italics keep just
    // the b at 6, and red moves one to the left. For "braave" one character is inserted at 9,
    // inside the italic span, which grows to 6..11 while red moves one to the right.
    const Case cases[] = {
        // Unchanged: everything stays.
        {u"Hello brave world"_s, styled.spans()},
        // A changed middle word loses its styling, the ends keep theirs, shifted.
        {u"Hello bold world"_s,
         {{NamedAttribution{kBold}, 0, 4}, {red, 11, 15}, {NamedAttribution{kItalics}, 6, 6}}},
        // Typing inside a styled word styles the new characters too.
        {u"Hello braave world"_s,
         {{NamedAttribution{kBold}, 0, 4}, {red, 13, 17}, {NamedAttribution{kItalics}, 6, 11}}},
        {u""_s, {}},
    };
    for (const Case& c : cases) {
        const AttributedText result = replaceKeepingAttributions(styled, c.replacement);
        EXPECT_EQ(result.text(), c.replacement);
        // Spans are looked up without regard to their order; the count checked after the loop
        // catches spans that should not be there.
        for (const AttributionSpan& span : c.expected) {
            const auto found = std::find(result.spans().begin(), result.spans().end(), span);
            EXPECT_NE(found, result.spans().end())
                << c.replacement.toStdString() << " " << span.start << ".." << span.end;
        }
        EXPECT_EQ(result.spans().size(), c.expected.size()) << c.replacement.toStdString();
    }
}

// Builds a block with fixed ids, a bold first word (0 to 11) and an accent colour, so the tests
// can tell which of these an edit leaves alone.
notes::BlockNode designerTestTextBlock()
{
    AttributedText text(u"Mitochondria make energy"_s);
    text.addAttribution(NamedAttribution{kBold}, 0, 11);
    std::vector<notes::DocNode> nodes{notes::DocNode::paragraph(u"para-1"_s, text)};
    notes::TextContent::Style style;
    style.accentColor = 0xFF00FF00u;
    return notes::BlockNode(u"b1"_s,
                            std::make_unique<notes::TextContent>(u"c1"_s, std::move(nodes), style));
}

TEST(StudySiteDesignerModelTest, EditingAStyledTextBlockKeepsItsStyling)
{
    const notes::BlockNode original = designerTestTextBlock();
    const DesignerBlockEdit edit = DesignerBlockEdit::of(original);
    EXPECT_EQ(edit.title, u"Edit text"_s);
    EXPECT_TRUE(edit.labels.isEmpty());
    ASSERT_EQ(edit.values, QStringList{u"Mitochondria make energy"_s});

    // Saving the dialog without typing must give equal nodes, styling included.
    notes::BlockNode same = copyDesignerBlock(original);
    applyDesignerBlockEdit(same, edit.values);
    EXPECT_EQ(TextContent::of(same)->document.nodes(), TextContent::of(original)->document.nodes());

    notes::BlockNode changed = copyDesignerBlock(original);
    // The change starts after the bold word, so index 11 stays bold, and 13, the m of "make",
    // stays plain. The paragraph id, block id and accent colour are kept as well.
    applyDesignerBlockEdit(changed, {u"Mitochondria make ATP"_s});
    const notes::DocNode paragraph = TextContent::of(changed)->paragraphNode();
    EXPECT_EQ(paragraph.id, u"para-1"_s);
    EXPECT_EQ(paragraph.text.text(), u"Mitochondria make ATP"_s);
    EXPECT_TRUE(paragraph.text.hasAttributionAt(0, NamedAttribution{kBold}));
    EXPECT_TRUE(paragraph.text.hasAttributionAt(11, NamedAttribution{kBold}));
    EXPECT_FALSE(paragraph.text.hasAttributionAt(13, NamedAttribution{kBold}));
    EXPECT_EQ(TextContent::of(changed)->accentColor, 0xFF00FF00u);
    EXPECT_EQ(changed.id, u"b1"_s);
    // The preview's block is not touched: the host puts the copy in its place.
    EXPECT_EQ(TextContent::of(original)->plainText(), u"Mitochondria make energy"_s);
}

// Goes through the kinds one by one: what the dialog offers, what applying its values writes, and
// which kinds have a message instead of a dialog.
TEST(StudySiteDesignerModelTest, BlockEditsByKind)
{
    auto table = std::make_unique<notes::TableContent>(u"t"_s, 2, 2);
    table->title = u"Organs"_s;
    table->cells = {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    notes::BlockNode tableBlock(u"tb"_s, std::move(table));
    const DesignerBlockEdit tableEdit = DesignerBlockEdit::of(tableBlock);
    EXPECT_EQ(tableEdit.title, u"Edit table"_s);
    EXPECT_EQ(tableEdit.labels,
              (QStringList{u"Table title"_s, u"Cell 1"_s, u"Cell 2"_s, u"Cell 3"_s, u"Cell 4"_s}));
    EXPECT_EQ(tableEdit.values, (QStringList{u"Organs"_s, u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    // Values are positional: the title first, then the cells row by row, so "3" lands in the
    // second row. An empty string is a valid cell.
    applyDesignerBlockEdit(tableBlock, {u"T"_s, u"1"_s, u"2"_s, u"3"_s, u""_s});
    EXPECT_EQ(TableContent::of(tableBlock)->title, u"T"_s);
    EXPECT_EQ(TableContent::of(tableBlock)->cells,
              (std::vector<std::vector<QString>>{{u"1"_s, u"2"_s}, {u"3"_s, u""_s}}));

    notes::BlockNode quote(u"q"_s, std::make_unique<notes::QuoteContent>(u"qc"_s, u"Old"_s));
    EXPECT_EQ(DesignerBlockEdit::of(quote).title, u"Edit quote"_s);
    applyDesignerBlockEdit(quote, {u"New"_s});
    EXPECT_EQ(QuoteContent::of(quote)->text, u"New"_s);

    notes::BlockNode code(u"k"_s,
                          std::make_unique<notes::CodeContent>(u"kc"_s, u"x = 1"_s, u"python"_s));
    EXPECT_EQ(DesignerBlockEdit::of(code).title, u"Edit code"_s);
    notes::BlockNode image(u"i"_s, std::make_unique<notes::ImageContent>(u"ic"_s, u"a.png"_s));
    EXPECT_EQ(DesignerBlockEdit::of(image).title, u"Edit image caption"_s);
    applyDesignerBlockEdit(image, {u"A cell"_s});
    EXPECT_EQ(ImageContent::of(image)->caption, u"A cell"_s);

    notes::TextContent::Style link;
    // A text block with a linked page is treated as a page link and not as text, so it gets no
    // dialog.
    link.linkPageId = u"p2"_s;
    notes::BlockNode pageLink(u"l"_s, std::make_unique<notes::TextContent>(u"lc"_s, u"Go"_s, link));
    const DesignerBlockEdit linkEdit = DesignerBlockEdit::of(pageLink);
    EXPECT_FALSE(linkEdit.hasDialog());
    EXPECT_EQ(linkEdit.message(), u"Page links are edited from the linked page in Mirel Notes."_s);

    notes::BlockNode divider(u"d"_s, std::make_unique<notes::DividerContent>(u"dc"_s));
    const DesignerBlockEdit visual = DesignerBlockEdit::of(divider);
    EXPECT_FALSE(visual.hasDialog());
    EXPECT_EQ(visual.message(), u"Edit this visual block in Mirel Notes."_s);
}

} // namespace
} // namespace tavora::sites
