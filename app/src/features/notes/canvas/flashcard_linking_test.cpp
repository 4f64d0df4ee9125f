/*
 * Runs the linking logic against a real repository and checks both ends, the block's content and
 * the cards in the set. Most tests pass drafts through applyDrafts, then link, and then edit again
 * to see what reaches the set. The same draft list is often reused, which works because each apply
 * writes new card ids back into it. Other tests change or delete the set directly in the
 * repository, so that the block has to notice by itself.
 */
#include <gtest/gtest.h>

#include "flashcard_linking.h"
#include "src/shared/data/flash_repository_fixture.h"

namespace tavora::notes::canvas {
namespace {

// A flashcard block over the window's real library store.
class FlashcardLinkingTest : public tavora::test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
    }

    // The clock keeps the caller's pointer, so the counter must outlive the returned object.
    // Raising it changes the ids of cards made later.
    FlashcardLinking linking(std::int64_t* micros)
    {
        return FlashcardLinking(content, &repo(), [micros] { return *micros; });
    }

    // Fills only the text fields. An empty id stands for a card the block does not know yet.
    static FlashcardDraft draft(const QString& id, const QString& q, const QString& a)
    {
        FlashcardDraft d;
        d.cardId = id;
        d.question = q;
        d.answer = a;
        return d;
    }

    // Looked up anew on each call, so it shows the set as it is now. Null when the block is
    // unlinked or the set has been deleted.
    std::shared_ptr<FlashSet> linkedSet() const
    {
        return content.linkedSetId ? engine->repo().getSetById(*content.linkedSetId) : nullptr;
    }

    // The set's cards as "question=answer", oldest first.
    QStringList setCards() const
    {
        QStringList out;
        // Prepending reverses the set's own order, in which the newest card comes first.
        if (auto set = linkedSet())
            for (const FlashCard& card : set->cards)
                out.prepend(card.question + QLatin1Char('=') + card.answer);
        return out;
    }

    // Starts with a single card, whose id the tests use for their first draft.
    FlashcardContent content{QStringLiteral("fc")};
};

TEST_F(FlashcardLinkingTest, UnlinkedCardsKeepTheirIdsAndNewOnesAreNamedByPosition)
{
    std::int64_t micros = 500;
    FlashcardLinking block = linking(&micros);
    ASSERT_EQ(content.cards.size(), 1u);
    const QString first = content.cards[0].id;

    std::vector<FlashcardDraft> drafts = block.drafts();
    drafts[0].question = QStringLiteral("Q1");
    drafts[0].answer = QStringLiteral("A1");
    // No answer, yet still a card: a draft needs only one filled field to stay in the note, and
    // both sides only to reach a set.
    drafts.push_back(draft({}, QStringLiteral("Q2"), {}));
    drafts.push_back(draft({}, QStringLiteral("Q3"), QStringLiteral("A3")));
    EXPECT_TRUE(block.applyDrafts(drafts).changed);
    ASSERT_EQ(content.cards.size(), 3u);
    EXPECT_EQ(content.cards[0].id, first);
    EXPECT_EQ(content.cards[0].question, QStringLiteral("Q1"));
    // The existing card takes position 0 although it keeps its old id, so the first new one is
    // number 1.
    EXPECT_EQ(content.cards[1].id, QStringLiteral("fc-card-500-1"));
    EXPECT_EQ(content.cards[2].id, QStringLiteral("fc-card-500-2"));
    EXPECT_EQ(drafts[2].cardId, content.cards[2].id) << "the composer learns the new id";
    EXPECT_FALSE(content.linkedSetId);

    // Emptying every card leaves one new empty card, named without a position.
    micros = 900;
    // The ids stay, so the cards go because their drafts are empty and not because no draft names
    // them.
    for (FlashcardDraft& d : drafts)
        d = draft(d.cardId, {}, {});
    block.applyDrafts(drafts);
    ASSERT_EQ(content.cards.size(), 1u);
    // The replacement is a new card with its own id, not one of the three cleared ones.
    EXPECT_EQ(content.cards[0].id, QStringLiteral("fc-card-900"));
    EXPECT_TRUE(content.cards[0].question.isEmpty());
}

TEST_F(FlashcardLinkingTest, ReadinessNeedsBothSides)
{
    CardAttachment questionImage;
    questionImage.side = AttachmentSide::question;
    CardAttachment bothImage;
    bothImage.side = AttachmentSide::both;
    FlashTable table;
    table.rows = 1;
    table.cols = 1;
    struct Case {
        const char* name;
        FlashcardDraft draft;
        bool ready;
    };
    // The braced drafts list their fields in order: id, question, answer, options, attachments,
    // table.
    std::vector<Case> cases = {
        {"text both sides", draft({}, QStringLiteral("Q"), QStringLiteral("A")), true},
        {"blank answer", draft({}, QStringLiteral("Q"), QStringLiteral("  ")), false},
        {"blank question", draft({}, QStringLiteral(" "), QStringLiteral("A")), false},
        {"options answer", {{}, QStringLiteral("Q"), {}, {QStringLiteral("x")}, {}, {}}, true},
        {"question image and table", {{}, {}, {}, {}, {questionImage}, table}, true},
        {"question image alone", {{}, {}, {}, {}, {questionImage}, {}}, false},
        {"image on both sides", {{}, {}, {}, {}, {bothImage}, {}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draftReadyToLink(c.draft), c.ready) << c.name;
}

TEST_F(FlashcardLinkingTest, LinkingExportsWrittenCardsAndNamesTheSet)
{
    std::int64_t micros = 1;
    FlashcardLinking block = linking(&micros);
    auto folder = repo().createFolder();
    // Four drafts for four cases: a question alone, one that gets options below, one left blank,
    // and a complete card.
    std::vector<FlashcardDraft> drafts = {draft(content.cards[0].id, QStringLiteral("Q1"), {}),
                                          draft({}, {}, {}), draft({}, {}, {}),
                                          draft({}, QStringLiteral("Q3"), QStringLiteral("A3"))};
    // Makes the third draft a card with no text on either side, which link passes over.
    drafts[2].options = {QStringLiteral("only options")};
    block.applyDrafts(drafts);
    ASSERT_EQ(content.cards.size(), 3u) << "the blank draft is no card";

    // A name of spaces is trimmed to nothing and falls back to the default.
    ASSERT_TRUE(block.link(QStringLiteral("   "), folder->id));
    auto set = linkedSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->name, QStringLiteral("Notes flashcards"));
    EXPECT_EQ(content.title, QStringLiteral("Notes flashcards"));
    EXPECT_EQ(set->folderId, std::optional<QString>(folder->id));
    // Cards with a question or an answer are exported, in order, each linked to its copy.
    EXPECT_EQ(setCards(), QStringList({QStringLiteral("Q1="), QStringLiteral("Q3=A3")}));
    // Index 1 is the options card, as the blank draft before it was dropped.
    EXPECT_FALSE(content.cards[1].linkedId) << "options alone are not exported";
    // Goes from each link to the copy it names, which would expose links paired with the wrong
    // cards.
    for (const NoteFlashcard& card : {content.cards[0], content.cards[2]}) {
        ASSERT_TRUE(card.linkedId);
        ASSERT_TRUE(set->findCard(*card.linkedId));
        EXPECT_EQ(set->findCard(*card.linkedId)->question, card.question);
    }
}

TEST_F(FlashcardLinkingTest, AnEmptyBlockLinksToAnEmptySetAndLaterCardsFollow)
{
    std::int64_t micros = 1;
    FlashcardLinking block = linking(&micros);
    // The only card is blank, so nothing is exported, but the set is still created and linked.
    ASSERT_TRUE(block.link(QStringLiteral("Biology"), std::nullopt));
    EXPECT_TRUE(setCards().isEmpty());
    EXPECT_FALSE(content.cards[0].linkedId);
    EXPECT_FALSE(linkedSet()->folderId);

    std::vector<FlashcardDraft> drafts = block.drafts();
    drafts[0].question = QStringLiteral("Cell");
    block.applyDrafts(drafts);
    EXPECT_TRUE(setCards().isEmpty()) << "not ready without an answer";
    drafts[0].answer = QStringLiteral("Unit of life");
    block.applyDrafts(drafts);
    // The same draft, now complete, adds the card to the set on this apply.
    EXPECT_EQ(setCards(), QStringList({QStringLiteral("Cell=Unit of life")}));

    // A cleared answer makes the card unready: the set keeps its last values.
    drafts[0].answer.clear();
    block.applyDrafts(drafts);
    EXPECT_EQ(setCards(), QStringList({QStringLiteral("Cell=Unit of life")}));
    // The two sides now differ on purpose: the note has the cleared answer and the set the old
    // one.
    EXPECT_TRUE(content.cards[0].answer.isEmpty());

    // Renaming follows into the set, and the set's changes come back.
    block.rename(QStringLiteral("Bio 101"));
    EXPECT_EQ(linkedSet()->name, QStringLiteral("Bio 101"));
    // From here the set is edited through the repository, without the block, so only a pull can
    // bring the values in.
    SetChanges rename;
    rename.name = QStringLiteral("Biology 101");
    repo().updateSet(*content.linkedSetId, rename);
    repo().updateCard(*content.linkedSetId, *content.cards[0].linkedId, QStringLiteral("Cell"),
                      QStringLiteral("Smallest unit of life"));
    EXPECT_TRUE(block.pullFromSet().changed);
    EXPECT_EQ(content.title, QStringLiteral("Biology 101"));
    EXPECT_EQ(content.cards[0].answer, QStringLiteral("Smallest unit of life"));
    // The first pull made both sides equal, so a second has nothing to report.
    EXPECT_FALSE(block.pullFromSet().changed);
}

TEST_F(FlashcardLinkingTest, DraftsMatchCardsByIdNotPosition)
{
    std::int64_t micros = 1;
    FlashcardLinking block = linking(&micros);
    std::vector<FlashcardDraft> drafts = {
        draft(content.cards[0].id, QStringLiteral("A"), QStringLiteral("a")),
        draft({}, QStringLiteral("B"), QStringLiteral("b")),
        draft({}, QStringLiteral("C"), QStringLiteral("c"))};
    // Gives the drafts for B and C their new ids, which the shorter list below depends on.
    block.applyDrafts(drafts);
    ASSERT_TRUE(block.link(QStringLiteral("Letters"), std::nullopt));
    // A copy from before the edits, to compare ids and links with afterwards.
    const std::vector<NoteFlashcard> before = content.cards;
    ASSERT_EQ(before.size(), 3u);

    // B is emptied: the composer reports A and C.
    std::vector<FlashcardDraft> remaining = {drafts[0], drafts[2]};
    // A changed answer shows whether C's own copy is updated: matched by position, C's text would
    // have landed on B's card.
    remaining[1].answer = QStringLiteral("c2");
    block.applyDrafts(remaining);
    ASSERT_EQ(content.cards.size(), 2u);
    EXPECT_EQ(content.cards[1].id, before[2].id) << "C stays C";
    // The same link as before means the copy was updated in place and not added again.
    EXPECT_EQ(content.cards[1].linkedId, before[2].linkedId);
    EXPECT_EQ(content.cards[1].question, QStringLiteral("C"));
    // The set lost B's copy and C's copy was written over, not duplicated.
    EXPECT_EQ(setCards(), QStringList({QStringLiteral("A=a"), QStringLiteral("C=c2")}));
    EXPECT_FALSE(linkedSet()->findCard(*before[1].linkedId));

    // Reordered drafts reorder the cards and keep each card's link.
    std::vector<FlashcardDraft> swapped = {remaining[1], remaining[0]};
    block.applyDrafts(swapped);
    EXPECT_EQ(content.cards[0].id, before[2].id);
    EXPECT_EQ(content.cards[1].id, before[0].id);
    // Still two: reordering updates the existing copies and adds none.
    EXPECT_EQ(linkedSet()->cards.size(), 2);

    // Clearing every card removes every mirrored card.
    std::vector<FlashcardDraft> none;
    // With no drafts at all, both cards count as dropped and their copies are removed from the
    // set.
    block.applyDrafts(none);
    ASSERT_EQ(content.cards.size(), 1u);
    // The one card left is a fresh blank, not a cleared old one, so it has no link.
    EXPECT_FALSE(content.cards[0].linkedId);
    EXPECT_TRUE(setCards().isEmpty());
}

TEST_F(FlashcardLinkingTest, ADeletedSetUnlinksTheBlockAndKeepsItsCards)
{
    std::int64_t micros = 1;
    FlashcardLinking block = linking(&micros);
    std::vector<FlashcardDraft> drafts = {
        draft(content.cards[0].id, QStringLiteral("Q1"), QStringLiteral("A1"))};
    block.applyDrafts(drafts);
    ASSERT_TRUE(block.link(QStringLiteral("Doomed"), std::nullopt));
    const QString setId = *content.linkedSetId;
    // The deletion has to finish first, or the block could still find the set.
    await(repo().deleteSet(setId));
    ASSERT_FALSE(repo().getSetById(setId));

    // Adding a ready card would fail in the store; the edit is kept and the user is told.
    drafts.push_back(draft({}, QStringLiteral("Q2"), QStringLiteral("A2")));
    // Declared outside the macro so that it can be read after it, and used again for the later
    // pull.
    FlashcardLinking::Outcome outcome;
    // The missing set is noticed at the start, so the block is unlinked before any card is sent.
    EXPECT_NO_THROW(outcome = block.applyDrafts(drafts));
    EXPECT_TRUE(outcome.changed);
    EXPECT_EQ(outcome.notice, std::optional<QString>(linkedSetGoneNotice()));
    EXPECT_FALSE(content.linkedSetId);
    // Both the old card and the one added in the same apply survive the unlinking.
    ASSERT_EQ(content.cards.size(), 2u);
    EXPECT_EQ(content.cards[1].question, QStringLiteral("Q2"));
    for (const NoteFlashcard& card : content.cards)
        EXPECT_FALSE(card.linkedId) << "links into the deleted set are dropped";
    EXPECT_FALSE(repo().getSetById(setId)) << "nothing brought the set back";

    // Noticed on a pull too, and a later link starts afresh.
    ASSERT_TRUE(block.link(QStringLiteral("Again"), std::nullopt));
    // Deletes the second set too, this time leaving it to a pull to find out.
    await(repo().deleteSet(*content.linkedSetId));
    outcome = block.pullFromSet();
    EXPECT_TRUE(outcome.notice);
    EXPECT_FALSE(content.linkedSetId);
    // The pull already cleared the link, so the rename touches only the note and has nothing to
    // tell.
    EXPECT_FALSE(block.rename(QStringLiteral("x")).notice) << "told once";
}

} // namespace
} // namespace tavora::notes::canvas
