/*
 * Drives the flashcard block's widget from storage to screen. Content is encoded, decoded, drawn
 * by makeBlockView over the fixture's repository, and then typed into or clicked. The tests
 * compare places that have to agree: the fields on screen, the decoded content in memory and the
 * set in the repository. Change reports from the view are gathered as strings, so a test can tell
 * when the block announced an edit. showStored() has to run before a test touches the view.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "src/features/notes/blocks/flashcards/flashcard_block_view.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/flash_repository_fixture.h"

namespace tavora::notes::canvas {
namespace {

// A flashcard block read back from its stored form and shown by the renderer over the
// window's library.
class FlashcardViewTest : public tavora::test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp has to come first; start() builds on it.
        FlashRepositoryTest::SetUp();
        start();
    }

    // Stores the content, reads it back and builds its view.
    void showStored(std::unique_ptr<FlashcardContent> content)
    {
        // The content takes the road of a saved note, so whatever encode or decode loses is
        // missing from the view under test too.
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::vector<BlockNode>{});
        pages.back().nodes.emplace_back(QStringLiteral("b1"), std::move(content),
                                        BlockType::flashcards);
        auto decoded = PersistenceService::decode(PersistenceService::encode(pages));
        ASSERT_TRUE(decoded);
        stored = std::move(*decoded);
        // A raw pointer into `stored`. Tests read it to see what the view wrote back into the
        // content.
        cards = dynamic_cast<FlashcardContent*>(stored[0].nodes[0].content.get());
        ASSERT_TRUE(cards);
        BlockViewInputs in;
        // Each report becomes one string, for example "b1=Capitals" for block b1 with the text
        // Capitals.
        in.onChanged = [this](const QString& id, const QString& text) {
            changes.append(id + QLatin1Char('=') + text);
        };
        in.flashRepository = &repo();
        // No parent is given, so `widget` owns the view.
        widget.reset(makeBlockView(stored[0].nodes[0], std::move(in), nullptr));
        view = qobject_cast<FlashcardBlockView*>(widget.get());
        ASSERT_TRUE(view);
        view->resize(600, 300);
        view->show();
        // The window must be up before the tests send keys or ask isVisible(), which is false for
        // a child of a window not yet shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    }

    // Looks the set up again at each call, so a test sees its present state. Null when the block
    // is not linked.
    std::shared_ptr<FlashSet> linkedSet() const
    {
        return cards->linkedSetId ? engine->repo().getSetById(*cards->linkedSetId) : nullptr;
    }

    // Declared before `widget` and therefore destroyed after it: the view keeps a raw pointer to
    // the content inside these pages.
    DocumentPages stored;
    FlashcardContent* cards = nullptr;
    std::unique_ptr<QWidget> widget;
    FlashcardBlockView* view = nullptr;
    QStringList changes;
};

TEST_F(FlashcardViewTest, AStoredLinkedBlockShowsTheSetsCurrentCards)
{
    auto set = repo().createSet(QStringLiteral("Capitals"));
    const FlashCard paris =
        repo().addCardToSet(set->id, QStringLiteral("France"), QStringLiteral("Paris <i>"));
    // The first card is linked but carries the outdated answer "old". The second is complete but
    // has no link, and the title differs from the set's name. After the build, the set's values
    // must win for the title and the first card, while Spain stays as stored.
    auto content = std::make_unique<FlashcardContent>(
        QStringLiteral("fc"), std::vector<NoteFlashcard>{{QStringLiteral("c1"),
                                                          QStringLiteral("France"),
                                                          QStringLiteral("old"),
                                                          paris.id,
                                                          {},
                                                          {},
                                                          {}},
                                                         {QStringLiteral("c2"),
                                                          QStringLiteral("Spain"),
                                                          QStringLiteral("Madrid"),
                                                          {},
                                                          {},
                                                          {},
                                                          {}}});
    content->title = QStringLiteral("Old title");
    content->linkedSetId = set->id;
    showStored(std::move(content));

    EXPECT_EQ(view->titleField()->text(), QStringLiteral("Capitals"));
    ASSERT_EQ(view->rowCount(), 2);
    EXPECT_EQ(view->answerField(0)->text(), QStringLiteral("Paris <i>"));
    EXPECT_EQ(view->answerField(1)->text(), QStringLiteral("Madrid"));
    EXPECT_TRUE(view->linkedChip()->isVisible());
    EXPECT_FALSE(view->linkButton()->isVisible());
    EXPECT_TRUE(changes.isEmpty()) << "pulled values are not reported on build";

    // Typing writes through: the unlinked ready card joins the set.
    view->answerField(1)->setFocus();
    // The key goes in at the cursor, so the expected "Madrid!" also needs the cursor to stand at
    // the end of the field.
    QTest::keyClicks(view->answerField(1), QStringLiteral("!"));
    ASSERT_TRUE(cards->cards[1].linkedId);
    const FlashCard* madrid = linkedSet()->findCard(*cards->cards[1].linkedId);
    ASSERT_TRUE(madrid);
    EXPECT_EQ(madrid->answer, QStringLiteral("Madrid!"));
    EXPECT_EQ(changes.last(), QStringLiteral("b1=Capitals"));

    // An edit made on the set page shows after the repository's notification.
    repo().updateCard(set->id, paris.id, QStringLiteral("France"), QStringLiteral("Paris"));
    // The new text arrives after updateCard() has returned, so the test polls the field; the wait
    // ends as soon as the condition holds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->answerField(0)->text() == QStringLiteral("Paris"); }, 60000));
    EXPECT_EQ(view->answerField(1)->text(), QStringLiteral("Madrid!")) << "typing is kept";
}

TEST_F(FlashcardViewTest, LinkingThroughTheDialogCreatesTheSetInTheChosenFolder)
{
    auto folder = repo().createFolder();
    showStored(std::make_unique<FlashcardContent>(QStringLiteral("fc")));
    // Content made without cards starts with one empty card, hence one row to type into.
    ASSERT_EQ(view->rowCount(), 1);
    QTest::keyClicks(view->questionField(0), QStringLiteral("Q"));
    QTest::keyClicks(view->answerField(0), QStringLiteral("A"));
    EXPECT_EQ(cards->cards[0].answer, QStringLiteral("A"));

    // The click has to return while the dialog is still open, or the steps below could not fill it
    // in.
    view->linkButton()->click();
    LinkSetDialog* dialog = view->linkDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Link these cards to Tavora"));
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Flashcards"));
    EXPECT_EQ(dialog->folderBox()->itemText(0), QStringLiteral("No folder"));
    const int folderIndex = dialog->folderBox()->findData(folder->id);
    // Index 0 is "No folder" and findData() gives -1 for a missing entry, so a real folder must be
    // above 0.
    ASSERT_GT(folderIndex, 0);
    dialog->folderBox()->setCurrentIndex(folderIndex);
    dialog->nameField()->setText(QStringLiteral("Letters"));
    dialog->createButton()->click();

    auto set = linkedSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->name, QStringLiteral("Letters"));
    EXPECT_EQ(set->folderId, std::optional<QString>(folder->id));
    ASSERT_EQ(set->cards.size(), 1);
    EXPECT_EQ(set->cards[0].id, cards->cards[0].linkedId.value_or(QString()));
    EXPECT_TRUE(view->linkedChip()->isVisible());
    EXPECT_EQ(changes.last(), QStringLiteral("b1=Letters"));

    // Renaming the block renames the set with every keystroke.
    view->titleField()->setFocus();
    QTest::keyClicks(view->titleField(), QStringLiteral("!"));
    EXPECT_EQ(linkedSet()->name, QStringLiteral("Letters!"));
}

TEST_F(FlashcardViewTest, ADeletedSetUnlinksTheBlockAndSaysSo)
{
    auto set = repo().createSet(QStringLiteral("Doomed"));
    auto content = std::make_unique<FlashcardContent>(QStringLiteral("fc"));
    content->linkedSetId = set->id;
    showStored(std::move(content));
    // This waits for the deletion itself. The block reacts to it later, which is why the notice is
    // polled for next.
    test::await(repo().deleteSet(set->id));

    ASSERT_TRUE(QTest::qWaitFor([&] { return view->noticeLabel()->isVisible(); }, 60000));
    EXPECT_EQ(view->noticeLabel()->text(), linkedSetGoneNotice());
    EXPECT_FALSE(cards->linkedSetId);
    EXPECT_TRUE(view->linkButton()->isVisible());
    EXPECT_FALSE(changes.isEmpty()) << "the unlinking is saved";

    // Typing goes on in the note alone.
    QTest::keyClicks(view->questionField(0), QStringLiteral("Still here"));
    EXPECT_EQ(cards->cards[0].question, QStringLiteral("Still here"));
}

} // namespace
} // namespace tavora::notes::canvas
