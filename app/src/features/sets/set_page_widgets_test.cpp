// The set page, offscreen, over a real repository and home state.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "card_grid_view.h"
#include "card_operations.h"
#include "card_selection.h"
#include "csv_card_import.h"
#include "duplicates_dialog.h"
#include "set_detail_page.h"
#include "sets_screens.h"
#include "src/features/cards/cards_screens.h"
#include "src/features/import/import_screens.h"
#include "src/features/learn/learn_screens.h"
#include "src/features/library/mirel_chat_fab.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/adaptive_navigation.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::sets {
namespace {

using tavora::test::await;
using tavora::test::drainEvents;
using tavora::test::runUntil;

// The system's file dialogs cannot be driven offscreen; these answer what the test chose.
class ChosenFiles : public FileChooser {
public:
    // No value stands for a dialog closed without a choice, which is also how each test starts
    // out.
    std::optional<QString> file;
    QStringList images;
    // Counts the requests for pictures, so a test can tell that the import asked even when no
    // image was chosen.
    int imageAsks = 0;
    QCoro::Task<std::optional<QString>> chooseFile(QWidget*, QString, QString) override
    {
        // A const view can only be copied from, so the field keeps its value and a later import
        // gets the same answer.
        co_return std::as_const(file);
    }
    QCoro::Task<QStringList> chooseFiles(QWidget*, QString, QString) override
    {
        ++imageAsks;
        co_return std::as_const(images);
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, QString) override
    {
        co_return std::nullopt;
    }
};

// Builds a window with a snack bar host over a repository holding Biology with two cards and
// Chemistry with none. The page is not built here: a test first puts the sets in the state it
// wants and then calls makePage. What the page asks to open lands in the opened list instead of
// being shown, so tests read navigation from there.
class SetPageTest : public tavora::test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        home = tavora::test::makeHomeState(engine->context);
        // The sets may be created only once the home state reports ready, and a timeout ends the
        // set-up here.
        ASSERT_TRUE(runUntil([&] { return home->isReady(); }));
        set = home->createSet(u"Biology"_s);
        other = home->createSet(u"Chemistry"_s);
        // The batch ends up newest first: q2 lies at index 0 and q1 at index 1, which the tests
        // below rely on when they take cards[0].
        repo().addCardsToSet(
            {{.question = u"q1"_s, .answer = u"a1"_s}, {.question = u"q2"_s, .answer = u"a2"_s}},
            set->id);
        window.resize(1100, 900);
        snacks = new SnackBarHost(&window, clock());
        window.show();
    }

    void TearDown() override
    {
        // The page goes first because it was given a reference to the home state and to the
        // repository. Deleting is harmless when a test made no page, since the pointer is then
        // null. The events are drained before the base class takes the repository down, so that
        // queued work still finds it.
        delete page;
        home->dispose();
        drainEvents();
        FlashRepositoryTest::TearDown();
    }

    // Returns once the page has left the loading state, which may also mean not found, so a test
    // that needs a usable page checks for ready itself. The pointer is simply overwritten: a test
    // that wants a second page has to delete the first one before calling again.
    SetDetailPage* makePage(const QString& id)
    {
        page = new SetDetailPage(
            id, SetDetailPage::Services{*home, repo(), palette, picker, nullptr, {}},
            [this](ScreenRequest r) { opened << r; }, [this] { ++backs; }, &window);
        page->resize(1100, 900);
        page->show();
        EXPECT_TRUE(runUntil([&] { return page->state() != SetDetailPage::State::loading; }));
        return page;
    }

    // Waits for a dialog that is visible and not yet answered; a finished one may still hang under
    // the window until its deletion is processed. On a timeout the result is null, hence the check
    // in the callers before they use it.
    DialogCard* openDialog()
    {
        DialogCard* found = nullptr;
        EXPECT_TRUE(runUntil([&] {
            for (DialogCard* d : window.findChildren<DialogCard*>())
                if (d->isVisible() && !d->isDone())
                    found = d;
            return found != nullptr;
        }));
        return found;
    }

    // Lists the questions in card order, so a comparison also checks positions. The set must
    // exist, as the lookup is read through without a check.
    QStringList questions(const QString& id)
    {
        QStringList out;
        for (const FlashCard& c : repo().getAnySetById(id)->cards)
            out << c.question;
        return out;
    }

    std::unique_ptr<HomeState> home;
    std::shared_ptr<FlashSet> set;
    std::shared_ptr<FlashSet> other;
    PaletteContextService palette;
    ChosenFiles picker;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    SetDetailPage* page = nullptr;
    QList<ScreenRequest> opened;
    int backs = 0;
    QTemporaryDir files;
};

TEST_F(SetPageTest, RegistersEighteenCommandsAndOpensTheComposer)
{
    makePage(set->id);
    ASSERT_EQ(page->state(), SetDetailPage::State::ready);
    EXPECT_EQ(palette.title(), std::optional(u"Biology"_s));
    const QList<PaletteCommand> commands = palette.current();
    ASSERT_EQ(commands.size(), 18);
    // The palette's first command must act on this set, so the set id is checked along with the
    // screen.
    commands[0].action();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].screen, QString::fromLatin1(cards::kCardComposerScreen));
    EXPECT_EQ(opened[0].text(u"setId"_s), set->id);
    // The T key has to lead to the learning modes with the mode already set to test.
    EXPECT_TRUE(page->handleKey(Qt::Key_T, Qt::NoModifier, false));
    EXPECT_EQ(opened.last().screen, QString::fromLatin1(learn::kLearningModesScreen));
    EXPECT_EQ(opened.last().text(u"mode"_s), u"test"_s);
}

TEST_F(SetPageTest, SpacedRepetitionOpensTheDuePageOnlyWithDueCards)
{
    makePage(set->id);
    // The two Biology cards have no review date and therefore count as due, which is why the due
    // page opens.
    page->runCommand(SetCommand::spacedRepetition);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].screen, QString::fromLatin1(learn::kStudyDueCardsScreen));
    EXPECT_EQ(opened[0].text(u"setId"_s), set->id);
    page->runCommand(SetCommand::test);
    EXPECT_EQ(opened.last().screen, QString::fromLatin1(learn::kLearningModesScreen));
    EXPECT_EQ(opened.last().text(u"mode"_s), u"test"_s);

    // The exchange also clears the pointer, so nothing can reach the deleted page before makePage
    // stores the new one.
    delete std::exchange(page, nullptr);
    opened.clear();
    makePage(other->id);
    // Chemistry is empty, so neither command may open a screen. The text checked below is the one
    // for spaced repetition, which ran first.
    page->runCommand(SetCommand::spacedRepetition);
    page->runCommand(SetCommand::test);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(snacks->textLabel()->text(), u"No cards due today — check back tomorrow!"_s);
}

TEST_F(SetPageTest, TheMirelButtonOpensTheChatOnThisSet)
{
    makePage(set->id);
    auto* fab = page->findChild<library::MirelChatFab*>();
    ASSERT_TRUE(fab);
    // Finding the button by position shows that it is laid out and that no other child of the page
    // covers its centre, where a user would click.
    EXPECT_TRUE(runUntil([&] { return page->childAt(fab->geometry().center()) == fab; }));
    fab->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].screen, u"assistant"_s);
    // The scope joins "deck:" and the set id, which ties the chat to this set.
    EXPECT_EQ(opened[0].text(u"scope"_s), u"deck:"_s + set->id);
}

TEST_F(SetPageTest, TheBarsMenuButtonOpensTheNavigationPanel)
{
    makePage(set->id);
    auto* toggle = page->findChild<AdaptiveNavToggleButton*>();
    ASSERT_TRUE(toggle);
    // A width of zero would mean a button that is there but takes no room in the bar.
    EXPECT_GT(toggle->sizeHint().width(), 0);
    // The overlay is looked up from the button itself, so the test also fails if the page sits
    // outside the navigation panel's reach.
    auto* overlay = AdaptiveNavigationOverlay::maybeOf(toggle);
    ASSERT_TRUE(overlay);
    toggle->click();
    EXPECT_TRUE(overlay->isExpanded());
}

TEST_F(SetPageTest, SelectionReverseAndMove)
{
    makePage(set->id);
    // Ctrl+A enters selection mode with no card picked. That is why toggling the first card below
    // selects it, and why only q2 is flipped while q1 stays.
    EXPECT_TRUE(page->handleKey(Qt::Key_A, Qt::ControlModifier, false));
    EXPECT_TRUE(page->selection().isActive());
    // The id is copied, because the cards are rewritten below and the same card is needed again
    // for the move.
    const QString first = set->cards[0].id;
    page->selection().toggle(first);
    page->operations().reverseCards(page->selection().snapshot());
    // Reversing ends the selection, so the next action does not start from cards already dealt
    // with.
    EXPECT_FALSE(page->selection().isActive());
    EXPECT_EQ(repo().getSetById(set->id)->cards[0].question, u"a2"_s);

    // The task is started but not awaited yet: it stops at its dialog, and awaiting it here would
    // wait for an answer that this same function has to give. The dialog's result is the id of the
    // target set.
    auto moving = page->operations().promptMoveCards({first});
    DialogCard* dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->done(other->id);
    await(std::move(moving));
    EXPECT_EQ(questions(set->id), QStringList{u"q1"_s});
    // The card arrives flipped, which shows that the move took its current text and not the one
    // from before the reversal.
    EXPECT_EQ(questions(other->id), QStringList{u"a2"_s});
}

TEST_F(SetPageTest, DeletingCardsAsksFirst)
{
    makePage(set->id);
    // Only the answer true lets the task go on to delete; the card at index 0 is q2, so q1 is what
    // remains.
    auto deleting = page->operations().confirmDeleteCards({set->cards[0].id});
    DialogCard* dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->done(true);
    await(std::move(deleting));
    EXPECT_EQ(questions(set->id), QStringList{u"q1"_s});
}

TEST_F(SetPageTest, AfterDeletingFromTheSelectionBarThePageKeepsItsKeys)
{
    makePage(set->id);
    // Keyboard focus belongs to the active window, so without this the focus widget read below
    // could be null.
    window.activateWindow();
    page->selection().toggleMode();
    page->selection().toggle(set->cards[0].id);
    // Gives the page its turn to build the selection bar before the button is searched for.
    drainEvents();
    QPushButton* remove = nullptr;
    // The button is matched by the end of its text, so something in front of the word does not
    // matter; hidden buttons are skipped.
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->isVisible() && button->text().endsWith(u"Delete"_s))
            remove = button;
    ASSERT_TRUE(remove);
    // Puts the focus on a button that goes away with the selection bar. This is the case under
    // test: the focus must end up within the page, or its keys would stop working after a delete.
    remove->setFocus();
    remove->click();
    DialogCard* dialog = openDialog();
    ASSERT_TRUE(dialog);
    dialog->done(true);
    ASSERT_TRUE(runUntil([&] { return questions(set->id) == QStringList{u"q1"_s}; }));
    drainEvents();

    QWidget* focused = QApplication::focusWidget();
    // A null focus fails here too, as it is neither the page nor one of its descendants.
    ASSERT_TRUE(focused == page || page->isAncestorOf(focused));
    // The key goes to the widget that really has the focus, not to handleKey, so the whole path
    // from the focus to the shortcut is covered.
    QTest::keyClick(focused, Qt::Key_E);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last().screen, QString::fromLatin1(cards::kCardComposerScreen));
}

TEST_F(SetPageTest, ViewOnlySetRefusesCardChangesButNotItsKeysAndCommands)
{
    // View mode with a foreign origin is the pair that yields the view-only flag. It is written
    // before makePage, so the page already opens with it.
    SetChanges changes;
    changes.sharedMode = u"view"_s;
    changes.originSharedId = u"someone-elses-deck"_s;
    repo().updateSet(set->id, changes);
    makePage(set->id);
    ASSERT_TRUE(page->flags().viewOnly);
    // The keys and the palette do not look at the share status: the copy is the user's own.
    EXPECT_TRUE(page->handleKey(Qt::Key_E, Qt::NoModifier, false));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].screen, QString::fromLatin1(cards::kCardComposerScreen));
    palette.current()[0].action();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].screen, QString::fromLatin1(cards::kCardComposerScreen));
    EXPECT_TRUE(page->handleKey(Qt::Key_A, Qt::ControlModifier, false));
    EXPECT_TRUE(page->selection().isActive());
    drainEvents();
    // Selection mode is on, yet the bar with its card actions must not appear on a view-only set.
    EXPECT_FALSE(page->findChild<QWidget*>(u"selectionToolbar"_s));
    page->selection().toggleMode();
    // The cards themselves are refused with the message.
    page->operations().reverseCards({set->cards[0].id});
    // Both questions are unchanged and in their old order, so the reversal wrote nothing before
    // showing its message.
    EXPECT_EQ(questions(set->id), (QStringList{u"q2"_s, u"q1"_s}));
    ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(snacks->textLabel()->text(), QString::fromUtf8(kViewOnlyText));
    // Studying is no change.
    page->runCommand(SetCommand::test);
    // The third entry, after the two composer requests above, is the test screen.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(SetPageTest, APublicSetSaysWhyItsEditIsNotSyncedAndRefusesBlockedFlips)
{
    // This card carries a phrase that may not be written to a public set, and it sits beside the
    // two clean cards so that both outcomes can be seen in one reversal.
    repo().addCardToSet(set->id, u"buy followers"_s, u"spam"_s);
    await(repo().publishSet(set->id, true));
    makePage(set->id);
    auto* line = page->findChild<QLabel*>(u"setSyncRefusal"_s);
    ASSERT_TRUE(line);
    // The label exists from the start but is hidden, so it is the visibility that tells whether a
    // refusal is on record.
    EXPECT_FALSE(line->isVisible());

    const QString message = kSetCardsConflictMessage.toString();
    repo().markSyncRefused(set->id, message, *set);
    ASSERT_TRUE(runUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), syncRefusalText(message));
    EXPECT_TRUE(line->text().startsWith(u"Not synced: One or more cards conflict"_s));
    // Plain text keeps the label from reading characters in the message as markup.
    EXPECT_EQ(line->textFormat(), Qt::PlainText);
    // Another set's mark is not this page's.
    repo().markSyncRefused(other->id, message, *other);
    // Only this set's mark is cleared. The line must vanish although Chemistry still has one, so
    // the page has to look up its own id.
    repo().clearSyncRefusal(set->id);
    ASSERT_TRUE(runUntil([&] { return !line->isVisible(); }));

    // Flipping the card would write the phrase anew: refused with the message, the clean
    // card still flips.
    const QStringList before = questions(set->id);
    // The cards are picked by question, as the added card shifts the positions: one is blocked,
    // one is clean.
    QSet<QString> ids;
    for (const FlashCard& card : set->cards)
        if (card.question == u"buy followers"_s || card.question == u"q1"_s)
            ids.insert(card.id);
    // Both go in one call, so a blocked card must not hold back the others: "buy followers" keeps
    // its question while q1 turns into a1.
    page->operations().reverseCards(ids);
    ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(snacks->textLabel()->text(), message);
    EXPECT_TRUE(questions(set->id).contains(u"buy followers"_s));
    EXPECT_TRUE(questions(set->id).contains(u"a1"_s));
}

TEST_F(SetPageTest, SetDeletedElsewhereTurnsIntoNotFound)
{
    makePage(set->id);
    // The set is deleted through the home state while the page is open, so the page has to notice
    // by itself. It must also withdraw its commands and let keys pass, since both would act on a
    // set that is gone.
    await(home->deleteSet(set->id));
    EXPECT_EQ(page->state(), SetDetailPage::State::notFound);
    EXPECT_TRUE(palette.current().isEmpty());
    EXPECT_FALSE(page->handleKey(Qt::Key_A, Qt::NoModifier, false));
}

TEST_F(SetPageTest, CsvImportAddsLastLineFirstAndKeepsUnpicturedImageLines)
{
    const QString path = files.filePath(u"cards.csv"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes combine a UTF-8 byte order mark, a header line, semicolons and CRLF endings. None
    // of these may reach a card: the mark would otherwise stick to the first cell, and the header
    // must not become a card.
    file.write("\xEF\xBB\xBFQuestion;Answer\r\nx1;y1\r\ncat.png;cat\r\nx2;y2;o1\r\n");
    file.close();
    picker.file = path;
    makePage(other->id);
    await(page->operations().importCardsFromCsv());
    // One line names a picture, so the images are asked for once. The picker returns none, and the
    // line is kept with an empty question and its answer "cat".
    EXPECT_EQ(picker.imageAsks, 1);
    // The last line comes first: x2, then the line without its picture, then x1. The third cell of
    // x2 becomes its only option.
    EXPECT_EQ(questions(other->id), (QStringList{u"x2"_s, QString(), u"x1"_s}));
    EXPECT_EQ(repo().getSetById(other->id)->cards[1].answer, u"cat"_s);
    EXPECT_EQ(repo().getSetById(other->id)->cards[0].options, QStringList{u"o1"_s});
    ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(snacks->textLabel()->text(), u"Imported 3 cards."_s);
}

TEST_F(SetPageTest, CsvImportTellsAFormatErrorFromOtherFailures)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList images;
        const char* message;
    };
    // The first two files cannot be read as CSV at all: a lone E9 byte is not valid UTF-8, and an
    // open quote swallows the rest of the text. The next two are readable but hold nothing to
    // import, one only white space and the other no line that makes a card. The last parses well
    // and fails later, at a picture path that does not exist, so it gets the general message.
    const Case cases[] = {
        {"not UTF-8", "q,caf\xE9\n", {}, kInvalidCsvText},
        {"quote never closed", "q,a\n\"never,closed\nq2,a2\n", {}, kInvalidCsvText},
        {"blank", " \r\n\t\n", {}, "No CSV selected."},
        {"no card line", "only\n;\n", {}, "No cards found in CSV."},
        {"an image that cannot be read",
         "cat.png,cat\n",
         {u"/no/such/cat.png"_s},
         kCsvImportFailedText},
    };
    makePage(other->id);
    int n = 0;
    for (const Case& c : cases) {
        const QString path = files.filePath(u"case%1.csv"_s.arg(n++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        picker.file = path;
        picker.images = c.images;
        // The previous case's message must be gone first, or the wait below would be met at once
        // by the old text.
        snacks->dismissCurrent();
        drainEvents();
        await(page->operations().importCardsFromCsv());
        // A failed import leaves no card behind. As all the cases share this set, a card left by
        // one would make the later ones fail as well.
        EXPECT_TRUE(questions(other->id).isEmpty()) << c.name;
        ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); })) << c.name;
        EXPECT_EQ(snacks->textLabel()->text(), QString::fromUtf8(c.message)) << c.name;
    }
}

TEST_F(SetPageTest, TappingTheFactCheckMarkShowsTheVerdictNotTheComposer)
{
    const QString first = set->cards[0].id;
    // The note contains markup on purpose: the dialog has to show the tags as typed, which the
    // checks on text and format below confirm.
    await(
        repo().updateCardAiVerdict(set->id, first, u"false"_s, u"<b>Mitochondria</b> make ATP."_s));
    makePage(set->id);
    CardGridView* grid = page->grid();
    // The rectangles depend on the grid's layout, so they are read only after the viewport has a
    // real width.
    ASSERT_TRUE(runUntil([&] { return grid->viewport()->width() > 100; }));
    const QRectF mark = grid->verdictRect(0);
    ASSERT_FALSE(mark.isEmpty());
    // The verdict belongs to the card at index 0 alone, so its neighbour has no area to click.
    EXPECT_TRUE(grid->verdictRect(1).isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, mark.center().toPoint());
    DialogCard* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"verdictDialog"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Fact check: incorrect"_s);
    auto* note = dialog->findChild<QLabel*>(u"verdictNote"_s);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), u"<b>Mitochondria</b> make ATP."_s);
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    // The click on the mark must be used up by the dialog and not open the card as well.
    EXPECT_TRUE(opened.isEmpty());
    QPushButton* gotIt = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == u"Got it"_s)
            gotIt = button;
    ASSERT_TRUE(gotIt);
    gotIt->click();
    EXPECT_TRUE(dialog->isDone());
    // The rest of the tile still opens the card.
    const QRectF tile = grid->cellRect(0);
    // The point lies at the middle of the tile's width and 20 pixels above its lower edge, away
    // from the mark.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(int(tile.center().x()), int(tile.bottom() - 20)));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].screen, QString::fromLatin1(cards::kCardComposerScreen));
    EXPECT_EQ(opened[0].text(u"cardId"_s), first);
}

TEST_F(SetPageTest, AiPlusOffersTheThreeWaysToMakeCards)
{
    makePage(set->id);
    page->runChip(SetChip::aiPlus);
    QList<QPushButton*> rows;
    // The rows are counted inside the wait, so the texts and the index used below are read only
    // when all three are there.
    ASSERT_TRUE(runUntil([&] {
        rows = window.findChildren<QPushButton*>(u"setAiToolRow"_s);
        return rows.size() == 3;
    }));
    QStringList titles;
    QStringList subtitles;
    for (QPushButton* row : rows) {
        titles << row->accessibleName();
        subtitles << row->findChild<QLabel*>(u"setAiToolSubtitle"_s)->text();
    }
    EXPECT_EQ(titles, (QStringList{u"Generate with AI"_s, u"OCR image → cards"_s,
                                   u"Convert Excel → cards"_s}));
    EXPECT_EQ(subtitles, (QStringList{u"From notes, a PDF, a document or images"_s,
                                      u"Extract text from a photo or scan"_s,
                                      u"Import a spreadsheet or CSV"_s}));
    // A guarded pointer, because the sheet may be deleted once a row is clicked. The check after
    // the click accepts both outcomes, already gone or still there but done.
    const QPointer<Sheet> first = window.findChild<Sheet*>(u"setAiToolsOverlay"_s);
    ASSERT_TRUE(first);
    rows[1]->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].screen, QString::fromLatin1(import::kOcrImportScreen));
    EXPECT_TRUE(!first || first->isDone());
    drainEvents();

    // The spreadsheet entry starts the CSV import (here: no file chosen).
    page->runChip(SetChip::aiPlus);
    QPushButton* excel = nullptr;
    ASSERT_TRUE(runUntil([&] {
        // The first sheet may still be among the children, so finished ones are passed over.
        // Asking for the row with value gives null while the rows are not built yet, and the wait
        // simply goes on.
        for (Sheet* sheet : window.findChildren<Sheet*>(u"setAiToolsOverlay"_s))
            if (!sheet->isDone())
                excel = sheet->findChildren<QPushButton*>(u"setAiToolRow"_s).value(2);
        return excel != nullptr;
    }));
    // The picker has no file set in this test, which the import treats as nothing chosen.
    excel->click();
    ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(snacks->textLabel()->text(), u"No CSV selected."_s);
    // The narrow chip keeps its own menu.
    page->runChip(SetChip::ai);
    EXPECT_EQ(opened.last().screen, QString::fromLatin1(kSetAiToolsScreen));
}

TEST_F(SetPageTest, SyncWithCloudSaysWhatItDoesAndHowItEnded)
{
    SetChanges changes;
    changes.sharedMode = u"Collaborate"_s;
    repo().updateSet(set->id, changes);
    makePage(set->id);
    // The owner's copy names itself as the deck shared.
    ASSERT_TRUE(runUntil([&] { return repo().getSetById(set->id)->originSharedId == set->id; }));
    ASSERT_TRUE(page->flags().collaborate);
    QStringList labels;
    for (const ChipSpec& chip : page->chips())
        labels << chip.label;
    ASSERT_TRUE(labels.contains(u"Sync with Cloud"_s));
    // Signed out, the run at opening did nothing and said nothing.
    drainEvents();
    // A run that the user did not start stays silent, unlike the one from the chip below, which
    // reports both its start and its end.
    EXPECT_FALSE(snacks->isVisible());

    page->runChip(SetChip::syncCloud);
    ASSERT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(snacks->textLabel()->text(), u"Syncing with cloud..."_s);
    // The progress message is dismissed so that the result can take its place; the wait then looks
    // for the prefix only, as the rest of the text depends on the error.
    snacks->dismissCurrent();
    ASSERT_TRUE(runUntil([&] {
        return snacks->isVisible() && snacks->textLabel()->text().startsWith(u"Sync failed: "_s);
    }));
}

TEST_F(SetPageTest, LargeSetPaintsOnlyTheRowsInView)
{
    QList<CardRecord> records;
    for (int i = 0; i < 5000; ++i)
        records << CardRecord{.question = u"q"_s + QString::number(i), .answer = u"a"_s};
    // The cards are added in one call and before the page exists, so the page meets the full set
    // when it opens.
    repo().addCardsToSet(records, other->id);
    makePage(other->id);
    CardGridView* grid = page->grid();
    // The grid holds one cell more than there are cards, so a cell count is not a card count.
    EXPECT_EQ(grid->cellCount(), 5001);
    // The page lays the grid out on the event loop's next turns.
    EXPECT_TRUE(runUntil([&] {
        grid->viewport()->repaint();
        return grid->lastPaintedCells() > 0;
    }));
    EXPECT_EQ(grid->effectiveSize(), CardSize::micro);
    // The limit is far below 5001 and would be broken by painting rows outside the view; the check
    // for more than zero above rules out a grid that painted nothing.
    EXPECT_LT(grid->lastPaintedCells(), 200);
}

} // namespace
} // namespace tavora::sets

namespace tavora::sets {
namespace {

// Makes twice as many cards as pairs and joins neighbours, so no card is in two pairs: with 2
// pairs, cards 0 and 1 form a "duplicate" and cards 2 and 3 a "similar" one. The indexes point
// into the list of cards sent, which is why both lists are handed over together.
DuplicateReview reviewOf(int pairs)
{
    QList<FlashCard> sent;
    QList<DuplicatePair> found;
    for (int i = 0; i < 2 * pairs; ++i) {
        FlashCard card;
        card.id = QStringLiteral("c%1").arg(i);
        card.question = QStringLiteral("Question %1").arg(i);
        card.answer = QStringLiteral("Answer %1").arg(i);
        sent.append(card);
    }
    for (int i = 0; i < pairs; ++i) {
        DuplicatePair pair;
        pair.indexA = 2 * i;
        pair.indexB = 2 * i + 1;
        pair.similarity = 0.9;
        pair.category = i % 2 ? u"similar"_s : u"duplicate"_s;
        found.append(pair);
    }
    return DuplicateReview(found, sent);
}

TEST_F(SetPageTest, TheDuplicatesDialogDeletesACardFromItsButtonOrTheKeyboard)
{
    const QString first = repo().getSetById(set->id)->cards[0].id;
    FlashCard a = repo().getSetById(set->id)->cards[0];
    FlashCard b = repo().getSetById(set->id)->cards[1];
    DuplicatePair pair;
    pair.indexA = 0;
    pair.indexB = 1;
    pair.similarity = 0.93;
    // The indexes 0 and 1 refer to the list {a, b} given here, and the similarity 0.93 is what the
    // row shows as 93%.
    auto* dialog = new DuplicatesDialog(&window, repo(), set->id, DuplicateReview({pair}, {a, b}));
    dialog->open();
    drainEvents();
    DuplicatePairList* list = dialog->pairList();
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "⚠ Near-duplicate · 93%");
    EXPECT_FALSE(dialog->findChild<QLabel*>(u"duplicatesResolved"_s)->isVisible());
    // Each card's button lies within the pair, the second's below the first's.
    EXPECT_TRUE(list->pairRect(0).contains(list->deleteRect(0, 1)));
    EXPECT_GT(list->deleteRect(0, 1).top(), list->deleteRect(0, 0).bottom());

    // A click 60 pixels left of the button's centre is within the pair but beside the button, and
    // must delete nothing.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->deleteRect(0, 0).center() - QPoint(60, 0));
    EXPECT_EQ(repo().getSetById(set->id)->cards.size(), 2);
    // The second card's button deletes b, so the card left is the one whose id was noted at the
    // start. Its pair is then settled: the row goes and the label for the finished state appears.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->deleteRect(0, 1).center());
    ASSERT_EQ(repo().getSetById(set->id)->cards.size(), 1);
    EXPECT_EQ(repo().getSetById(set->id)->cards[0].id, first);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(dialog->findChild<QLabel*>(u"duplicatesResolved"_s)->isVisible());
    dialog->dismiss();
    drainEvents();

    // The keyboard: Down moves to the second card's button, Space deletes it.
    repo().addCardsToSet({{.question = u"q3"_s, .answer = u"a3"_s}}, set->id);
    // Both cards are read by position after the add, so the pair's indexes 0 and 1 fit them
    // whichever of the two is the new one.
    const FlashCard kept = repo().getSetById(set->id)->cards[0];
    const FlashCard extra = repo().getSetById(set->id)->cards[1];
    auto* again =
        new DuplicatesDialog(&window, repo(), set->id, DuplicateReview({pair}, {kept, extra}));
    again->open();
    drainEvents();
    // The list itself takes the keys, with the first card's button as the starting point; one step
    // down is therefore enough to reach the extra card.
    again->pairList()->setFocus();
    QTest::keyClick(again->pairList(), Qt::Key_Down);
    QTest::keyClick(again->pairList(), Qt::Key_Space);
    ASSERT_EQ(repo().getSetById(set->id)->cards.size(), 1);
    EXPECT_EQ(repo().getSetById(set->id)->cards[0].id, kept.id);
    again->dismiss();
    drainEvents();
}

TEST_F(SetPageTest, TwoThousandDuplicatePairsMakeNoWidgetPerPair)
{
    // Opens a dialog with the given number of pairs, reports how many were painted and returns the
    // number of widgets inside it. The count is taken before the dialog is dismissed.
    const auto widgetsFor = [this](int pairs, int* painted) {
        auto* dialog = new DuplicatesDialog(&window, repo(), set->id, reviewOf(pairs));
        dialog->open();
        drainEvents();
        EXPECT_EQ(dialog->pairList()->model()->rowCount(), pairs);
        // Repaints at once instead of queueing, so the number read next belongs to this dialog's
        // list.
        dialog->pairList()->repaint();
        *painted = dialog->pairList()->lastPaintedPairs();
        const qsizetype widgets = dialog->findChildren<QWidget*>().size();
        dialog->dismiss();
        drainEvents();
        return widgets;
    };
    int painted = 0;
    const qsizetype few = widgetsFor(2, &painted);
    // The same widget count for 2 and 2000 pairs shows that rows are painted and not built as
    // widgets. This call also overwrites the painted number, so the limits below apply to the
    // large list.
    EXPECT_EQ(widgetsFor(2000, &painted), few);
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, 10);
}

} // namespace
} // namespace tavora::sets
