/*
 * Drives the import page through its own buttons and fields, with a fake file picker, a fake
 * uploader and canned service replies. The fixture shows a real window, because visibility checks
 * and mouse clicks need one, and builds a page inside it on request. Where a step waits for the
 * user or the service, the test starts it, acts, and then awaits the task or runs the event loop
 * until a condition holds. Results are read from the widgets, the recorded close calls, the snack
 * bar queue and the repository.
 */
#include "document_import_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "card_preview_tile.h"
#include "document_import_fixture.h"
#include "fake_file_chooser.h"
#include "import_options_view.h"
#include "paste_notes_dialog.h"
#include "src/shared/widgets/cross_fade.h"
#include "src/shared/widgets/snack_bar.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using import::DocumentImportPage;
using import::ImportStep;

class DocumentImportPageTest : public DocumentImportTest {
protected:
    void SetUp() override
    {
        DocumentImportTest::SetUp();
        window.resize(900, 700);
        window.show();
        snacks = new SnackBarHost(&window, clock());
    }

    // Leaves `images` and `texts` at their defaults, so the page runs with a null image loader.
    // The window owns the page as its parent.
    DocumentImportPage* makePage(import::ImportMode mode = import::ImportMode::documents)
    {
        import::DocumentImportServices services{
            .ai = *ai,
            .repository = repo(),
            .chooser = chooser,
            .uploader = std::make_unique<FakeLectureUploader>(),
        };
        auto* page = new DocumentImportPage(
            std::move(services), set->id, set->name, std::nullopt, mode,
            [this](bool added) { closes.append(added); }, &window);
        // No layout places the page in the window, so it is sized by hand. It also needs its own
        // show(), since a child added to a window that is already visible stays hidden.
        page->resize(window.size());
        page->show();
        return page;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        // The QFile closes when it goes out of scope, so the bytes are on disk by the time the
        // caller gets the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    import::PasteNotesDialog* openDialog() {
        // A finished dialog can still be among the window's children, so those are skipped;
        // otherwise a test that opens a second dialog could get the first one back.
        for (auto* dialog:window.findChildren<import::PasteNotesDialog*>()) if (
            !dialog->isDone()) return dialog;
    return nullptr;
}

QString
snackText() const
{
    // Without a current snack bar the text is empty, so a comparison fails instead of
    // dereferencing null.
    const auto* current = snacks->queue().current();
    return current ? current->message.text : QString();
}

QWidget window;
SnackBarHost* snacks = nullptr;
FakeFileChooser chooser;
QTemporaryDir files;
// One entry for every onClose call, so comparing the whole list checks the number of calls as well
// as the value.
QList<bool> closes;
}; // namespace

TEST_F(DocumentImportPageTest, CancellingThePickerOrThePasteDialogLeavesThePickStep)
{
    DocumentImportPage* page = makePage();
    // chooser.file is not set in this test, which stands for a cancelled picker.
    await(page->pickFile());
    EXPECT_EQ(chooser.filters,
              QStringList{QString::fromLatin1(DocumentImportPage::kDocumentFilter)});
    EXPECT_EQ(page->state().step(), ImportStep::pick);
    EXPECT_FALSE(page->actionButton()->isVisible());

    // The task is kept, not awaited yet: the coroutine runs up to the open dialog and suspends
    // there. Awaiting it here would wait for an answer that the lines below have yet to give.
    auto pasting = page->pasteText();
    import::PasteNotesDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Text of nothing but spaces counts as no text, so even Continue leaves the pick step.
    dialog->field()->setPlainText(u"   "_s);
    dialog->findChild<QPushButton*>(u"pasteNotesContinue"_s)->click();
    await(std::move(pasting));
    EXPECT_EQ(page->state().step(), ImportStep::pick);

    pasting = page->pasteText();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->dismiss();
    await(std::move(pasting));
    EXPECT_EQ(page->state().step(), ImportStep::pick);
    EXPECT_EQ(page->titleLabel()->text(), u"Import"_s);
}

TEST_F(DocumentImportPageTest, APickedFileGoesFromOptionsToPreviewAndIntoTheSet)
{
    // The first card has no type and the second is multiple choice, so both kinds pass through the
    // preview.
    function.replyJson(Json::parse(R"({"cards": [
        {"prompt": "Q1", "answer": "A1"},
        {"type": "mcq", "prompt": "Q2", "answer": "B", "options": ["B", "C", "D"]}]})"));
    DocumentImportPage* page = makePage();
    chooser.file = writeFile(u"notes.md"_s, "# Cells");
    await(page->pickFile());
    EXPECT_EQ(page->titleLabel()->text(), u"notes.md"_s);
    EXPECT_EQ(page->actionButton()->text(), u"Generate"_s);
    import::ImportOptionsView* options = page->optionsView();
    // isVisibleTo ignores whether the page itself is on screen and tells whether the section is
    // hidden within it.
    EXPECT_FALSE(options->preferencesSection()->isVisibleTo(page));
    EXPECT_EQ(options->countSlider()->value(), 25);
    options->subjectField()->setPlainText(u"Cell biology"_s);

    page->actionButton()->click();
    ASSERT_TRUE(runUntil([&] { return page->state().step() == ImportStep::preview; }));
    EXPECT_TRUE(function.lastBody().contains("\"subject_context\":\"Cell biology\""));
    EXPECT_EQ(page->titleLabel()->text(), u"2 cards generated"_s);
    EXPECT_EQ(page->actionButton()->text(), u"Add 2"_s);
    ASSERT_EQ(page->tiles().size(), 2);
    // For looking at the preview: TAVORA_IMPORT_PREVIEW_PNG names the picture's file.
    if (const QString path = qEnvironmentVariable("TAVORA_IMPORT_PREVIEW_PNG"); !path.isEmpty()) {
        // The cross fade would otherwise be caught halfway in the picture.
        page->findChild<CrossFade*>()->skipAnimation();
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->grab().save(path));
    }
    auto* toggle = page->findChild<QPushButton*>(u"documentImportSelectToggle"_s);
    EXPECT_EQ(toggle->text(), u"Deselect all"_s);

    toggle->click();
    EXPECT_FALSE(page->actionButton()->isEnabled());
    EXPECT_EQ(toggle->text(), u"Select all"_s);
    EXPECT_FALSE(page->tiles()[1]->isSelected());
    // A tap anywhere on the tile toggles it.
    QCoreApplication::processEvents();
    // The point is in the tile's own coordinates, so the events processed above let pending layout
    // work run before the click.
    QTest::mouseClick(page->tiles()[1], Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_TRUE(page->tiles()[1]->isSelected());
    EXPECT_EQ(page->findChild<QLabel*>(u"documentImportSelectedCount"_s)->text(),
              u"1 of 2 selected"_s);
    EXPECT_EQ(page->actionButton()->text(), u"Add 1"_s);

    page->actionButton()->click();
    EXPECT_EQ(closes, QList<bool>{true});
    EXPECT_EQ(snackText(), u"1 cards added to Biology"_s);
    const auto stored = repo().getSetById(set->id);
    // Of the two generated cards just the reselected one is stored, which shows that the selection
    // decides what is added.
    ASSERT_EQ(stored->cards.size(), 1);
    EXPECT_EQ(stored->cards[0].question, u"Q2"_s);
    EXPECT_EQ(stored->cards[0].answer, u"B"_s);
    EXPECT_EQ(stored->cards[0].options, (QStringList{u"B"_s, u"C"_s, u"D"_s}));
}

TEST_F(DocumentImportPageTest, AFailureShowsOnTheOptionsStepAndTheCloseButtonSaysSo)
{
    function.replyJson(Json{{"error", "AI is not configured on this server"}});
    DocumentImportPage* page = makePage();
    // Hands the text straight to the state, so this test needs no paste dialog.
    ASSERT_TRUE(page->state().takePastedText(u"Cells"_s));
    page->optionsView()->generateButton()->click();
    // Relies on the click having started the run already; if it had not, the condition would hold
    // at once and the checks below would see no failure.
    ASSERT_TRUE(runUntil([&] { return !page->state().isRunning(); }));
    EXPECT_EQ(page->state().step(), ImportStep::options);
    EXPECT_TRUE(page->optionsView()->errorLabel()->isVisibleTo(page));
    EXPECT_EQ(page->optionsView()->errorLabel()->text(), u"AI isn't set up on this server yet."_s);
    auto* close = page->findChild<QAbstractButton*>(u"documentImportClose"_s);
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(closes, QList<bool>{false});
}

TEST_F(DocumentImportPageTest, TheScanEntryAsksForImagesAndPdfs)
{
    DocumentImportPage* page = makePage(import::ImportMode::images);
    await(page->pickFile());
    EXPECT_EQ(chooser.filters, QStringList{QString::fromLatin1(DocumentImportPage::kScanFilter)});
    // In image mode the paste button must be absent, not merely hidden: findChild would still
    // return a hidden one.
    EXPECT_EQ(page->findChild<QPushButton*>(u"documentImportPaste"_s), nullptr);
}

} // namespace tavora::test
} // namespace tavora::test
