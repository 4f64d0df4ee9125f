/*
 * Checks bulk media from three sides: card choice and texts as plain function calls, run with a
 * handmade callable that fails on purpose, and the real generator against a stubbed AI function.
 * The first group needs no fixture; the others work on a repository set with a clock the test
 * moves by hand.
 */
#include "bulk_ai_media.h"

#include "set_ai_fixture.h"
#include "src/shared/data/flash_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

using tavora::test::await;

// The plain tests use another suite name because GoogleTest does not allow TEST and TEST_F in one
// suite.
class BulkAiMediaTest : public test::SetAiTest {};

TEST(BulkAiMediaRulesTest, WhichCardsAreProcessed)
{
    // No type is given, so this relies on image being the default; the image pass below must leave
    // its card out.
    CardAttachment questionImage{.path = u"i.png"_s, .side = AttachmentSide::question};
    CardAttachment answerAudio{
        .path = u"a.mp3"_s, .type = AttachmentType::audio, .side = AttachmentSide::answer};
    FlashSet set;
    // One card for each case: a question of spaces only, an image on the question side, audio on
    // the answer side, and nothing attached.
    set.cards = {{.id = u"blank"_s, .question = u"  "_s},
                 {.id = u"image"_s, .question = u"Q"_s, .attachments = {questionImage}},
                 {.id = u"audio"_s, .question = u"Q"_s, .attachments = {answerAudio}},
                 {.id = u"bare"_s, .question = u"Q"_s}};
    // Comparing id lists checks the order as well as the choice.
    const auto ids = [](const QList<FlashCard>& cards) {
        QStringList list;
        for (const FlashCard& card : cards)
            list << card.id;
        return list;
    };
    EXPECT_EQ(ids(BulkAiMedia::cardsToProcess(set, BulkMediaKind::images)),
              (QStringList{u"audio"_s, u"bare"_s}));
    EXPECT_EQ(ids(BulkAiMedia::cardsToProcess(set, BulkMediaKind::audio)),
              (QStringList{u"image"_s, u"bare"_s}));
}

TEST(BulkAiMediaRulesTest, Texts)
{
    EXPECT_EQ(BulkAiMedia::nothingToDoMessage(BulkMediaKind::audio),
              u"Every card already has audio."_s);
    EXPECT_EQ(BulkAiMedia::confirmTitle(BulkMediaKind::audio, 4), u"Generate audio for 4 cards?"_s);
    EXPECT_EQ(BulkAiMedia::confirmTitle(BulkMediaKind::images, 1), u"Generate image for 1 card?"_s);
    EXPECT_EQ(BulkAiMedia::progressText(BulkMediaKind::audio, 0, 4), u"Generating audio… 0 / 4"_s);
    EXPECT_EQ(BulkAiMedia::doneMessage(BulkMediaKind::images, 3), u"Added image to 3 cards."_s);
    EXPECT_EQ(BulkAiMedia::imagePrompt({.question = u"Cat"_s, .answer = u"Katze"_s}),
              u"A clear, simple educational illustration for a flashcard. Concept: \"Cat\" → "
              u"\"Katze\". Clean, minimal, labeled if helpful."_s);
}

TEST_F(BulkAiMediaTest, EachSuccessIsFiledAsAChangeOfItsCard)
{
    addCards({{u"one"_s, u"1"_s}, {u"two"_s, u"2"_s}, {u"three"_s, u"3"_s}});
    // A copy, so the old stamps and attachments stay available after run has changed the
    // repository's cards.
    const QList<FlashCard> before = cards();
    // Without this step the new stamp could equal the old one and the later comparison would fail.
    clock().advance(std::chrono::minutes(5));
    int call = 0;
    BulkAiMedia::Generator generate =
        [&call](FlashCard card) -> QCoro::Task<std::optional<CardAttachment>> {
        // The second card gets nothing. The counter is captured by reference, so it keeps counting
        // in the copy of the callable that run holds.
        if (++call == 2)
            co_return std::nullopt;
        co_return BulkAiMedia::attachment(BulkMediaKind::audio, u"https://cdn/"_s + card.question);
    };
    QList<qsizetype> progress;
    const qsizetype added = await(
        BulkAiMedia::run(repo(), set->id, before, generate, [&](qsizetype n) { progress << n; }));
    EXPECT_EQ(added, 2);
    EXPECT_EQ(progress, (QList<qsizetype>{1, 2, 3}));
    const QList<FlashCard>& after = cards();
    ASSERT_EQ(after[0].attachments.size(), 1);
    EXPECT_EQ(after[0].attachments[0].path, u"https://cdn/one"_s);
    EXPECT_EQ(after[0].attachments[0].label, u"pronunciation"_s);
    EXPECT_EQ(after[0].attachments[0].side, AttachmentSide::question);
    EXPECT_TRUE(after[0].attachments[0].isUploaded);
    EXPECT_GT(after[0].updatedAt->microsecondsSinceEpoch(),
              before[0].updatedAt->microsecondsSinceEpoch());
    EXPECT_TRUE(after[1].attachments.isEmpty());
    // An unchanged stamp shows that a card without a result is not written at all.
    EXPECT_EQ(after[1].updatedAt, before[1].updatedAt);
}

TEST_F(BulkAiMediaTest, TheGeneratorAsksTheModelWithTheTier)
{
    addCards({{u"Cat"_s, u"Katze"_s}});
    function.replyJson(Json{{"image_url", "https://cdn/cat.png"}});
    // Kept in a named variable because the tasks it returns read its captures while they run.
    auto generate = BulkAiMedia::generator(*ai, BulkMediaKind::images, u"pro"_s);
    const auto made = await(generate(cards()[0]));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->type, AttachmentType::image);
    EXPECT_EQ(made->side, AttachmentSide::answer);
    EXPECT_EQ(made->label, u"ai"_s);
    EXPECT_EQ(lastRequest()["action"], "generate_image");
    EXPECT_EQ(lastRequest()["tier"], "pro");

    // A reply with an empty URL must come out as no attachment.
    function.replyJson(Json{{"image_url", ""}});
    EXPECT_FALSE(await(generate(cards()[0])));
}

} // namespace
} // namespace tavora::sets
