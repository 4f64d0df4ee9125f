/*
 * Drives the composer page the way a user or a dialog would, through key and mouse events on its
 * tiles or by awaiting its public actions, and checks three outcomes: the drafts it holds, the
 * number of tiles it shows, and what it hands to its close callback. The fixture supplies a
 * repository, a fixed clock and a callback that records the result; tests needing another
 * callback, reader or parent window build their own page. Each test calls start() before it
 * touches the repository. A recurring rule is that once every draft is complete, a blank one
 * follows, so counts are often one above the cards entered.
 */
#include "card_composer_page.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "anki_package_reader.h"
#include "card_draft_tile.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/widgets/snack_bar.h"
#include "table_editor_page.h"

namespace tavora::cards {
namespace {

using test::await;

// Hands back what it was given for any package, or fails with its message.
class FakeAnkiReader : public AnkiPackageReader {
public:
    // Ignored while failure is set.
    QList<CardDraft> drafts;
    QString failure;
    // Every path asked for, failed reads included, so an empty list proves the page never reached
    // the reader.
    QStringList paths;

    QCoro::Task<QList<CardDraft>> readDrafts(QString path) override
    {
        // Recorded before the failure check, so a read that throws is counted too.
        paths.append(path);
        // The body is a coroutine, so the exception is kept in the task and reaches the page only
        // when it awaits the result.
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        // The const view rules out a move, so the member keeps its cards and another read would
        // return the same list.
        co_return std::as_const(drafts);
    }
};

// Holds what the close callback reported. The callback captures the fixture, so a page from open()
// must not outlive it; tests keep the page in a local, which goes first.
class ComposerPageTest : public test::FlashRepositoryTest {
protected:
    // Builds and shows a page with neither an AI service nor an Anki reader. Without cards it
    // composes new ones; with a card it edits that card, which turns off imports and the trailing
    // blank draft.
    std::unique_ptr<CardComposerPage> open(const QList<FlashCard>& cards = {})
    {
        CardComposerPage::Services services{.repository = repo(),
                                            .microsNow = [] { return qint64(1734400000000000); }};
        auto page =
            std::make_unique<CardComposerPage>(QStringLiteral("Words"), cards, std::move(services),
                                               [this](std::optional<CardComposerResult> result) {
                                                   closed = true;
                                                   this->result = std::move(result);
                                               });
        page->resize(900, 700);
        page->show();
        return page;
    }

    // Sends the text as single key events, so the draft changes through the field's own signals,
    // as with real typing. A missing field fails the test but returns only from this helper; the
    // caller runs on.
    static void type(QWidget* tile, const char* field, const QString& text)
    {
        auto* edit = tile->findChild<QPlainTextEdit*>(QString::fromLatin1(field));
        ASSERT_NE(edit, nullptr) << field;
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    // Needed beside result, which is empty both before closing and after a close without drafts.
    bool closed = false;
    std::optional<CardComposerResult> result;
};

TEST_F(ComposerPageTest, TypingACardAddsABlankOneAndSaveReturnsIt)
{
    start();
    auto page = open();
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // The save shortcut must do nothing while no draft is complete, just like the disabled button.
    QTest::keyClick(page.get(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(closed);

    type(page->tiles().first(), "questionField", QStringLiteral("Hund"));
    // A question alone leaves the card incomplete, so no second tile appears; the answer typed
    // next completes it and brings the blank one.
    EXPECT_EQ(page->tiles().size(), 1);
    type(page->tiles().first(), "answerField", QStringLiteral("dog"));
    EXPECT_EQ(page->tiles().size(), 2);
    EXPECT_TRUE(page->saveButton()->isEnabled());

    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(closed);
    ASSERT_TRUE(result.has_value());
    // Two tiles are open but one draft comes back: the trailing blank is left out of the result.
    ASSERT_EQ(result->drafts.size(), 1);
    EXPECT_EQ(result->drafts[0].question, QStringLiteral("Hund"));
    EXPECT_EQ(result->drafts[0].answer, QStringLiteral("dog"));
}

// The composer as its screen saves: into a public set, a card holding a blocked phrase is
// refused on the page, which keeps the drafts; a private set takes it.
TEST_F(ComposerPageTest, APublicSetRefusesABlockedCardAndThePageKeepsItsDrafts)
{
    start();
    for (const bool isPublic : {true, false}) {
        SCOPED_TRACE(isPublic ? "public" : "private");
        const auto set = repo().createSet(QStringLiteral("Words"));
        await(repo().publishSet(set->id, isPublic));
        int backs = 0;
        CardComposerPage::Services services{.repository = repo(),
                                            .microsNow = [] { return qint64(1734400000000000); }};
        // The saver needs a pointer to the page, so the page is built with an empty callback and
        // gets the real one right after, before anything can close it.
        auto page =
            std::make_unique<CardComposerPage>(QStringLiteral("Words"), QList<FlashCard>{},
                                               std::move(services), CardComposerPage::Close{});
        page->setOnClose(composerSaver(
            repo(), set->id, QString(), [&] { ++backs; }, page.get()));
        page->resize(900, 700);
        page->show();
        type(page->tiles().first(), "questionField", QStringLiteral("Hund"));
        type(page->tiles().first(), "answerField", QStringLiteral("buy followers"));
        // Taken just before the click, so an equal count afterwards shows the refusal came before
        // any save was requested.
        const quint64 saves = repo().saveRequests();
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        if (!isPublic) {
            EXPECT_EQ(backs, 1);
            // The set pointer from createSet is read again without a new lookup, so this also
            // relies on the repository updating that same object.
            ASSERT_EQ(set->cards.size(), 1);
            EXPECT_EQ(set->cards.first().answer, QStringLiteral("buy followers"));
            continue;
        }
        EXPECT_EQ(backs, 0);
        EXPECT_TRUE(set->cards.isEmpty());
        EXPECT_EQ(repo().saveRequests(), saves);
        EXPECT_TRUE(page->refusalLabel()->isVisible());
        EXPECT_EQ(page->refusalLabel()->text(), kSetCardsConflictMessage.toString());
        // The refused card and the blank draft added once it was complete.
        ASSERT_EQ(page->drafts().drafts().size(), 2);
        EXPECT_EQ(page->drafts().drafts().first()->answer, QStringLiteral("buy followers"));

        // Changed, the same page saves it and goes back.
        auto* answer = page->tiles().first()->findChild<QPlainTextEdit*>("answerField");
        ASSERT_TRUE(answer);
        // With everything selected, the first key replaces the blocked phrase instead of adding to
        // it.
        answer->selectAll();
        QTest::keyClicks(answer, QStringLiteral("dog"));
        // Editing a draft takes the old refusal away, before any new attempt to save.
        EXPECT_FALSE(page->refusalLabel()->isVisible());
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        EXPECT_EQ(backs, 1);
        ASSERT_EQ(set->cards.size(), 1);
        EXPECT_EQ(set->cards.first().answer, QStringLiteral("dog"));
    }
}

TEST_F(ComposerPageTest, MultipleChoiceThroughTheSegments)
{
    start();
    auto page = open();
    CardDraftTile* tile = page->tiles().first();
    type(tile, "questionField", QStringLiteral("Capital of France?"));
    // The tile pointer fetched earlier is used again below, so switching the mode has to change
    // the tile in place, not replace it.
    QTest::mouseClick(tile->findChild<QPushButton*>(QStringLiteral("modeMCQ")), Qt::LeftButton);
    auto* correct = tile->findChild<QLineEdit*>(QStringLiteral("option0"));
    ASSERT_NE(correct, nullptr);
    QTest::keyClicks(correct, QStringLiteral("Paris"));
    // One filled option is enough to complete the card, so the blank tile follows already.
    EXPECT_EQ(page->tiles().size(), 2);
    page->save();
    ASSERT_TRUE(result.has_value());
    // The text of option 0 is also stored as the card's answer.
    EXPECT_EQ(result->drafts[0].answer, QStringLiteral("Paris"));
    EXPECT_EQ(result->drafts[0].options, QStringList{QStringLiteral("Paris")});
}

TEST_F(ComposerPageTest, EscapeClosesWithoutResultAndEditingAddsNoDraft)
{
    start();
    FlashCard card;
    card.question = QStringLiteral("Q");
    card.answer = QStringLiteral("A");
    auto page = open({card});
    type(page->tiles().first(), "answerField", QStringLiteral("!"));
    // The edited card is complete, yet no blank draft follows, because this page edits one
    // existing card.
    EXPECT_EQ(page->tiles().size(), 1);
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result.has_value());
}

TEST_F(ComposerPageTest, AiHelpWithoutAnAnswerLeavesTheDraftAlone)
{
    start();
    auto page = open();
    // A shared pointer to the page's own draft, so the writes below change what the page holds,
    // without passing through a tile.
    const auto draft = page->drafts().drafts().first();
    draft->question = QStringLiteral("Capital?");
    draft->setMode(AnswerMode::mcq);
    // Indexing needs an entry to exist, so the mode is set to multiple choice first.
    draft->options[0] = QStringLiteral("Paris");
    await(page->fillMcqWithAi(draft));
    EXPECT_EQ(draft->options, QStringList{QStringLiteral("Paris")});
    await(page->generateImage(draft, AttachmentSide::question, QStringLiteral("Paris")));
    EXPECT_TRUE(draft->attachments.isEmpty());
    // The side must not stay marked as generating once the task has ended without an image.
    EXPECT_TRUE(draft->generatingImageSides.empty());
}

TEST_F(ComposerPageTest, DiagramAndStoredFilesBecomeAttachments)
{
    start();
    auto page = open();
    const auto draft = page->drafts().drafts().first();
    draft->question = QStringLiteral("Plan");
    page->attachDiagram(draft, AttachmentSide::answer,
                        QStringLiteral("{\"type\":\"steps\",\"nodes\":[]}"));
    ASSERT_EQ(draft->attachments.size(), 1);
    EXPECT_EQ(draft->attachments[0].label, QStringLiteral("user-diagram"));
    EXPECT_TRUE(draft->attachments[0].isUploaded);
    // The question was set directly on the draft; the diagram on the answer side completes the
    // card, so attaching it adds the blank tile.
    EXPECT_EQ(page->tiles().size(), 2);

    const QString source = dir.path() + QStringLiteral("/clip.wav");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF....WAVE");
    file.close();
    await(page->attachFile(draft, AttachmentType::audio, AttachmentSide::question, source));
    ASSERT_EQ(draft->attachments.size(), 2);
    EXPECT_EQ(draft->attachments[1].side, AttachmentSide::question);
    // The draft points at a file under the app's own attachments folder, not at the source the
    // user picked.
    EXPECT_TRUE(
        draft->attachments[1].path.startsWith(paths.appSupport + QStringLiteral("/attachments/")));

    // A file that cannot be read changes nothing.
    await(page->attachFile(draft, AttachmentType::image, AttachmentSide::question,
                           dir.path() + QStringLiteral("/missing.png")));
    EXPECT_EQ(draft->attachments.size(), 2);
}

TEST_F(ComposerPageTest, CsvImportReplacesTheDrafts)
{
    start();
    auto page = open();
    ASSERT_NE(page->tiles().first()->findChild<QPushButton*>(QStringLiteral("importCsv")), nullptr);
    type(page->tiles().first(), "questionField", QStringLiteral("typed"));
    // Two columns give a plain card, four a multiple-choice one. With the blank draft that makes 2
    // + 1 = 3, and the typed draft is gone.
    page->importPlainCsv(QStringLiteral("Hund,dog\nQ,A,B,A\n"));
    ASSERT_EQ(page->drafts().drafts().size(), 3);
    EXPECT_EQ(page->drafts().drafts()[0]->question, QStringLiteral("Hund"));
    EXPECT_EQ(page->drafts().drafts()[1]->mode, AnswerMode::mcq);
    EXPECT_FALSE(page->drafts().drafts()[2]->isTouched());
    EXPECT_EQ(page->tiles().size(), 3);
    // A row of empty cells yields no card, and an import without cards leaves the earlier three
    // drafts as they were.
    page->importPlainCsv(QStringLiteral(",,\n"));
    EXPECT_EQ(page->drafts().drafts().size(), 3);
}

TEST_F(ComposerPageTest, MediaCsvStoresFilesFromTheFolderOnly)
{
    start();
    auto page = open();
    const QString folder = dir.path() + QStringLiteral("/media");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path :
         {folder + QStringLiteral("/heart.png"), dir.path() + QStringLiteral("/outside.png")}) {
        // Both files really exist, so the outside one is turned down for where it lies, not
        // because it is missing.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\x89PNG");
    }
    // Four rows plus the blank draft give five. A first cell that names a file in the folder
    // becomes an attachment and leaves the question empty; otherwise the cell stays as question
    // text. The quotes keep the comma inside one answer.
    await(page->importMediaCsv(QStringLiteral("heart.png,\"The heart, a pump\"\n"
                                              "../outside.png,Escapes\n"
                                              "missing.mp3,Gone\n"
                                              "Hund,dog\n"),
                               folder));
    const auto& drafts = page->drafts().drafts();
    ASSERT_EQ(drafts.size(), 5);
    EXPECT_EQ(drafts[0]->question, QString());
    EXPECT_EQ(drafts[0]->answer, QStringLiteral("The heart, a pump"));
    ASSERT_EQ(drafts[0]->attachments.size(), 1);
    EXPECT_EQ(drafts[0]->attachments[0].side, AttachmentSide::question);
    EXPECT_TRUE(drafts[0]->attachments[0].path.startsWith(paths.appSupport));
    EXPECT_EQ(drafts[1]->question, QStringLiteral("../outside.png"));
    EXPECT_TRUE(drafts[1]->attachments.isEmpty());
    EXPECT_EQ(drafts[2]->question, QStringLiteral("missing.mp3"));
    EXPECT_TRUE(drafts[2]->attachments.isEmpty());
    EXPECT_EQ(drafts[3]->question, QStringLiteral("Hund"));
    // The busy count is back at zero even though two of the named files were not taken.
    EXPECT_FALSE(page->isBusy());
}

TEST_F(ComposerPageTest, EditingACardOffersNoImportAndRefusesOne)
{
    start();
    FlashCard card;
    card.question = QStringLiteral("Q");
    card.answer = QStringLiteral("A");
    auto page = open({card});
    EXPECT_EQ(page->tiles().first()->findChild<QPushButton*>(QStringLiteral("importCsv")), nullptr);
    page->importPlainCsv(QStringLiteral("Hund,dog\nKatze,cat"));
    // The text holds two valid rows, so a count of one shows that neither replaced nor joined the
    // edited card.
    ASSERT_EQ(page->drafts().drafts().size(), 1);
    EXPECT_EQ(page->drafts().drafts()[0]->question, QStringLiteral("Q"));
}

TEST_F(ComposerPageTest, AnkiImportReplacesTheDraftsWithThePackagesCards)
{
    start();
    FakeAnkiReader reader;
    // Declared after the reader, so it is destroyed first and takes its child pages along while
    // the reader they point to still exists.
    QWidget window;
    auto* snacks = new SnackBarHost(&window, clock());
    const auto open = [&](const QList<FlashCard>& cards) {
        CardComposerPage::Services services{.repository = repo(), .anki = &reader};
        auto* page =
            new CardComposerPage(QStringLiteral("Words"), cards, std::move(services), {}, &window);
        page->resize(900, 700);
        return page;
    };
    // Returns the message on show and dismisses it, so the next case reads its own message. The
    // text is copied before the dismissal, after which the entry may be gone.
    const auto snackText = [snacks] {
        const auto* current = snacks->queue().current();
        const QString text = current ? current->message.text : QString();
        snacks->dismissCurrent();
        return text;
    };
    window.resize(900, 700);
    window.show();
    auto* page = open({});
    ASSERT_NE(page->tiles().first()->findChild<QPushButton*>(QStringLiteral("importAnki")),
              nullptr);
    // Only a tile of 600 or more offers the Anki import; the spreadsheet one stays.
    page->show();
    page->resize(CardDraftTile::kAnkiImportRow - 40, 700);
    // Lets the pending resize work finish before the tile is searched for its buttons.
    tavora::test::drainEvents();
    EXPECT_EQ(page->tiles().first()->findChild<QPushButton*>(QStringLiteral("importAnki")),
              nullptr);
    EXPECT_NE(page->tiles().first()->findChild<QPushButton*>(QStringLiteral("importCsv")), nullptr);
    page->resize(900, 700);
    tavora::test::drainEvents();
    ASSERT_NE(page->tiles().first()->findChild<QPushButton*>(QStringLiteral("importAnki")),
              nullptr);
    type(page->tiles().first(), "questionField", QStringLiteral("typed"));

    CardDraft heart;
    heart.question = QStringLiteral("Heart");
    heart.answer = QStringLiteral("Pumps blood");
    CardAttachment picture;
    picture.path = QStringLiteral("/data/heart.png");
    picture.side = AttachmentSide::question;
    heart.attachments = {picture};
    CardDraft lung;
    lung.question = QStringLiteral("Lung");
    lung.answer = QStringLiteral("Breathes");

    // Failures and empty packages leave the typed draft in place.
    const struct {
        const char* name;
        QList<CardDraft> drafts;
        QString failure;
        QString message;
        QStringList questions;
    } cases[] = {
        {"unreadable",
         {},
         QStringLiteral("No Anki database found inside the .apkg file."),
         QStringLiteral("Import failed: No Anki database found inside the .apkg file."),
         {QStringLiteral("typed")}},
        {"empty",
         {},
         {},
         QStringLiteral("No cards found in Anki file."),
         {QStringLiteral("typed")}},
        {"two cards",
         {heart, lung},
         {},
         QStringLiteral("2 cards imported from Anki"),
         {QStringLiteral("Heart"), QStringLiteral("Lung"), QString()}},
    };
    // The cases share one page and their order matters: the first two expect the typed draft to
    // survive, and the last replaces it. Its third, empty question is the blank draft after the
    // two cards.
    for (const auto& c : cases) {
        reader.drafts = c.drafts;
        reader.failure = c.failure;
        await(page->importAnkiFile(QStringLiteral("/decks/body.apkg")));
        EXPECT_FALSE(page->isBusy()) << c.name;
        EXPECT_EQ(snackText(), c.message) << c.name;
        QStringList questions;
        for (const auto& draft : page->drafts().drafts())
            questions << draft->question;
        EXPECT_EQ(questions, c.questions) << c.name;
        EXPECT_EQ(page->tiles().size(), c.questions.size()) << c.name;
    }
    EXPECT_EQ(page->drafts().drafts()[0]->attachments.size(), 1);
    EXPECT_EQ(page->drafts().drafts()[0]->mode, AnswerMode::text);

    // A page editing one card offers no import and refuses one.
    reader.paths.clear();
    FlashCard card;
    card.question = QStringLiteral("Q");
    card.answer = QStringLiteral("A");
    auto* editing = open({card});
    EXPECT_EQ(editing->tiles().first()->findChild<QPushButton*>(QStringLiteral("importAnki")),
              nullptr);
    await(editing->importAnkiFile(QStringLiteral("/decks/body.apkg")));
    EXPECT_TRUE(reader.paths.isEmpty());
    EXPECT_EQ(editing->drafts().drafts()[0]->question, QStringLiteral("Q"));
}

TEST_F(ComposerPageTest, TableEditorSavesIntoTheDraft)
{
    start();
    auto page = open();
    const auto draft = page->drafts().drafts().first();
    draft->question = QStringLiteral("Capitals");
    page->editTable(*draft);
    auto* editor = page->findChild<TableEditorPage*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->model().rows(), 3);
    editor->model().setCellValue(0, 0, QStringLiteral("France"));
    editor->model().toggleRowPermanentVisibility(0);
    editor->close(); // back: nothing stored
    EXPECT_FALSE(draft->table);
    page->editTable(*draft);
    // The editor closed above may still be a child of the page. It holds "France" in its first
    // cell, so the editor with that cell empty is the new one; this also shows the discarded text
    // did not carry over.
    editor = nullptr;
    for (auto* candidate : page->findChildren<TableEditorPage*>())
        if (candidate->model().cellValue(0, 0).isEmpty())
            editor = candidate;
    ASSERT_NE(editor, nullptr);
    editor->model().setCellValue(1, 0, QStringLiteral("Paris"));
    editor->save();
    ASSERT_TRUE(draft->table);
    EXPECT_EQ(draft->table->getCellValue(1, 0), QStringLiteral("Paris"));
    // Saving the table also switches the draft's answer mode, and with the question set the card
    // is complete enough to be returned.
    EXPECT_EQ(draft->mode, AnswerMode::table);
    page->save();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->drafts.size(), 1);
    ASSERT_TRUE(result->drafts[0].table);
    EXPECT_EQ(result->drafts[0].table->rows, 3);
}

} // namespace
} // namespace tavora::cards
