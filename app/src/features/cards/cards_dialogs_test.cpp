/*
 * Answers the dialogs of the table editor, drawing page, attachment chip and composer with real
 * widgets in a shown window. A page method returns a task that stays pending while its dialog is
 * open; openDialog turns the event loop until the dialog is visible, the test answers it, awaits
 * the task and checks the page's state. The page tests also delete the page under an open dialog.
 * Dialogs belong to the window and not to the page, so they can still be answered, and the task
 * must finish without its page.
 */
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "anki_package_reader.h"
#include "attachment_chip.h"
#include "card_composer_page.h"
#include "cards_look.h"
#include "drawing_canvas_page.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "table_editor_page.h"
#include "tests/support/test_support.h"
#include "tests/support/file_dialogs.h"

namespace tavora::cards {
namespace {

using test::await;

// The dialog of type D that is open over `window` now, after it checked it is window-modal
// and owned by that window.
template <class D>
D* openDialog(QWidget& window)
{
    D* open = nullptr;
    const bool shown = test::runUntil([&] {
        // Closed dialogs may stay children of the window for a while, so only a visible one
        // counts.
        for (D* dialog : window.findChildren<D*>())
            if (dialog->isVisible())
                open = dialog;
        return open != nullptr;
    });
    EXPECT_TRUE(shown);
    if (open) {
        // EXPECT and not ASSERT, since a fatal assertion returns no value and does not compile in
        // a function that returns a pointer.
        EXPECT_EQ(open->windowModality(), Qt::WindowModal);
        EXPECT_EQ(open->parentWidget(), &window);
    }
    return open;
}

// The folder dialog open over `window` now, beside the file chooser that led to it.
QFileDialog* folderDialog(QWidget& window)
{
    // The CSV chooser is a QFileDialog too, so openDialog could return it; the Directory mode
    // tells the two apart. Neither modality nor parent is checked here.
    QFileDialog* open = nullptr;
    EXPECT_TRUE(test::runUntil([&] {
        for (auto* dialog : window.findChildren<QFileDialog*>())
            if (dialog->isVisible() && dialog->fileMode() == QFileDialog::Directory)
                open = dialog;
        return open != nullptr;
    }));
    return open;
}

void choose(QFileDialog* dialog, const QString& path)
{
    tavora::test::acceptFileDialog(dialog, path);
}

// Compares the whole text, a mnemonic ampersand included, so a renamed label fails here with the
// text looked for.
QPushButton* buttonTexted(QWidget* dialog, const QString& text)
{
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// The window owns the page as its child, while the QPointer only watches it and turns null when a
// test deletes it. Otherwise the window's destructor deletes the page.
class TableDialogsTest : public ::testing::Test {
protected:
    TableDialogsTest()
    {
        page = new TableEditorPage(std::nullopt, {}, &window);
        window.resize(900, 600);
        // The window has no layout to size the page, so that is done by hand.
        page->resize(900, 600);
        window.show();
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        // Leaving the function destroys `out`, which closes the file, so the bytes are written
        // before a page opens the path.
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    QWidget window;
    QPointer<TableEditorPage> page;
};

TEST_F(TableDialogsTest, TextColourIsAskedWhileThePageGoesOn)
{
    page->model().selectCell(0, 0);
    auto picking = page->pickTextColor();
    auto* dialog = openDialog<QDialog>(window);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(picking.isReady());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select Text Color"));
    // A click on a swatch only marks it as pending: the cell has no colour until Apply.
    dialog->findChild<QPushButton*>(QStringLiteral("swatch3"))->click();
    EXPECT_FALSE(page->model().cellStyle(0, 0).textColor.has_value());
    buttonTexted(dialog, QStringLiteral("Apply"))->click();
    await(std::move(picking));
    // Index 3 is 0xFF4CAF50. An empty optional equals no colour, so this also proves that one was
    // stored.
    EXPECT_EQ(page->model().cellStyle(0, 0).textColor, kTextSwatches[3]);

    // Cancelling keeps the colour; so does a page gone before the answer.
    auto cancelled = page->pickTextColor();
    dialog = openDialog<QDialog>(window);
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton*>(QStringLiteral("swatch5"))->click();
    dialog->reject();
    await(std::move(cancelled));
    EXPECT_EQ(page->model().cellStyle(0, 0).textColor, kTextSwatches[3]);

    auto late = page->pickTextColor();
    dialog = openDialog<QDialog>(window);
    ASSERT_TRUE(dialog);
    // The task is suspended and its page is gone from here on. Answering the dialog must let the
    // task end without reaching for the page.
    delete page;
    dialog->findChild<QPushButton*>(QStringLiteral("swatch5"))->click();
    buttonTexted(dialog, QStringLiteral("Apply"))->click();
    await(std::move(late));
}

TEST_F(TableDialogsTest, CsvComesFromTheChosenFileOrElsePastedText)
{
    // Rows and columns count from 0, so `d` lands at (1, 1).
    const QString csv = file(QStringLiteral("t.csv"), "a,b\nc,d\n");
    auto importing = page->importCsv();
    auto* chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(importing.isReady());
    EXPECT_EQ(chooser->nameFilters(), QStringList{QStringLiteral("CSV files (*.csv)")});
    choose(chooser, csv);
    await(std::move(importing));
    EXPECT_EQ(page->model().cellValue(1, 1), QStringLiteral("d"));

    // No file chosen: the text asked for instead.
    auto pasting = page->importCsv();
    chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    // Rejecting the chooser does not end the import: the same task goes on to the paste dialog.
    chooser->reject();
    auto* paste = openDialog<QInputDialog>(window);
    ASSERT_TRUE(paste);
    EXPECT_EQ(paste->windowTitle(), QStringLiteral("Paste CSV contents"));
    EXPECT_EQ(paste->labelText(), QStringLiteral("Paste CSV text here"));
    // A plain text edit keeps the line breaks that separate CSV rows; a single-line field could
    // not hold them.
    EXPECT_TRUE(paste->options().testFlag(QInputDialog::UsePlainTextEditForTextInput));
    paste->setTextValue(QStringLiteral("x,y\n"));
    paste->accept();
    await(std::move(pasting));
    EXPECT_EQ(page->model().cellValue(0, 1), QStringLiteral("y"));

    // Cancelling the text too, or pasting blanks, keeps the table.
    for (const bool accept : {false, true}) {
        auto nothing = page->importCsv();
        chooser = openDialog<QFileDialog>(window);
        ASSERT_TRUE(chooser);
        chooser->reject();
        paste = openDialog<QInputDialog>(window);
        ASSERT_TRUE(paste);
        paste->setTextValue(QStringLiteral("  \n"));
        // The first pass rejects the blank text, the second accepts it; either way `y` from the
        // paste before stays.
        paste->done(accept ? QDialog::Accepted : QDialog::Rejected);
        await(std::move(nothing));
        EXPECT_EQ(page->model().cellValue(0, 1), QStringLiteral("y"));
    }

    // A page gone while either dialog is open.
    auto lateFile = page->importCsv();
    chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    delete page;
    choose(chooser, csv);
    await(std::move(lateFile));
    EXPECT_TRUE(window.findChildren<TableEditorPage*>().isEmpty());
}

TEST_F(TableDialogsTest, APageGoneWhileTextIsAskedChangesNothing)
{
    auto late = page->importCsv();
    auto* chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    // Gets the task past its first wait with the page still alive, so the deletion below hits the
    // second wait, for the pasted text.
    chooser->reject();
    auto* paste = openDialog<QInputDialog>(window);
    ASSERT_TRUE(paste);
    delete page;
    paste->setTextValue(QStringLiteral("x,y\n"));
    paste->accept();
    await(std::move(late));
    EXPECT_TRUE(window.findChildren<TableEditorPage*>().isEmpty());
}

TEST(DrawingDialogs, PenColourIsAskedWhileThePageGoesOn)
{
    QWidget window;
    QPointer<DrawingCanvasPage> page = new DrawingCanvasPage([] { return qint64(1); }, {}, &window);
    window.resize(800, 600);
    window.show();
    // Swatches are told from the dialog's other buttons by being checkable. The size check below
    // makes sure that no further checkable button shifts the indices.
    const auto swatches = [](QDialog* dialog) {
        QList<QAbstractButton*> out;
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            if (button->isCheckable())
                out.append(button);
        return out;
    };
    const QColor red = penSwatches()[2];

    auto picking = page->pickColor();
    auto* dialog = openDialog<QDialog>(window);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(picking.isReady());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pick color"));
    ASSERT_EQ(swatches(dialog).size(), penSwatches().size());
    swatches(dialog)[2]->click();
    // The click alone leaves the pen as it was; the colour arrives with Select.
    EXPECT_NE(page->area()->penColor(), red);
    buttonTexted(dialog, QStringLiteral("Select"))->click();
    await(std::move(picking));
    EXPECT_EQ(page->area()->penColor(), red);

    auto cancelled = page->pickColor();
    dialog = openDialog<QDialog>(window);
    ASSERT_TRUE(dialog);
    // A reopened dialog starts from the pen's current colour.
    EXPECT_TRUE(swatches(dialog)[2]->isChecked());
    swatches(dialog)[4]->click();
    dialog->reject();
    await(std::move(cancelled));
    EXPECT_EQ(page->area()->penColor(), red);

    auto late = page->pickColor();
    dialog = openDialog<QDialog>(window);
    ASSERT_TRUE(dialog);
    delete page;
    swatches(dialog)[4]->click();
    buttonTexted(dialog, QStringLiteral("Select"))->click();
    await(std::move(late));
}

TEST(ChipDialogs, ImagePreviewOutlivesItsChip)
{
    QWidget window;
    window.resize(1000, 800);
    CardAttachment picture;
    picture.path = QStringLiteral("/nowhere/heart.png");
    QPointer<AttachmentChip> chip = new AttachmentChip(picture, CardMedia{}, {}, &window);
    window.show();
    chip->activate();
    auto* preview = openDialog<QDialog>(window);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("heart.png"));
    EXPECT_EQ(preview->size(), QSize(800, 600));
    // If the preview were the chip's child, the calls below would use a deleted dialog.
    delete chip;
    // Watches for the dialog's deletion and not just its hiding. That may take further turns of
    // the event loop, hence the runUntil below.
    QPointer<QDialog> gone(preview);
    QAbstractButton* close = nullptr;
    for (auto* button : preview->findChildren<QAbstractButton*>())
        if (button->toolTip() == QStringLiteral("Close preview"))
            close = button;
    ASSERT_TRUE(close);
    close->click();
    EXPECT_TRUE(test::runUntil([&] { return gone.isNull(); }));
}

// Hands back one draft for any package and records the paths it read.
class OneDraftAnkiReader : public AnkiPackageReader {
public:
    QStringList paths;

    // The path is taken by value, so the coroutine keeps its own copy. There is no co_await, so a
    // started read runs to its result without a pause.
    QCoro::Task<QList<CardDraft>> readDrafts(QString path) override
    {
        paths.append(path);
        CardDraft draft;
        draft.question = QStringLiteral("Haus");
        draft.answer = QStringLiteral("house");
        co_return QList<CardDraft>{draft};
    }
};

class ComposerDialogsTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        // The base SetUp and start() come before repo(), whose repository the page needs; a
        // constructor would run before both.
        test::FlashRepositoryTest::SetUp();
        start();
        CardComposerPage::Services services{.repository = repo(), .anki = &reader};
        page = new CardComposerPage(QStringLiteral("Words"), {}, std::move(services), {}, &window);
        window.resize(900, 700);
        page->resize(900, 700);
        window.show();
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        // QFile creates no folders, so a name such as `media/heart.png` needs this.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Declared before the window and thus destroyed after it. The page is given a pointer to the
    // reader and dies with the window at the latest, so this order must stay.
    OneDraftAnkiReader reader;
    QWidget window;
    QPointer<CardComposerPage> page;
};

TEST_F(ComposerDialogsTest, ChosenPictureBecomesAnAttachment)
{
    const QString heart = file(QStringLiteral("heart.png"), "\x89PNG");
    // Shares ownership of the draft, so it can still be examined after the page is deleted.
    const std::shared_ptr<CardDraft> draft = page->drafts().drafts().first();
    auto picking = page->pickFile(draft, AttachmentType::image, AttachmentSide::question);
    auto* chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(picking.isReady());
    EXPECT_EQ(chooser->nameFilters(),
              QStringList{QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.heic)")});
    EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
    choose(chooser, heart);
    await(std::move(picking));
    ASSERT_EQ(draft->attachments.size(), 1);
    EXPECT_EQ(draft->attachments[0].side, AttachmentSide::question);

    auto cancelled = page->pickFile(draft, AttachmentType::audio, AttachmentSide::answer);
    chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->nameFilters(),
              QStringList{QStringLiteral("Audio (*.m4a *.aac *.mp3 *.wav)")});
    chooser->reject();
    await(std::move(cancelled));

    auto late = page->pickFile(draft, AttachmentType::image, AttachmentSide::answer);
    chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    delete page;
    choose(chooser, heart);
    await(std::move(late));
    // Still one: neither the cancelled audio nor the picture chosen after the page's deletion was
    // added.
    EXPECT_EQ(draft->attachments.size(), 1);
}

TEST_F(ComposerDialogsTest, ChosenCsvReplacesTheDraftsAndAMediaOneAsksForItsFolder)
{
    const QString plain = file(QStringLiteral("plain.csv"), "Hund,dog\nKatze,cat\n");
    auto importing = page->chooseCsv();
    auto* chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(importing.isReady());
    EXPECT_EQ(chooser->nameFilters(), QStringList{QStringLiteral("CSV files (*.csv)")});
    choose(chooser, plain);
    await(std::move(importing));
    // At least two, so a further draft after the rows does no harm; `Katze,cat`, the second row,
    // is at index 1.
    ASSERT_GE(page->drafts().drafts().size(), 2);
    EXPECT_EQ(page->drafts().drafts()[1]->question, QStringLiteral("Katze"));

    const QString folder = QFileInfo(file(QStringLiteral("media/heart.png"), "\x89PNG")).path();
    // The first column names a media file, which makes the import ask for the folder that holds
    // it.
    const QString media = file(QStringLiteral("media.csv"), "heart.png,The heart\n");
    auto withMedia = page->chooseCsv();
    chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    choose(chooser, media);
    QFileDialog* folders = folderDialog(window);
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->windowModality(), Qt::WindowModal);
    EXPECT_EQ(folders->labelText(QFileDialog::Accept),
              QStringLiteral("Select folder containing audio/images"));
    // The old drafts stay until the folder is known, so index 1 still comes from plain.csv.
    EXPECT_EQ(page->drafts().drafts()[1]->question, QStringLiteral("Katze"));
    folders->setDirectory(folder);
    // QFileDialog declares accept() protected, so the call goes by name through the meta-object.
    QMetaObject::invokeMethod(folders, "accept");
    await(std::move(withMedia));
    ASSERT_FALSE(page->drafts().drafts().isEmpty());
    // The row `heart.png,The heart` becomes a draft with its second column as the answer and the
    // picture as its one attachment.
    EXPECT_EQ(page->drafts().drafts()[0]->answer, QStringLiteral("The heart"));
    EXPECT_EQ(page->drafts().drafts()[0]->attachments.size(), 1);

    // A page gone while the folder is asked for.
    auto late = page->chooseCsv();
    chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    choose(chooser, media);
    folders = folderDialog(window);
    ASSERT_TRUE(folders);
    delete page;
    folders->setDirectory(folder);
    QMetaObject::invokeMethod(folders, "accept");
    await(std::move(late));
}

TEST_F(ComposerDialogsTest, ChosenPackageIsReadAndAPageGoneMeanwhileReadsNone)
{
    // Two bytes are enough, since OneDraftAnkiReader opens no file.
    const QString deck = file(QStringLiteral("deck.apkg"), "PK");
    auto importing = page->chooseAnki();
    auto* chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    EXPECT_FALSE(importing.isReady());
    EXPECT_EQ(chooser->nameFilters(), QStringList{QStringLiteral("Anki decks (*.apkg)")});
    choose(chooser, deck);
    await(std::move(importing));
    EXPECT_EQ(reader.paths, QStringList{deck});
    EXPECT_EQ(page->drafts().drafts()[0]->question, QStringLiteral("Haus"));

    auto late = page->chooseAnki();
    chooser = openDialog<QFileDialog>(window);
    ASSERT_TRUE(chooser);
    delete page;
    choose(chooser, deck);
    await(std::move(late));
    // A read for the deleted page would have added a second entry.
    EXPECT_EQ(reader.paths, QStringList{deck});
}

} // namespace
} // namespace tavora::cards
