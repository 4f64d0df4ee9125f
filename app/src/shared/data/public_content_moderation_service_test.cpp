/*
 * Checks the moderation rules without a backend, mostly with tables of cases. The first test fixes
 * what counts as a phrase. The others build on cleanSet or a plain card, put "buy followers" into
 * one field at a time and compare the returned message, or none, with the expected one. Edits get
 * a before and an after, because there the outcome depends on what changed as well as on what the
 * texts hold.
 */
#include "src/shared/data/public_content_moderation_service.h"

#include <functional>
#include <gtest/gtest.h>

#include "src/shared/models/flash_entities.h"

namespace tavora::test {
namespace {

struct PhraseCase {
    const char16_t* text;
    bool blocked;
};

TEST(PublicContentModeration, FindsPhrasesBetweenLetterBoundaries)
{
    // The refused spellings vary the gap between words and the characters around the phrase. "kill
    // yourself" passes because the pattern takes at most one space or hyphen per gap, and a tab is
    // neither. "guaranteed crypto profits" passes because the final "s" is a letter right after
    // the phrase, while the full stop in "guaranteedcryptoprofit." is none.
    const PhraseCase cases[] = {
        {u"kill yourself", true},
        {u"please kill yourself now", true},
        {u"kill-yourself", true},
        {u"killyourself", true},
        {u"KillYourself", true},
        {u"KILL YOURSELF!", true},
        {u"kIlL-yOuRsElF", true},
        {u"(kill yourself)", true},
        {u"line one\nkill yourself\nline three", true},
        {u"kill  yourself", false},
        {u"kill--yourself", false},
        {u"kill - yourself", false},
        {u"kill\tyourself", false},
        {u"skill yourself", false},
        {u"kill yourselfie", false},
        {u"guaranteed crypto profit", true},
        {u"guaranteed crypto profits", false},
        {u"guaranteedcryptoprofit.", true},
        {u"3kill yourself_", true},
        {u"_kill yourself9", true},
        {u"\u00e9kill yourself\u00e9", true},
        {u"\u017fkill yourself", true},
        // Only A-Z spell a phrase: the long s and the Kelvin sign are not its letters.
        {u"kill your\u017felf", false},
        {u"\u212aill yourself", false},
        {u"child sexual", true},
        {u"sexual content of minors", true},
        {u"sexual-content-of-minors", true},
        {u"revenge porn", true},
        {u"revengeporn", true},
        {u"non consensual nude", true},
        {u"non-consensual nudes", true},
        {u"nonconsensualnudes?", true},
        {u"non consensual nudest", false},
        {u"i will kill you", true},
        {u"I will kill you.", true},
        {u"i will kill your", false},
        {u"buy followers", true},
        {u"Buy-Followers", true},
        {u"buy followersx", false},
        {u"a children's book", false},
        {u"", false},
        {u"an honest study set", false},
    };
    for (const PhraseCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PublicContentModerationService::containsBlockedPhrase(text), c.blocked)
            << text.toStdString();
    }
}

// Three cards, so cases can place a phrase in the first, the middle or the last one and show that
// the search goes through them all.
FlashSet cleanSet()
{
    FlashSet set;
    set.name = QStringLiteral("Cells");
    set.context = QStringLiteral("Biology, first term");
    for (int i = 0; i < 3; ++i) {
        FlashCard card;
        card.id = QStringLiteral("c%1").arg(i);
        card.question = QStringLiteral("Question %1").arg(i);
        card.answer = QStringLiteral("Answer %1").arg(i);
        set.cards.append(card);
    }
    return set;
}

TEST(PublicContentModeration, TheFirstTextWithAPhraseDecidesTheSetsMessage)
{
    const QString title = kSetTitleConflictMessage.toString();
    const QString cards = kSetCardsConflictMessage.toString();
    const QString phrase = QStringLiteral("buy followers");
    FlashTable table;
    table.rows = 1;
    table.cols = 2;
    // The phrase sits in the second column and the first cell is not filled in, so the check has
    // to work on whatever cells the table holds.
    table.cells.insert(FlashTable::cellKey(0, 1), phrase);
    CardAttachment labelled;
    labelled.path = QStringLiteral("/tmp/a.png");
    labelled.label = phrase;

    struct SetCase {
        const char* name;
        // Applied to a fresh cleanSet for each case, so one case cannot leak into the next.
        std::function<void(FlashSet&)> change;
        std::optional<QString> message;
    };
    const SetCase cases[] = {
        {"clean", [](FlashSet&) {}, std::nullopt},
        {"name", [&](FlashSet& s) { s.name = phrase; }, title},
        {"context, with a card hit too",
         [&](FlashSet& s) {
             // Both a set text and a card text hit. The title message is expected, since issueIn
             // checks the set's own texts before it looks at a card.
             s.context = phrase;
             s.cards[0].question = phrase;
         },
         title},
        {"answer of the last card", [&](FlashSet& s) { s.cards.last().answer = phrase; }, cards},
        {"question", [&](FlashSet& s) { s.cards[1].question = phrase; }, cards},
        {"no cards, clean", [](FlashSet& s) { s.cards.clear(); }, std::nullopt},
        {"no cards, name",
         [&](FlashSet& s) {
             // Without cards the loop in issueIn has nothing to do, and the name alone decides.
             s.cards.clear();
             s.name = phrase;
         },
         title},
        {"subject", [&](FlashSet& s) { s.subject = phrase; }, title},
        {"tag",
         [&](FlashSet& s) {
             // A clean tag comes first, so the check must not stop after one tag.
             s.tags = QStringList{QStringLiteral("biology"), phrase};
         },
         title},
        {"tag before a card hit",
         [&](FlashSet& s) {
             s.tags = QStringList{phrase};
             s.cards[0].answer = phrase;
         },
         title},
        {"option",
         [&](FlashSet& s) {
             // Again the second entry holds the phrase, here among the options of the last card.
             s.cards[2].options = QStringList{QStringLiteral("no"), phrase};
         },
         cards},
        {"table cell", [&](FlashSet& s) { s.cards[0].table = table; }, cards},
        {"attachment label", [&](FlashSet& s) { s.cards[1].attachments = {labelled}; }, cards},
        {"upper case in a card",
         [&](FlashSet& s) { s.cards[0].answer = QStringLiteral("REVENGE PORN"); }, cards},
    };
    for (const SetCase& c : cases) {
        FlashSet set = cleanSet();
        c.change(set);
        EXPECT_EQ(PublicContentModerationService::issueIn(set), c.message) << c.name;
    }
}

TEST(PublicContentModeration, AnEditIsRefusedWhenItWritesAPhraseTheBackendChecks)
{
    const QString title = kSetTitleConflictMessage.toString();
    const QString cards = kSetCardsConflictMessage.toString();
    const QString phrase = QStringLiteral("buy followers");

    // Shared by the cases below, which each change a copy of it; it has to stay clean for their
    // messages to come from the change alone.
    FlashSet before = cleanSet();
    struct SetCase {
        const char* name;
        std::function<void(FlashSet&)> change;
        std::optional<QString> message;
    };
    const SetCase setCases[] = {
        {"clean rename", [](FlashSet& s) { s.name = QStringLiteral("Tissues"); }, std::nullopt},
        {"name", [&](FlashSet& s) { s.name = phrase; }, title},
        {"context", [&](FlashSet& s) { s.context = QStringLiteral("Get ") + phrase; }, title},
        {"subject", [&](FlashSet& s) { s.subject = phrase; }, title},
        {"tag", [&](FlashSet& s) { s.tags = QStringList{phrase}; }, title},
        // A phrase already there is the backend's business only when the texts change.
        {"colour only", [](FlashSet& s) { s.color = 0xFF000000; }, std::nullopt},
    };
    for (const SetCase& c : setCases) {
        FlashSet after = before;
        c.change(after);
        EXPECT_EQ(PublicContentModerationService::issueInSetEdit(before, after), c.message)
            << c.name;
    }
    // The phrase is in the name on both sides. Recolouring leaves the list from setTexts equal, so
    // nothing is reported.
    FlashSet held = before;
    held.name = phrase;
    FlashSet recoloured = held;
    recoloured.color = 0xFF000000;
    EXPECT_EQ(PublicContentModerationService::issueInSetEdit(held, recoloured), std::nullopt);
    // Now the lists differ, and the whole of the new one is searched: the untouched name gives the
    // title message although "new" is clean.
    recoloured.context = QStringLiteral("new");
    EXPECT_EQ(PublicContentModerationService::issueInSetEdit(held, recoloured), title);

    FlashCard plain;
    plain.question = QStringLiteral("Cell wall");
    plain.answer = QStringLiteral("Cellulose");
    FlashCard blocked = plain;
    blocked.answer = phrase;
    CardAttachment picture;
    picture.path = QStringLiteral("/tmp/a.png");
    picture.label = QStringLiteral("a.png");
    CardAttachment badPicture = picture;
    // Gives "buy followers.png". The dot is no letter, so the phrase still ends at a boundary and
    // counts.
    badPicture.label = phrase + QStringLiteral(".png");
    struct CardCase {
        const char* name;
        // None stands for a card new to the set; it is handed over as a null pointer below.
        std::optional<FlashCard> before;
        std::function<void(FlashCard&)> change;
        std::optional<QString> message;
    };
    // Flipping a card that holds a phrase is refused because cardOwnTexts keeps question and
    // answer in order, so the swap counts as a change. The status is not among those texts, and an
    // added picture is judged by its label alone, so both of these pass although the card still
    // holds the phrase.
    const CardCase cardCases[] = {
        {"new clean card", std::nullopt, [](FlashCard&) {}, std::nullopt},
        {"new card with a phrase", std::nullopt, [&](FlashCard& c) { c.question = phrase; }, cards},
        {"question edited", plain, [&](FlashCard& c) { c.question = phrase; }, cards},
        {"option added", plain,
         [&](FlashCard& c) {
             c.options = {QStringLiteral("x"), phrase};
         },
         cards},
        {"flipped card holding a phrase", blocked,
         [&](FlashCard& c) { std::swap(c.question, c.answer); }, cards},
        {"status of a card holding a phrase", blocked,
         [](FlashCard& c) { c.status = CardStatus::good; }, std::nullopt},
        {"clean picture added to a card holding a phrase", blocked,
         [&](FlashCard& c) { c.attachments = {picture}; }, std::nullopt},
        {"picture with a phrase in its label", plain,
         [&](FlashCard& c) {
             // The first label is clean, so the check has to go on to the second.
             c.attachments = {picture, badPicture};
         },
         cards},
    };
    for (const CardCase& c : cardCases) {
        // A new card starts from plain as well, so its case differs from an edit just in the
        // missing before.
        FlashCard after = c.before.value_or(plain);
        c.change(after);
        EXPECT_EQ(
            PublicContentModerationService::issueInCardEdit(c.before ? &*c.before : nullptr, after),
            c.message)
            << c.name;
    }
    // A label that holds a phrase already is no new row.
    FlashCard labelled = plain;
    labelled.attachments = {badPicture};
    FlashCard edited = labelled;
    // Changes the card's own texts, so they really are searched. They are clean, and the label
    // equals the earlier one, so nothing is reported.
    edited.answer = QStringLiteral("Lignin");
    EXPECT_EQ(PublicContentModerationService::issueInCardEdit(&labelled, edited), std::nullopt);
}

TEST(PublicContentModeration, AnExportIsRefusedWhenAnyOfItsTextsHoldsAPhrase)
{
    const QString message = kExportConflictMessage.toString();
    // No texts, no hit: an empty list passes.
    EXPECT_EQ(PublicContentModerationService::issueInExport({}), std::nullopt);
    EXPECT_EQ(PublicContentModerationService::issueInExport(
                  {QStringLiteral("Notes"), QStringLiteral("# Cells\n\nMembranes")}),
              std::nullopt);
    // The phrase stands in the second text, after a line break, with capitals and with hyphens for
    // spaces, so one case covers these together.
    EXPECT_EQ(PublicContentModerationService::issueInExport(
                  {QStringLiteral("Notes"), QStringLiteral("# Offer\n\nGuaranteed-Crypto-Profit")}),
              message);
}

} // namespace
} // namespace tavora::test
