/*
 * Pins the rules behind the set page that need no window: share flags, card sizes, action chips,
 * command titles, shortcuts, message texts, card targets, reversing, due dates and fact-check
 * notices. The tests hand plain values to free functions and compare what comes back, so they
 * share no state and can run in any order. The larger rule sets are written as tables of input and
 * expected output, walked by one loop. The last test also works out where the fact-check mark lies
 * on a tile, still without painting.
 */
#include "set_page_rules.h"

#include "card_tile_painter.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

// The id is fixed to "own", so a case can pass the same word as origin to build a set that names
// itself as the shared deck, or another word for one received from elsewhere.
FlashSet setWith(std::optional<QString> mode, std::optional<QString> origin)
{
    FlashSet set;
    set.id = u"own"_s;
    set.sharedMode = std::move(mode);
    set.originSharedId = std::move(origin);
    return set;
}

TEST(SetShareFlagsTest, ViewOnlyCollaborateAndCopy)
{
    struct Case {
        std::optional<QString> mode;
        std::optional<QString> origin;
        bool viewOnly, collaborate, copy;
    };
    // Mode and origin decide together: "View" from "other" is view-only, while "view" with the
    // set's own id as origin gives copy instead. A capitalised mode is recognised as well.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, false, false},
        {u"View"_s, u"other"_s, true, false, false},
        {u"view"_s, u"own"_s, false, false, true}, // the owner's own copy is no received copy
        {u"Share"_s, std::nullopt, false, false, true},
        {u"collaborate"_s, u"other"_s, false, true, true},
    };
    for (const Case& c : cases) {
        const SetShareFlags f = shareFlagsFor(setWith(c.mode, c.origin), true);
        EXPECT_EQ(f.viewOnly, c.viewOnly) << c.mode.value_or(u"-"_s).toStdString();
        EXPECT_EQ(f.collaborate, c.collaborate);
        EXPECT_EQ(f.copyInsteadOfMove, c.copy);
    }
}

TEST(CardSizeTest, AutomaticSizeByDensity)
{
    // The width stays at 1000 so that only the number of cards moves the result: 30 cards still
    // give large, 40 give regular and 100 give micro.
    EXPECT_EQ(autoCardSize(0, 1000), CardSize::large);
    EXPECT_EQ(autoCardSize(30, 1000), CardSize::large);
    EXPECT_EQ(autoCardSize(40, 1000), CardSize::regular);
    EXPECT_EQ(autoCardSize(100, 1000), CardSize::micro);
    EXPECT_EQ(gridMetrics(CardSize::regular, true).maxTileWidth, 260);
    EXPECT_EQ(gridMetrics(CardSize::large, false).spacing, 16);
}

// Folds the enabled state into the label, so one list comparison checks text, order and state
// together; a disabled "Learn set" reads "Learn set(off)".
QStringList labels(const QList<ChipSpec>& chips)
{
    QStringList out;
    for (const ChipSpec& c : chips)
        out << c.label + (c.enabled ? QString() : u"(off)"_s);
    return out;
}

TEST(ActionChipsTest, WideNarrowViewOnly)
{
    // 600 is the first wide width, so 599 pins the lower side of the boundary.
    EXPECT_TRUE(isWideWidth(600));
    EXPECT_FALSE(isWideWidth(599));
    // With no cards "Learn set" stays in place but is disabled, and "Find duplicates" is left out.
    // With two cards, below, both can be used.
    EXPECT_EQ(labels(actionChips({.wide = true, .cardCount = 0})),
              (QStringList{u"See analytics"_s, u"Share set"_s, u"Learn set(off)"_s, u"AI +"_s,
                           u"Show in Mirel Quenda"_s, u"Edit set"_s}));
    EXPECT_EQ(labels(actionChips({.wide = true, .cardCount = 2, .selecting = true})),
              (QStringList{u"See analytics"_s, u"Share set"_s, u"Learn set"_s, u"AI +"_s,
                           u"Find duplicates"_s, u"Show in Mirel Quenda"_s, u"Done editing"_s}));
    // View-only drops the chips that edit or share, on both widths; the narrow row loses "See
    // analytics" too.
    SetShareFlags viewOnly;
    viewOnly.viewOnly = true;
    EXPECT_EQ(labels(actionChips({.wide = true, .flags = viewOnly, .cardCount = 3})),
              (QStringList{u"See analytics"_s, u"Learn set"_s}));
    EXPECT_EQ(labels(actionChips({.wide = false, .flags = viewOnly, .cardCount = 3})),
              QStringList{u"Learn set"_s});
    SetShareFlags collab;
    collab.collaborate = true;
    EXPECT_EQ(labels(actionChips({.wide = false, .flags = collab, .cardCount = 1})),
              (QStringList{u"Learn set"_s, u"Sync with Cloud"_s, u"More"_s, u"AI"_s}));
}

TEST(SetCommandsTest, EighteenInOrder)
{
    const QList<SetCommandSpec> specs = setCommandSpecs(u"Bio"_s);
    // Stops the test on a wrong size, because the fixed indexes up to 17 below would otherwise
    // read past the end of the list.
    ASSERT_EQ(specs.size(), 18);
    EXPECT_EQ(specs[0].title, u"Add card to Bio"_s);
    EXPECT_EQ(specs[5].title, u"Start spaced repetition (Bio)"_s);
    EXPECT_EQ(specs[11].title, u"Move Bio to folder"_s);
    EXPECT_EQ(specs[17].title, u"Excel → cards (Bio)"_s);
    EXPECT_TRUE(specs[17].keywords.contains(u"csv"_s));
}

TEST(SetKeysTest, ShortcutTable)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool repeat;
        SetKeyAction action;
        bool handled;
    };
    // Near misses stand beside the hits: Ctrl+Shift+S shares but Ctrl+S is left unhandled, and A
    // alone opens analytics while Shift+A does nothing. Alt does not block a letter key, as Alt+L
    // shows, but a held key does: the repeated L is refused. An unhandled row expects the action
    // none as well.
    const Case cases[] = {
        {Qt::Key_A, Qt::ControlModifier, false, SetKeyAction::toggleSelection, true},
        {Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier, false, SetKeyAction::toggleSelection,
         true},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, false, SetKeyAction::share, true},
        {Qt::Key_S, Qt::ControlModifier, false, SetKeyAction::none, false},
        {Qt::Key_A, Qt::ShiftModifier, false, SetKeyAction::none, false},
        {Qt::Key_A, Qt::NoModifier, false, SetKeyAction::analytics, true},
        {Qt::Key_L, Qt::AltModifier, false, SetKeyAction::learn, true},
        {Qt::Key_L, Qt::NoModifier, true, SetKeyAction::none, false},
        {Qt::Key_T, Qt::NoModifier, false, SetKeyAction::test, true},
        {Qt::Key_E, Qt::NoModifier, false, SetKeyAction::addCard, true},
        {Qt::Key_X, Qt::NoModifier, false, SetKeyAction::none, false},
    };
    for (const Case& c : cases) {
        const KeyOutcome o = keyOutcome(c.key, c.mods, c.repeat);
        EXPECT_EQ(o.action, c.action) << c.key;
        EXPECT_EQ(o.handled, c.handled) << c.key;
    }
}

TEST(SetTextsTest, PluralsAndSkips)
{
    EXPECT_EQ(deleteCardsText(1, u"Bio"_s), u"Delete 1 card from \"Bio\"?"_s);
    EXPECT_EQ(moveCardsTitle(2), u"Move 2 cards"_s);
    EXPECT_EQ(copyCardsTitle(1), u"Copy 1 card to…"_s);
    EXPECT_EQ(copiedText(3), u"3 cards copied."_s);
    // The bracketed part depends on the second count alone: it appears with 1 skipped card even
    // when 0 were reversed, and is gone when nothing was skipped. Zero takes the plural.
    EXPECT_EQ(reversedText(2, 1), u"Reversed 2 cards (1 table card skipped)"_s);
    EXPECT_EQ(reversedText(0, 1), u"Reversed 0 cards (1 table card skipped)"_s);
    EXPECT_EQ(reversedText(1, 0), u"Reversed 1 card"_s);
    EXPECT_EQ(importedText(1), u"Imported 1 card."_s);
}

TEST(CardTargetsTest, MoveLeavesOutSharedSetsCopyKeepsThem)
{
    auto a = std::make_shared<FlashSet>();
    a->id = u"a"_s;
    auto b = std::make_shared<FlashSet>();
    b->id = u"b"_s;
    b->cards << FlashCard{};
    auto shared = std::make_shared<FlashSet>();
    shared->id = u"s"_s;
    shared->sharedMode = u"share"_s;
    const QList<std::shared_ptr<FlashSet>> sets{a, b, shared};
    // The source set "a" is no target for its own cards, and moving also leaves out the shared
    // set, so only "b" remains. Copying, below, brings the shared set back and gives two.
    const auto move = cardTargets(sets, u"a"_s, true);
    ASSERT_EQ(move.size(), 1);
    EXPECT_EQ(move[0].subtitle, u"1 cards"_s);
    EXPECT_EQ(cardTargets(sets, u"a"_s, false).size(), 2);
}

TEST(ReverseCardTest, PlainChoicesAndAttachments)
{
    FlashCard plain;
    plain.question = u"Q"_s;
    plain.answer = u"A"_s;
    CardAttachment onQuestion;
    onQuestion.side = AttachmentSide::question;
    CardAttachment onBoth;
    onBoth.side = AttachmentSide::both;
    // One attachment changes sides with the texts, while one shown on both sides has nothing to
    // swap and must stay as it is.
    plain.attachments = {onQuestion, onBoth};
    const ReversedCard r = reverseCard(plain);
    EXPECT_EQ(r.question, u"A"_s);
    EXPECT_EQ(r.answer, u"Q"_s);
    EXPECT_TRUE(r.options.isEmpty());
    EXPECT_EQ(r.attachments[0].side, AttachmentSide::answer);
    EXPECT_EQ(r.attachments[1].side, AttachmentSide::both);

    // The option equal to the old answer "A" is replaced in its slot by the old question "Q", so
    // the new answer is still among the choices and the wrong ones keep their order.
    FlashCard choice = plain;
    choice.options = {u"A"_s, u"B"_s, u"C"_s};
    const ReversedCard c = reverseCard(choice);
    EXPECT_EQ(c.question, u"A"_s);
    EXPECT_EQ(c.answer, u"Q"_s);
    EXPECT_EQ(c.options, (QStringList{u"Q"_s, u"B"_s, u"C"_s}));
}

TEST(DueTest, CalendarDayCounts)
{
    const QDate today(2026, 3, 10);
    // A card without a review date counts as due.
    FlashCard never;
    EXPECT_TRUE(isDueOn(never, today));
    FlashCard later;
    // Only the calendar day counts: 23:30 on the day itself is due, but 00:05 on the next day, 35
    // minutes later, is not.
    later.nextReviewDate = Timestamp::fromParts(2026, 3, 10, 23, 30);
    EXPECT_TRUE(isDueOn(later, today));
    FlashCard tomorrow;
    tomorrow.nextReviewDate = Timestamp::fromParts(2026, 3, 11, 0, 5);
    EXPECT_FALSE(isDueOn(tomorrow, today));
}

TEST(VerdictNoticeTest, OnlyFalseAndImpreciseHaveAMarkAndANote)
{
    struct Case {
        std::optional<QString> verdict;
        std::optional<QString> note;
        bool mark;
        const char* title;
        const char* text;
        QString icon;
    };
    const Case cases[] = {
        {u"false"_s, u"Paris is the capital."_s, true, "Fact check: incorrect",
         "Paris is the capital.", u"cancel"_s},
        {u"false"_s, std::nullopt, true, "Fact check: incorrect",
         "This answer may be factually incorrect.", u"cancel"_s},
        {u"imprecise"_s, std::nullopt, true, "Fact check: imprecise",
         "This answer may be imprecise or misleading.", u"warning"_s},
        // An empty note is the AI's word, not a missing one.
        {u"imprecise"_s, QString(), true, "Fact check: imprecise", "", u"warning"_s},
        {u"correct"_s, u"fine"_s, false, "", "", QString()},
        {u"FALSE"_s, std::nullopt, false, "", "", QString()},
        {std::nullopt, std::nullopt, false, "", "", QString()},
    };
    for (const Case& c : cases) {
        const auto notice = verdictNotice(c.verdict, c.note);
        // Must stop on a mismatch, since the lines below read through the notice. Rows without a
        // mark end at the continue and leave their title, text and icon unchecked.
        ASSERT_EQ(notice.has_value(), c.mark) << c.verdict.value_or(u"-"_s).toStdString();
        if (!notice)
            continue;
        EXPECT_EQ(notice->title, QString::fromUtf8(c.title));
        EXPECT_EQ(notice->text, QString::fromUtf8(c.text));
        EXPECT_EQ(notice->icon, c.icon);
    }
    EXPECT_EQ(verdictNotice(u"false"_s, {})->color, QColor(Qt::red));
    EXPECT_EQ(verdictNotice(u"imprecise"_s, {})->color, QColor::fromRgb(0xFFFF9800));
}

TEST(VerdictNoticeTest, TheMarkSitsAfterTheFlagAndOnlyWhereTilesShowMarks)
{
    FlashCard card;
    card.aiVerdict = u"false"_s;
    const QRectF tile(0, 0, 300, 200);
    CardTileLook aurora;
    const QRectF plain = verdictMarkRect(tile, card, aurora);
    EXPECT_FALSE(plain.isEmpty());
    card.isFlagged = true;
    // The mark moves right once the flag takes the place before it, and by more than 18 further
    // than the bare position when the status chip joins them.
    EXPECT_GT(verdictMarkRect(tile, card, aurora).left(), plain.left());
    // The status chip comes first in the aurora style.
    card.status = CardStatus::good;
    EXPECT_GT(verdictMarkRect(tile, card, aurora).left(), plain.left() + 18);
    CardTileLook compact;
    compact.compact = true;
    // A compact tile has no mark in the default style but does have one in the mirel style, so
    // neither setting alone decides.
    EXPECT_TRUE(verdictMarkRect(tile, card, compact).isEmpty());
    compact.style = TileStyle::mirel;
    EXPECT_FALSE(verdictMarkRect(tile, card, compact).isEmpty());
    // The flag and status are still set here, so the empty rectangle comes from the verdict alone.
    card.aiVerdict = u"correct"_s;
    EXPECT_TRUE(verdictMarkRect(tile, card, aurora).isEmpty());
}

} // namespace
} // namespace tavora::sets
