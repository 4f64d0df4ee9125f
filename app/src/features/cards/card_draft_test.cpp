/*
 * Checks drafts on three levels. The CardDraft tests work on plain values and cover completeness,
 * mode switches, reversing and the stored record. The ComposerDrafts tests cover the list of
 * drafts, which grows as cards are completed, and the helpers for distractors and pronunciation.
 * The last test saves composer results through a real repository from the fixture and reads them
 * back.
 */
#include "card_draft.h"

#include <gtest/gtest.h>

#include "composer_drafts.h"
#include "src/shared/data/flash_repository_fixture.h"

namespace tavora::cards {
namespace {

// The default path lets a test name just the type and side it depends on.
CardAttachment attachment(AttachmentType type, AttachmentSide side,
                          const QString& path = QStringLiteral("/a/x.png"))
{
    return CardAttachment{.path = path, .type = type, .side = side};
}

FlashTable table2x2()
{
    FlashTable table;
    table.rows = 2;
    table.cols = 2;
    return table;
}

TEST(CardDraft, MediaOnlyTextDraftIsCompleteWithEmptyTexts)
{
    CardDraft draft;
    draft.attachments = {attachment(AttachmentType::image, AttachmentSide::question),
                         attachment(AttachmentType::audio, AttachmentSide::answer)};
    EXPECT_TRUE(draft.isComplete());
    const CardDraftData data = draft.toData();
    EXPECT_TRUE(data.question.isEmpty());
    EXPECT_TRUE(data.answer.isEmpty());
    EXPECT_EQ(data.attachments.size(), 2);
}

// One attachment satisfies both hasQuestion() and hasAnswerSide(), yet the exact lookup by side
// finds it under neither.
TEST(CardDraft, AttachmentOnBothSidesCompletesATextDraft)
{
    CardDraft draft;
    draft.attachments = {attachment(AttachmentType::image, AttachmentSide::both)};
    EXPECT_TRUE(draft.isComplete());
    EXPECT_TRUE(draft.attachmentIndicesFor(AttachmentSide::question).isEmpty());
    EXPECT_TRUE(draft.attachmentIndicesFor(AttachmentSide::answer).isEmpty());
}

TEST(CardDraft, MultipleChoiceDataTable)
{
    struct Case {
        QStringList options;
        QString answer;
        QStringList stored;
        bool complete;
    };
    // In the first row the blank at index 0 is dropped, so "B" moves up and becomes the answer.
    // The second row shows that trimming may leave duplicates, which are stored as they are. The
    // last two have no filled option, so the answer is empty and the draft incomplete.
    const Case cases[] = {
        {{QString(), QStringLiteral("B")}, QStringLiteral("B"), {QStringLiteral("B")}, true},
        {{QStringLiteral("  A "), QStringLiteral(" "), QStringLiteral("A")},
         QStringLiteral("A"),
         {QStringLiteral("A"), QStringLiteral("A")},
         true},
        {{QStringLiteral(" "), QString()}, QString(), {}, false},
        {{}, QString(), {}, false},
    };
    for (const Case& c : cases) {
        CardDraft draft;
        draft.question = QStringLiteral("Q");
        // Multiple choice takes its answer from the options, so this text must not show up in the
        // data of any row.
        draft.answer = QStringLiteral("ignored");
        draft.mode = AnswerMode::mcq;
        draft.options = c.options;
        const CardDraftData data = draft.toData();
        // The joined options in the message tell which row failed.
        EXPECT_EQ(data.answer, c.answer) << c.options.join(u'|').toStdString();
        EXPECT_EQ(data.options, c.stored) << c.options.join(u'|').toStdString();
        EXPECT_EQ(draft.isComplete(), c.complete) << c.options.join(u'|').toStdString();
    }
}

// The correct option is stored twice, as the answer and as the first option. The choice list must
// still hold "Paris" once, at the front.
TEST(CardDraft, StoredChoicesStudyWithTheAnswerFirst)
{
    CardDraft draft;
    draft.question = QStringLiteral("Capital of France?");
    draft.setMode(AnswerMode::mcq);
    draft.options = {QStringLiteral("Paris"), QStringLiteral("Lyon"), QStringLiteral("Nice")};
    const CardDraftData data = draft.toData();
    FlashCard card;
    card.answer = data.answer;
    card.options = data.options;
    EXPECT_EQ(card.buildChoiceList(), (QStringList{QStringLiteral("Paris"), QStringLiteral("Lyon"),
                                                   QStringLiteral("Nice")}));
}

TEST(CardDraft, TableDraftNeedsATableOnly)
{
    // Question and answer texts do not complete a table draft, while a table alone does, even with
    // both texts blank.
    CardDraft draft;
    draft.question = QStringLiteral("Q");
    draft.answer = QStringLiteral("A");
    draft.mode = AnswerMode::table;
    EXPECT_FALSE(draft.isComplete());

    CardDraft tableOnly;
    tableOnly.mode = AnswerMode::table;
    tableOnly.table = table2x2();
    EXPECT_TRUE(tableOnly.isComplete());
    const CardDraftData data = tableOnly.toData();
    EXPECT_TRUE(data.question.isEmpty());
    EXPECT_TRUE(data.answer.isEmpty());
    ASSERT_TRUE(data.table.has_value());
    EXPECT_EQ(data.table->rows, 2);
}

TEST(CardDraft, SwitchingModesKeepsTextsButDataFollowsTheMode)
{
    CardDraft draft;
    draft.question = QStringLiteral("Q");
    draft.setMode(AnswerMode::mcq);
    // Switching to multiple choice added the empty correct answer that the next line fills.
    ASSERT_EQ(draft.options.size(), 1);
    draft.options[0] = QStringLiteral("kept");
    draft.table = table2x2();
    draft.setMode(AnswerMode::text);
    // The draft is back in text mode, but the option and the table left from before still count as
    // content.
    EXPECT_TRUE(draft.isTouched());
    const CardDraftData data = draft.toData();
    EXPECT_TRUE(data.options.isEmpty());
    EXPECT_FALSE(data.table.has_value());
    draft.setMode(AnswerMode::mcq);
    // Switching back finds a filled option, so no blank one is added.
    EXPECT_EQ(draft.options, QStringList{QStringLiteral("kept")});
}

TEST(CardDraft, BlankDraftIsNotTouched)
{
    CardDraft draft;
    draft.question = QStringLiteral("  ");
    draft.answer = QStringLiteral("\t");
    // Whitespace alone must not count as content in any of the three fields.
    draft.options = {QStringLiteral(" ")};
    EXPECT_FALSE(draft.isTouched());
    EXPECT_FALSE(draft.isComplete());
}

TEST(CardDraft, RemoveOptionOutsideTheListChangesNothing)
{
    CardDraft draft;
    draft.options = {QStringLiteral("a"), QStringLiteral("b")};
    draft.removeOption(-1);
    // With two options, 2 is the first index past the end.
    draft.removeOption(2);
    EXPECT_EQ(draft.options.size(), 2);
    draft.removeOption(0);
    // Removing index 0 makes "b" the correct answer, since the position alone marks it.
    EXPECT_EQ(draft.options, QStringList{QStringLiteral("b")});
}

TEST(CardDraft, FromCardPicksTheMode)
{
    FlashCard card;
    card.question = QStringLiteral("Q");
    card.options = {QStringLiteral(" x ")};
    EXPECT_EQ(CardDraft::fromCard(card).mode, AnswerMode::mcq);
    // The spaces survive loading, because trimming waits until toData().
    EXPECT_EQ(CardDraft::fromCard(card).options, QStringList{QStringLiteral(" x ")});
    // The options are still set here, so the table has to take precedence over them.
    card.table = table2x2();
    const CardDraft tableDraft = CardDraft::fromCard(card);
    EXPECT_EQ(tableDraft.mode, AnswerMode::table);
    EXPECT_TRUE(tableDraft.toData().options.isEmpty());
    EXPECT_EQ(CardDraft::fromCard(FlashCard{}).mode, AnswerMode::text);
}

TEST(CardDraft, ReverseSwapsTextsAndSides)
{
    CardDraft draft;
    draft.question = QStringLiteral("Q");
    draft.answer = QStringLiteral("A");
    draft.attachments = {attachment(AttachmentType::image, AttachmentSide::question),
                         attachment(AttachmentType::audio, AttachmentSide::answer),
                         attachment(AttachmentType::diagram, AttachmentSide::both)};
    draft.reverse();
    EXPECT_EQ(draft.question, QStringLiteral("A"));
    EXPECT_EQ(draft.answer, QStringLiteral("Q"));
    EXPECT_EQ(draft.attachments[0].side, AttachmentSide::answer);
    EXPECT_EQ(draft.attachments[1].side, AttachmentSide::question);
    // An attachment on both sides has no opposite side to move to.
    EXPECT_EQ(draft.attachments[2].side, AttachmentSide::both);

    CardDraft mcq;
    mcq.question = QStringLiteral("Q");
    mcq.mode = AnswerMode::mcq;
    mcq.options = {QStringLiteral("right"), QStringLiteral("wrong")};
    mcq.reverse();
    EXPECT_EQ(mcq.question, QStringLiteral("right"));
    // Only index 0 takes part in the swap; the wrong option keeps its place.
    EXPECT_EQ(mcq.options, (QStringList{QStringLiteral("Q"), QStringLiteral("wrong")}));
}

TEST(ComposerDrafts, BlankDraftFollowsACompletedLastDraftWhileComposing)
{
    ComposerDrafts drafts;
    EXPECT_FALSE(drafts.canSave());
    // The list holds pointers, so this reference stays usable after draftChanged() appends another
    // draft.
    CardDraft& first = *drafts.drafts().first();
    first.question = QStringLiteral("Q");
    drafts.draftChanged();
    // A question without an answer is not complete, so no blank draft follows yet.
    EXPECT_EQ(drafts.drafts().size(), 1);
    first.answer = QStringLiteral("A");
    drafts.draftChanged();
    EXPECT_EQ(drafts.drafts().size(), 2);
    EXPECT_TRUE(drafts.canSave());
    // The blank second draft is neither complete nor touched, so both lists hold only the first.
    EXPECT_EQ(drafts.selectedDrafts().drafts.size(), 1);
    EXPECT_EQ(drafts.touchedDrafts().size(), 1);

    // An emptied draft in the middle stays and is simply not saved.
    first.question.clear();
    drafts.draftChanged();
    EXPECT_EQ(drafts.drafts().size(), 2);
    EXPECT_FALSE(drafts.canSave());
}

TEST(ComposerDrafts, EditingAppendsNoBlankDraft)
{
    FlashCard card;
    card.question = QStringLiteral("Q");
    card.answer = QStringLiteral("A");
    ComposerDrafts drafts({card});
    EXPECT_TRUE(drafts.isEditing());
    drafts.draftChanged();
    EXPECT_EQ(drafts.drafts().size(), 1);
    // The same card with the second argument true does not count as editing.
    EXPECT_FALSE(ComposerDrafts({card}, true).isEditing());
}

TEST(ComposerDrafts, DistractorsReplaceWrongOptionsAndKeepTheAnswer)
{
    CardDraft draft;
    draft.mode = AnswerMode::mcq;
    draft.options = {QStringLiteral("Paris"), QStringLiteral("Lyon")};
    // "Lyon" gives way to all three new options, so the list grows from two to four while index 0
    // stays.
    applyDistractors(draft,
                     {QStringLiteral("Rome"), QStringLiteral("Oslo"), QStringLiteral("Bern")});
    EXPECT_EQ(draft.options, (QStringList{QStringLiteral("Paris"), QStringLiteral("Rome"),
                                          QStringLiteral("Oslo"), QStringLiteral("Bern")}));
}

TEST(ComposerDrafts, DistractorContextTakesTheFirstTwentyOthers)
{
    ComposerDrafts drafts;
    // Each round fills the last draft, and draftChanged() then appends the blank one for the next
    // round.
    for (int i = 0; i < 25; ++i) {
        CardDraft& last = *drafts.drafts().last();
        last.question = QStringLiteral("q%1").arg(i);
        last.setMode(AnswerMode::mcq);
        last.options[0] = QStringLiteral("a%1").arg(i);
        drafts.draftChanged();
    }
    const CardDraft& own = *drafts.drafts().first();
    // The own draft is q0, so the context runs from q1 to q20, and q21 to q24 no longer fit.
    const QStringList context = drafts.distractorContext(own);
    ASSERT_EQ(context.size(), 20);
    EXPECT_EQ(context.first(), QStringLiteral("q1: a1"));
    EXPECT_EQ(context.last(), QStringLiteral("q20: a20"));
}

// Text mode offers the trimmed answer and falls back to the question when there is none. Multiple
// choice skips the answer "dog" and uses the correct option, again with the question as fallback.
// The mode is set directly, since setMode() would add an option.
TEST(ComposerDrafts, PronunciationPrefillFollowsTheMode)
{
    CardDraft draft;
    draft.question = QStringLiteral(" hund ");
    EXPECT_EQ(pronunciationPrefill(draft), QStringLiteral("hund"));
    draft.answer = QStringLiteral(" dog ");
    EXPECT_EQ(pronunciationPrefill(draft), QStringLiteral("dog"));
    draft.mode = AnswerMode::mcq;
    EXPECT_EQ(pronunciationPrefill(draft), QStringLiteral("hund"));
    draft.options = {QStringLiteral(" Hund ")};
    EXPECT_EQ(pronunciationPrefill(draft), QStringLiteral("Hund"));
}

class ComposerSaveTest : public test::FlashRepositoryTest {};

TEST_F(ComposerSaveTest, AddsNewCardsInComposingOrderAndEditsOneCard)
{
    FlashRepository& repository = start();
    const auto set = repository.createSet(QStringLiteral("Words"));
    CardComposerResult result;
    for (const char* q : {"one", "two"})
        result.drafts.append(
            CardDraftData{.question = QString::fromLatin1(q), .answer = QStringLiteral("x")});
    // The empty card id makes this an addition, and the result is the number of cards saved.
    EXPECT_EQ(saveComposerResult(repository, set->id, {}, result), 2);
    auto stored = repository.getSetById(set->id);
    ASSERT_EQ(stored->cards.size(), 2);
    EXPECT_EQ(stored->cards[0].question, QStringLiteral("one"));
    EXPECT_EQ(stored->cards[1].question, QStringLiteral("two"));

    CardComposerResult edit;
    edit.drafts.append(CardDraftData{.question = QStringLiteral("uno"),
                                     .answer = QStringLiteral("1"),
                                     .options = {QStringLiteral("1"), QStringLiteral("2")}});
    // With a card id the draft replaces that card's content, so one card is saved and the set
    // still holds two.
    EXPECT_EQ(saveComposerResult(repository, set->id, stored->cards[0].id, edit), 1);
    stored = repository.getSetById(set->id);
    EXPECT_EQ(stored->cards[0].question, QStringLiteral("uno"));
    EXPECT_EQ(stored->cards[0].options.size(), 2);
    EXPECT_EQ(stored->cards.size(), 2);
}

} // namespace
} // namespace tavora::cards
