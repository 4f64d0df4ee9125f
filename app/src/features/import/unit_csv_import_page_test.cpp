/*
 * Runs the import page against the repository fixture, a fake folder chooser and CSV files written
 * to a temporary unit folder. The fixture builds the home state, the chooser's answer and a snack
 * bar host. Each test then drives the page through its public steps, awaiting the asynchronous
 * ones, and checks the stored sets, the message shown and how often the page asked to close.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "fake_file_chooser.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/snack_bar.h"
#include "unit_csv_import_page.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

using import::UnitCsvImportPage;

class UnitCsvImportPageTest : public FlashRepositoryTest {
protected:
    // The base SetUp and start() come first because the lines after them use engine and dir. The
    // chooser is preset to the unit folder, so pickFolder() gets its answer without a dialog.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        home = makeHomeState(engine->context);
        unit = dir.filePath(u"Lektion 4"_s);
        ASSERT_TRUE(QDir().mkpath(unit));
        chooser.folder = unit;
        snacks = new SnackBarHost(&window, clock());
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(QDir(unit).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The done callback of each page made here raises the same counter, so closed == 1 means
    // exactly one finished import across all pages of a test.
    UnitCsvImportPage* makePage(std::optional<QString> folderId = std::nullopt)
    {
        return new UnitCsvImportPage(
            *home, repo(), chooser, std::move(folderId), [this] { ++closed; }, &window);
    }

    QString snackText() const
    {
        const auto* current = snacks->queue().current();
        return current ? current->message.text : QString();
    }

    // Gives the first set with this name, or null when there is none, so callers assert the
    // pointer before reading it.
    std::shared_ptr<FlashSet> setNamed(const QString& name) const
    {
        for (const auto& set : engine->repo().sets())
            if (set->name == name)
                return set;
        return nullptr;
    }

    std::unique_ptr<HomeState> home;
    FakeFileChooser chooser;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    QString unit;
    int closed = 0;
};

// Of the five lines, "hello" has no answer and "../escape.png" leads out of the unit, so three
// cards remain. dog.png is written empty, so the import can't depend on decoding the picture.
TEST_F(UnitCsvImportPageTest, AUnitBecomesOneSetWithItsMediaInFileOrder)
{
    write(u"Wortschatz.csv"_s,
          "Haus,house\ndog.png,der Hund\nhello\n../escape.png,no\n,nur Antwort\n");
    write(u"dog.png"_s, QByteArray());
    const auto folder = home->createFolder({.name = u"German"_s});
    UnitCsvImportPage* page = makePage();
    auto* button = page->findChild<QPushButton*>(u"unitCsvFolderButton"_s);
    EXPECT_EQ(button->text(), u"Choose folder…"_s);
    EXPECT_FALSE(page->importEnabled());

    await(page->pickFolder());
    EXPECT_EQ(chooser.acceptLabels, QStringList{u"Select Unit folder"_s});
    EXPECT_EQ(button->text(), u"Lektion 4"_s);
    EXPECT_EQ(page->csvFiles(), QStringList{u"Wortschatz.csv"_s});
    EXPECT_EQ(page->deckName(), u"Wortschatz"_s);
    // A name of spaces alone must count as empty and keep the import disabled.
    page->findChild<QLineEdit*>(u"unitCsvDeckName"_s)->setText(u"  "_s);
    EXPECT_FALSE(page->importEnabled());
    page->findChild<QLineEdit*>(u"unitCsvDeckName"_s)->setText(u" Lektion 4 "_s);
    EXPECT_TRUE(page->importEnabled());

    // The second page starts without the edited name, so its set is called "Wortschatz" after the
    // file. It takes the folder through selectFolder(), without the chooser.
    delete page;
    page = makePage(folder->id);
    page->selectFolder(unit);
    await(page->runImport());
    EXPECT_EQ(closed, 1);
    const auto set = setNamed(u"Wortschatz"_s);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->folderId, folder->id);
    // The repository puts each new card on top, so the file's last line comes first.
    ASSERT_EQ(set->cards.size(), 3);
    EXPECT_EQ(set->cards[0].answer, u"nur Antwort"_s);
    EXPECT_EQ(set->cards[1].question, QString());
    EXPECT_EQ(set->cards[1].answer, u"der Hund"_s);
    ASSERT_EQ(set->cards[1].attachments.size(), 1);
    EXPECT_EQ(set->cards[1].attachments[0].side, AttachmentSide::question);
    EXPECT_EQ(set->cards[1].attachments[0].type, AttachmentType::image);
    EXPECT_TRUE(set->cards[1].attachments[0].path.startsWith(paths.appSupport));
    EXPECT_EQ(set->cards[2].question, u"Haus"_s);
}

TEST_F(UnitCsvImportPageTest, NothingToImportOrAFailureLeavesNoSetAndKeepsTheForm)
{
    UnitCsvImportPage* page = makePage();
    page->selectFolder(unit);
    // The window is never shown, so isVisible() would be false for every child; isVisibleTo(page)
    // tells whether the page itself hides the widget.
    EXPECT_TRUE(page->findChild<QLabel*>(u"unitCsvNoFiles"_s)->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QPushButton*>(u"unitCsvImport"_s)->isVisibleTo(page));

    write(u"blank.csv"_s, "\n \n");
    // The byte E4 is "ä" in Latin-1, but in UTF-8 it opens a longer sequence that the following
    // "s" can't continue.
    write(u"latin1.csv"_s, "K\xE4se,cheese\n");
    page->selectFolder(unit);
    EXPECT_FALSE(page->findChild<QLabel*>(u"unitCsvNoFiles"_s)->isVisibleTo(page));
    const qsizetype before = repo().sets().size();
    // No file was chosen by hand: blank.csv is the one preselected, which is why this run reports
    // no cards.
    await(page->runImport());
    EXPECT_EQ(snackText(), u"No valid cards found in CSV."_s);
    EXPECT_FALSE(page->isImporting());

    // snackText() sees just the current message, so the first is dismissed before the second
    // failure is read.
    snacks->dismissCurrent();
    page->selectCsv(u"latin1.csv"_s);
    EXPECT_EQ(page->deckName(), u"latin1"_s);
    await(page->runImport());
    EXPECT_EQ(snackText(), u"Import failed: line 1 is not valid UTF-8."_s);
    EXPECT_EQ(page->deckName(), u"latin1"_s);
    EXPECT_EQ(repo().sets().size(), before);
    EXPECT_EQ(closed, 0);
}

} // namespace
} // namespace tavora::test
