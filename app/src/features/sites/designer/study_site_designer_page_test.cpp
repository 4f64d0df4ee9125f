/*
 * Drives the designer page against a fake host whose callbacks record what they are given. Each
 * test opens the page on a page stack, acts through its controls or starts a flow directly, and
 * runs the event loop until a condition holds. It then compares the model, the preview, the snack
 * bar or the host's records with what the step should have caused. The callbacks read the host's
 * fields when they are called, so a test can change a field between two steps to change the next
 * answer.
 */
#include "src/features/sites/designer/study_site_designer_page.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <stdexcept>

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/features/sites/picker/linked_flashcard_picker_page.h"
#include "src/features/sites/viewer/study_site_view.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;
using studysite::StudySiteConfig;
using studysite::StudySiteThemeId;
using studysite::StudySiteWidgetType;

// The limit given to runUntil, not a fixed delay. A wait that runs out yields false and fails the
// ASSERT_TRUE around it.
constexpr auto kWait = std::chrono::seconds(60);

// Builds pages with the ids p0, p1 and so on, each holding a single text block.
std::shared_ptr<notes::DocumentPages> designerTestPages(int count)
{
    auto pages = std::make_shared<notes::DocumentPages>();
    for (int i = 0; i < count; ++i) {
        std::vector<notes::BlockNode> nodes;
        nodes.emplace_back(u"b%1"_s.arg(i),
                           std::make_unique<notes::TextContent>(u"c%1"_s.arg(i), u"Text"_s));
        // The page at index 1 gets a title of two spaces, so a count of 2 or more includes one
        // that needs a substitute title. A count of 3 gives "Page 0", a blank one and "Page 2".
        pages->emplace_back(u"p%1"_s.arg(i), i == 1 ? u"  "_s : u"Page %1"_s.arg(i),
                            std::move(nodes));
    }
    return pages;
}

// What the host saw of the designer.
struct DesignerHost {
    std::shared_ptr<notes::DocumentPages> pages = designerTestPages(2);
    // Plays the design stored outside the page. A successful save writes it, and a test may assign
    // it directly to act as a change made elsewhere.
    std::optional<StudySiteConfig> stored;
    QList<StudySiteConfig> saves;
    QList<StudySiteConfig> publishes;
    QList<std::shared_ptr<notes::BlockNode>> savedBlocks;
    // Returned by onPublish as the address of the published site.
    std::optional<QString> link = u"https://sites.example/s/abc"_s;
    std::optional<QString> saveError;
    std::shared_ptr<Completer<bool>> gate; // holds saves until completed
    std::optional<bool> agrees;            // none: nothing is asked before publishing
    std::optional<QString> publishError;   // the publish callback throws it
    int asked = 0;

    // The callbacks capture this host by pointer, so it must stay in place and alive for as long
    // as the page may call them. The title, the starting design and the presence of confirmPublish
    // are fixed here; the rest is read at call time.
    StudySiteDesignerInputs inputs()
    {
        StudySiteDesignerInputs in;
        in.title = u"Biology"_s;
        in.pages = [this] { return std::shared_ptr<const notes::DocumentPages>(pages); };
        // A copy taken at opening, whereas storedConfig below reads the field afresh. The conflict
        // test relies on the two drifting apart.
        in.config = stored;
        in.onSaveConfig = [this](StudySiteConfig config) -> QCoro::Task<> {
            // Waiting comes before anything else, so a test can hold a save half done and act in
            // the meantime. Without a gate the save does not suspend here.
            if (gate)
                co_await gate->wait();
            // Thrown before the two records below change, so a failed save leaves no trace in
            // stored or saves.
            if (saveError)
                throw std::runtime_error(saveError->toStdString());
            stored = config;
            saves.append(config);
        };
        // The callback is left unset when agrees is none. Giving agrees its first value after the
        // page is open therefore has no effect, while switching between true and false does.
        if (agrees)
            in.confirmPublish = [this](StudySiteConfig) -> QCoro::Task<bool> {
                ++asked;
                co_return *agrees;
            };
        in.onPublish = [this](StudySiteConfig config) -> QCoro::Task<std::optional<QString>> {
            // A refused publish throws before it is recorded, so publishes counts just the
            // accepted ones.
            if (publishError)
                throw std::runtime_error(publishError->toStdString());
            publishes.append(config);
            co_return link;
        };
        in.onSaveBlock = [this](std::shared_ptr<notes::BlockNode> block) -> QCoro::Task<> {
            savedBlocks.append(block);
            co_return;
        };
        in.storedConfig = [this] { return stored; };
        return in;
    }
};

// Keeps one page stack for the whole test, so a test that loops can open several designers in turn
// on the same base page.
class StudySiteDesignerPageTest : public test::FlashRepositoryTest {
protected:
    // Pushes a new designer and returns it once pending events have run. The first call also sets
    // up the stack; later calls just resize it and push.
    StudySiteDesignerPage* open(DesignerHost& host, QSize size = {1400, 880})
    {
        if (!m_started) {
            // A test that needs cards starts the repository itself before opening the page, and it
            // must not be started again here.
            if (!repo().isInitialized())
                start();
            m_started = true;
            // With no transition time, a test need not wait for an animation after a page is
            // pushed or popped.
            navigator.setTransitionDuration(0);
            // An empty page lies at the bottom, so closing the designer leaves a depth of 1 and
            // popToFirst has a page to return to.
            navigator.push(new QWidget);
            navigator.show();
        }
        navigator.resize(size);
        auto* page = new StudySiteDesignerPage(host.inputs(), repo(), navigator, designerClock);
        navigator.push(page);
        test::drainEvents();
        return page;
    }

    // Finds the first child with this object name that is still in use, or null. A closed dialog
    // can stay in the widget tree until it is deleted, so finished overlays are skipped; otherwise
    // a second dialog of the same name could be mistaken for the first.
    template <typename T>
    T* findNamed(const QString& name)
    {
        const auto found = navigator.findChildren<T*>(name);
        for (T* candidate : found) {
            if (auto* overlay = qobject_cast<ModalOverlay*>(candidate);
                overlay && overlay->isDone())
                continue;
            return candidate;
        }
        return nullptr;
    }

    // Matches the whole label exactly and returns null when no button has it. Callers click the
    // result at once, so the text they pass must follow the label on screen.
    static QPushButton* buttonLabelled(QWidget* root, const QString& text)
    {
        for (auto* button : root->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    bool m_started = false;
    PageStack navigator;
    // A fixed time makes generated ids predictable: the deck test expects these same digits after
    // "deck-".
    FakeClock designerClock{Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'001, true)};
};

TEST_F(StudySiteDesignerPageTest, SaveHandsOverTheWorkingDesignAndCloses)
{
    DesignerHost host;
    StudySiteDesignerPage* page = open(host);
    // Turns null when the page is deleted, which a raw pointer could not show.
    QPointer<StudySiteDesignerPage> alive(page);
    Chip* midnight = nullptr;
    for (Chip* chip : page->findChildren<Chip*>()) {
        if (chip->text() == u"Midnight")
            midnight = chip;
    }
    ASSERT_NE(midnight, nullptr);
    midnight->click();
    // The click must reach the working model and the preview straight away, before any save.
    EXPECT_EQ(page->model().config().theme, StudySiteThemeId::midnight);
    EXPECT_EQ(page->preview()->model().config().theme, StudySiteThemeId::midnight);

    page->saveAction()->click();
    ASSERT_TRUE(test::runUntil([&] { return !host.saves.isEmpty(); }, kWait));
    EXPECT_EQ(host.saves.first().theme, StudySiteThemeId::midnight);
    EXPECT_EQ(navigator.depth(), 1);
    // The page is taken off the stack first and deleted later by the event loop, so events must
    // run before the pointer is tested.
    test::drainEvents();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(StudySiteDesignerPageTest, AFailedSaveKeepsTheDesignerOpen)
{
    DesignerHost host;
    host.saveError = u"disk full"_s;
    StudySiteDesignerPage* page = open(host);
    page->saveAction()->click();
    ASSERT_TRUE(test::runUntil([&] { return !page->isSaving(); }, kWait));
    EXPECT_EQ(page->snackBar()->textLabel()->text(), u"Could not save the Study Site: disk full"_s);
    EXPECT_EQ(navigator.top(), page);
    // The action must come back after a failure, or the user could not try again.
    EXPECT_TRUE(page->saveAction()->isEnabled());
}

TEST_F(StudySiteDesignerPageTest, PublishingTwiceQuicklyPublishesOnce)
{
    DesignerHost host;
    // Holds the first publish inside its save step, so that both further attempts arrive while it
    // is still pending.
    host.gate = std::make_shared<Completer<bool>>();
    StudySiteDesignerPage* page = open(host);
    page->publishAction()->click();
    // Checked with no wait in between: the flag has to be set within the click itself, or a fast
    // second click could slip in.
    EXPECT_TRUE(page->isPublishing());
    EXPECT_FALSE(page->publishAction()->isEnabled());
    // Qt ignores click() on a disabled button, so this attempt ends at the button.
    page->publishAction()->click();
    // Calls the flow directly and so goes round the disabled button; here the flow itself has to
    // turn the second run away.
    detach(page->publish(), u"second publish"_s);
    host.gate->complete(true);

    DialogCard* dialog = nullptr;
    // The condition both looks up the dialog and stores it. It stays false while the pointer is
    // null, so the dialog is set once the assertion passes.
    ASSERT_TRUE(test::runUntil(
        [&] { return (dialog = findNamed<DialogCard>(u"studySitePublishedDialog"_s)); }, kWait));
    // Publishing stores the design as well, hence one save beside the one publish.
    EXPECT_EQ(host.saves.size(), 1);
    EXPECT_EQ(host.publishes.size(), 1);
    auto* link = dialog->findChild<QLabel*>(u"studySitePublishedLink"_s);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), u"https://sites.example/s/abc"_s);
    // Selectable text lets the user copy the address by hand.
    EXPECT_TRUE(link->textInteractionFlags() & Qt::TextSelectableByMouse);
    buttonLabelled(dialog, u"Done"_s)->click();
    ASSERT_TRUE(test::runUntil([&] { return !page->isPublishing(); }, kWait));
    EXPECT_EQ(navigator.top(), page);

    host.link = u""_s;
    // A new publish must be possible once the first has ended. This one reports through the snack
    // bar, so the wait below finishes without a button being pressed.
    page->publishAction()->click();
    ASSERT_TRUE(test::runUntil([&] { return !page->isPublishing(); }, kWait));
    EXPECT_EQ(host.publishes.size(), 2);
    EXPECT_EQ(page->snackBar()->textLabel()->text(), u"Study Site published."_s);
}

TEST_F(StudySiteDesignerPageTest, ARefusedPublishStaysOnScreenUntilTheUserHasReadIt)
{
    DesignerHost host;
    host.agrees = true;
    host.publishError = u"This export conflicts with the Community Guidelines."_s;
    StudySiteDesignerPage* page = open(host);
    page->publishAction()->click();
    ASSERT_TRUE(test::runUntil([&] { return !page->isPublishing(); }, kWait));
    // Reads the queued entry instead of the label, since the label shows the text but not whether
    // the message is persistent or an error.
    const auto* shown = page->snackBar()->queue().current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message.text, u"Could not publish the Study Site: This export conflicts with "
                                   u"the Community Guidelines."_s);
    // A persistent message does not time out, so a long refusal can be read in full; the OK action
    // is there to dismiss it.
    EXPECT_TRUE(shown->message.persistent);
    EXPECT_TRUE(shown->message.error);
    EXPECT_EQ(shown->message.actionLabel, u"OK"_s);
    EXPECT_TRUE(page->publishAction()->isEnabled());
}

TEST_F(StudySiteDesignerPageTest, PublishingAsksFirstAndADeclineStoresAndSendsNothing)
{
    DesignerHost host;
    host.agrees = false;
    StudySiteDesignerPage* page = open(host);
    page->publishAction()->click();
    ASSERT_TRUE(test::runUntil([&] { return !page->isPublishing(); }, kWait));
    // The question comes before the save step: with a decline, one question is counted and both
    // records stay empty.
    EXPECT_EQ(host.asked, 1);
    EXPECT_TRUE(host.saves.isEmpty());
    EXPECT_TRUE(host.publishes.isEmpty());
    EXPECT_TRUE(page->publishAction()->isEnabled());

    // The callback reads this at call time, so the page that is already open gets the new answer.
    host.agrees = true;
    page->publishAction()->click();
    ASSERT_TRUE(test::runUntil(
        [&] { return findNamed<DialogCard>(u"studySitePublishedDialog"_s) != nullptr; }, kWait));
    // The count rises from 1 to 2 because each publish asks anew; the earlier answer is not
    // remembered.
    EXPECT_EQ(host.asked, 2);
    EXPECT_EQ(host.saves.size(), 1);
    EXPECT_EQ(host.publishes.size(), 1);
}

TEST_F(StudySiteDesignerPageTest, ADesignAppliedMeanwhileIsNotOverwrittenSilently)
{
    // Runs the same conflict twice, once for each way out of the dialog, with a new host and page
    // each time.
    for (const bool load : {true, false}) {
        DesignerHost host;
        // Set before opening, so the page's starting design and the stored one agree at first.
        host.stored = StudySiteConfig{};
        StudySiteDesignerPage* page = open(host);
        QLineEdit* tagline = nullptr;
        for (auto* field : page->findChildren<QLineEdit*>()) {
            if (field->accessibleName() == u"Tagline")
                tagline = field;
        }
        ASSERT_NE(tagline, nullptr);
        // The default tagline is selected first so that the typed text replaces it instead of
        // being added to it.
        tagline->selectAll();
        QTest::keyClicks(tagline, u"Mine"_s);
        EXPECT_EQ(page->model().config().tagline, u"Mine"_s);
        // Differs from the user's design in two fields: the theme is ocean and the tagline is
        // still the default. Either one shows later which design was kept.
        StudySiteConfig assistant;
        assistant.theme = StudySiteThemeId::ocean;
        // The stored design now differs from the one the page started with, and that is what makes
        // the next save ask.
        host.stored = assistant;

        page->saveAction()->click();
        DialogCard* dialog = nullptr;
        ASSERT_TRUE(test::runUntil(
            [&] { return (dialog = findNamed<DialogCard>(u"studySiteDesignerConflict"_s)); },
            kWait));
        const auto labels = dialog->findChildren<QLabel*>();
        const bool titled = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->text() == u"The design was changed elsewhere";
        });
        EXPECT_TRUE(titled);
        buttonLabelled(dialog, load ? u"Load that design"_s : u"Keep mine"_s)->click();
        if (load) {
            ASSERT_TRUE(test::runUntil([&] { return !page->isSaving(); }, kWait));
            // Choosing to load ends this save without storing anything, and the page stays open on
            // the loaded design.
            EXPECT_TRUE(host.saves.isEmpty());
            EXPECT_EQ(page->model().config(), assistant);
            EXPECT_EQ(page->preview()->model().config().theme, StudySiteThemeId::ocean);
            EXPECT_EQ(navigator.top(), page);
            // The loaded design is the base now: saving asks nothing more.
            page->saveAction()->click();
        }
        // With "Keep mine" the interrupted save goes on by itself; after loading, the second click
        // above causes this one.
        ASSERT_TRUE(test::runUntil([&] { return !host.saves.isEmpty(); }, kWait));
        EXPECT_EQ(host.saves.first().tagline,
                  load ? u"Explore, practise, and remember."_s : u"Mine"_s);
        // One design wins whole and nothing is merged: keeping "Mine" also keeps the default
        // aurora theme, not the ocean stored meanwhile.
        EXPECT_EQ(host.saves.first().theme,
                  load ? StudySiteThemeId::ocean : StudySiteThemeId::aurora);
        // Takes the page down before this round's host goes out of scope, because its callbacks
        // point into that host.
        navigator.popToFirst();
        test::drainEvents();
    }
}

// Follows a deck from the picker through the optional section dialog into the model, for a note
// with one page and for one with three.
TEST_F(StudySiteDesignerPageTest, ADeckAsksForItsSectionOnlyWhenTheNoteHasSeveral)
{
    struct Case {
        int pages;
        QString choice; // the section dialog's entry; empty: no dialog expected
        std::optional<QString> pageId;
    };
    const Case cases[] = {
        {1, {}, std::nullopt},
        {3, u"All sections"_s, std::nullopt},
        // The blank title shows as "Section".
        {3, u"Section"_s, u"p1"_s},
    };
    // Started here because the set must exist before the picker opens; open() then finds the
    // repository initialized and leaves it alone.
    FlashRepository& repository = start();
    const auto set = repository.createSet(u"Cells"_s);
    repository.addCardToSet(set->id, u"Q"_s, u"A"_s);
    settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.toStdString());
        DesignerHost host;
        host.pages = designerTestPages(c.pages);
        StudySiteDesignerPage* page = open(host);

        detach(page->addDeck(), u"add deck"_s);
        LinkedFlashcardPickerPage* picker = nullptr;
        ASSERT_TRUE(test::runUntil(
            [&] { return (picker = qobject_cast<LinkedFlashcardPickerPage*>(navigator.top())); },
            kWait));
        // The page counts as busy while the picker is on top, which keeps a save from running in
        // the middle of the choice.
        EXPECT_TRUE(page->isSaving());
        EXPECT_FALSE(page->saveAction()->isEnabled());
        ASSERT_TRUE(test::runUntil([&] { return !picker->isLoading(); }, kWait));
        // Lower case on purpose: the search has to find "Cells" whatever the case.
        picker->searchField()->setText(u"cells"_s);
        test::drainEvents();
        const auto whole = picker->findChildren<QPushButton*>(u"selectWholeSet"_s);
        // Exactly one set may remain after the search, so the click below cannot pick another.
        ASSERT_EQ(whole.size(), 1);
        whole.first()->click();

        if (!c.choice.isEmpty()) {
            DialogCard* dialog = nullptr;
            ASSERT_TRUE(test::runUntil(
                [&] { return (dialog = findNamed<DialogCard>(u"studySiteSectionDialog"_s)); },
                kWait));
            // The deck is chosen but its section is not, so nothing may have been added yet.
            EXPECT_TRUE(page->model().config().widgets.isEmpty());
            buttonLabelled(dialog, c.choice)->click();
        }
        ASSERT_TRUE(
            test::runUntil([&] { return !page->model().config().widgets.isEmpty(); }, kWait));
        // For the note with one page this shows that no section dialog is open; for the others,
        // that it is finished.
        EXPECT_EQ(findNamed<DialogCard>(u"studySiteSectionDialog"_s), nullptr);
        const auto& deck = page->model().config().widgets.first();
        EXPECT_EQ(deck.type, StudySiteWidgetType::deck);
        EXPECT_EQ(deck.title, u"Cells"_s);
        EXPECT_EQ(deck.deckId, set->id);
        // No page id means the deck belongs to the whole note, as with a single page or "All
        // sections". Choosing the blank-titled entry gives p1, the id of the page at index 1.
        EXPECT_EQ(deck.pageId, c.pageId);
        // Taking a whole set stores its id and no list of cards.
        EXPECT_TRUE(deck.cardIds.isEmpty());
        // The clock's microseconds follow the "deck-" prefix. The clock stands still, so each
        // round gets the same id, which does no harm because each round has its own page.
        EXPECT_EQ(deck.id, u"deck-1700000000000001"_s);
        EXPECT_FALSE(page->isSaving());
        EXPECT_TRUE(page->saveAction()->isEnabled());
        EXPECT_EQ(navigator.top(), page);
        navigator.popToFirst();
        test::drainEvents();
    }
}

TEST_F(StudySiteDesignerPageTest, TheButtonsAddressIsKeptAsTypedAndAnUnsafeOneIsFlagged)
{
    DesignerHost host;
    StudySiteDesignerPage* page = open(host);
    std::optional<studysite::StudySiteWidget> made;
    detach(
        [](StudySiteDesignerPage* designer,
           std::optional<studysite::StudySiteWidget>& out) -> QCoro::Task<> {
            const StudySiteWidgetType type = StudySiteWidgetType::button;
            const QString title = u"Next"_s;
            studysite::StudySiteWidget initial(u"widget-9"_s, type, title);
            co_await designer->editWidgetEntry(initial);
            // Filled once the edit has ended, so the test can wait for it. QList::value(0) gives a
            // default widget for an empty list instead of failing.
            out = designer->model().config().widgets.value(0);
        }(page, made),
        u"edit button"_s);
    test::drainEvents();
    // The entry was not in the list: the dialog opens, its result changes nothing.
    DialogCard* dialog = findNamed<DialogCard>(u"studySiteWidgetDialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto* url = dialog->findChild<QLineEdit*>(u"url"_s);
    auto* warning = dialog->findChild<QLabel*>(u"urlWarning"_s);
    ASSERT_NE(url, nullptr);
    ASSERT_NE(warning, nullptr);
    // The last address holds U+202E, which makes the characters after it display from right to
    // left: "gpj.exe" would appear as "exe.jpg", hiding the real ending.
    const std::pair<QString, bool> cases[] = {
        {u"javascript:alert(1)"_s, true},
        {u"https://example.org/a"_s, false},
        {u""_s, false},
        {u"https://example.org/\u202Egpj.exe"_s, true},
    };
    for (const auto& [text, flagged] : cases) {
        url->setText(text);
        EXPECT_EQ(warning->isVisibleTo(dialog), flagged) << text.toStdString();
        // The field must hold exactly what was entered; the warning comments on the text and does
        // not alter it.
        EXPECT_EQ(url->text(), text);
    }
    // The last, flagged address is still in the field, so this also shows that the warning does
    // not stop the dialog from being confirmed.
    dialog->findChild<QPushButton*>(u"confirm"_s)->click();
    ASSERT_TRUE(test::runUntil([&] { return made.has_value(); }, kWait));
    EXPECT_TRUE(page->model().config().widgets.isEmpty());
}

// Covers the full path of a new entry, from the sheet that picks its type to the dialog that fills
// it in, and then its removal.
TEST_F(StudySiteDesignerPageTest, AnInteractionIsAddedThroughTheSheetAndTheDialog)
{
    DesignerHost host;
    StudySiteDesignerPage* page = open(host);
    IconButton* add = nullptr;
    for (auto* button : page->findChildren<IconButton*>()) {
        if (button->toolTip() == u"Add interaction")
            add = button;
    }
    ASSERT_NE(add, nullptr);
    add->click();
    Sheet* sheet = nullptr;
    // A default-constructed name is null, which Qt takes as matching any object name, so this
    // finds whichever sheet is open.
    ASSERT_TRUE(test::runUntil([&] { return (sheet = findNamed<Sheet>({})); }, kWait));
    buttonLabelled(sheet, u"Knowledge check"_s)->click();
    DialogCard* dialog = nullptr;
    ASSERT_TRUE(test::runUntil(
        [&] { return (dialog = findNamed<DialogCard>(u"studySiteWidgetDialog"_s)); }, kWait));
    auto* confirm = dialog->findChild<QPushButton*>(u"confirm"_s);
    EXPECT_EQ(confirm->text(), u"Add"_s);
    confirm->click(); // no title: nothing happens
    test::drainEvents();
    EXPECT_FALSE(dialog->isDone());
    dialog->findChild<QLineEdit*>(u"title"_s)->setText(u" Capital "_s);
    // One option to a line, with a leading star on a correct one. "Lyon\n*Paris" gives two
    // options, of which the one at index 1 is correct.
    dialog->findChild<QPlainTextEdit*>(u"options"_s)->setPlainText(u"Lyon\n*Paris"_s);
    confirm->click();
    ASSERT_TRUE(test::runUntil([&] { return !page->model().config().widgets.isEmpty(); }, kWait));
    const auto& quiz = page->model().config().widgets.first();
    // The title was entered with a space on either side and must be stored without them.
    EXPECT_EQ(quiz.title, u"Capital"_s);
    EXPECT_EQ(quiz.options.size(), 2);
    EXPECT_TRUE(quiz.options[1].correct);
    // Lets the panel catch up with the model before its labels are searched.
    test::drainEvents();
    bool listed = false;
    for (auto* label : page->sidePanel()->findChildren<QLabel*>())
        listed = listed || (label->isVisibleTo(page) && label->text() == u"quiz");
    EXPECT_TRUE(listed);

    // Removing asks nothing and brings back the empty list's line.
    IconButton* remove = nullptr;
    for (auto* button : page->sidePanel()->findChildren<IconButton*>()) {
        if (button->toolTip() == u"Remove interaction" && button->isVisibleTo(page))
            remove = button;
    }
    ASSERT_NE(remove, nullptr);
    remove->click();
    test::drainEvents();
    EXPECT_TRUE(page->model().config().widgets.isEmpty());
    bool emptyLine = false;
    for (auto* label : page->sidePanel()->findChildren<QLabel*>()) {
        emptyLine =
            emptyLine ||
            (label->isVisibleTo(page) &&
             label->text() == u"Add a deck, quiz, reveal, checklist, accordion, or button.");
    }
    EXPECT_TRUE(emptyLine);
}

TEST_F(StudySiteDesignerPageTest, BlockEditsGiveTheirFieldsAndKeepStyling)
{
    DesignerHost host;
    StudySiteDesignerPage* page = open(host);

    auto table = std::make_unique<notes::TableContent>(u"t"_s, 2, 2);
    table->cells = {{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    // The block is built inside the call and no one else keeps it, so the flow's own shared
    // pointer has to hold it while the dialog is open.
    detach(page->editNoteBlock(std::make_shared<notes::BlockNode>(u"tb"_s, std::move(table))),
           u"edit table"_s);
    DialogCard* dialog = nullptr;
    ASSERT_TRUE(test::runUntil(
        [&] { return (dialog = findNamed<DialogCard>(u"studySiteBlockDialog"_s)); }, kWait));
    QStringList names;
    for (auto* field : dialog->findChildren<QPlainTextEdit*>())
        names.append(field->accessibleName());
    // The title comes first, then the cells row by row, so a table of 2 by 2 gives 1 + 4 = 5
    // fields.
    EXPECT_EQ(names,
              (QStringList{u"Table title"_s, u"Cell 1"_s, u"Cell 2"_s, u"Cell 3"_s, u"Cell 4"_s}));
    // Index 0 is the title and 1 to 4 are the cells a, b, c and d, so index 4 is row 1, column 1,
    // the cell checked below.
    dialog->findChildren<QPlainTextEdit*>().at(4)->setPlainText(u"D"_s);
    dialog->findChild<QPushButton*>(u"confirm"_s)->click();
    ASSERT_TRUE(test::runUntil([&] { return host.savedBlocks.size() == 1; }, kWait));
    EXPECT_EQ(TableContent::of(*host.savedBlocks.first())->cells[1][1], u"D"_s);

    notes::AttributedText styled(u"Red words"_s);
    // "Red words" has nine characters, with indexes 0 to 8.
    styled.addAttribution(notes::ColorAttribution{0xFFFF0000u}, 0, 8);
    std::vector<notes::DocNode> nodes{notes::DocNode::paragraph(u"para"_s, styled)};
    auto block = std::make_shared<notes::BlockNode>(
        u"tx"_s, std::make_unique<notes::TextContent>(u"tc"_s, std::move(nodes),
                                                      notes::TextContent::Style{}));
    detach(page->editNoteBlock(block), u"edit text"_s);
    ASSERT_TRUE(test::runUntil(
        [&] { return (dialog = findNamed<DialogCard>(u"studySiteBlockDialog"_s)); }, kWait));
    {
        // The field sits whole above the buttons once the dialog has settled.
        auto* field = dialog->findChild<QPlainTextEdit*>();
        auto* save = dialog->findChild<QPushButton*>(u"confirm"_s);
        ASSERT_TRUE(field && save);
        // Layout may need several passes of the event loop, so the positions are polled. Both are
        // mapped to the dialog's coordinates, where the field's lower edge must not lie below the
        // button's upper edge.
        EXPECT_TRUE(test::runUntil(
            [&] {
                return field->mapTo(dialog, QPoint(0, field->height())).y() <=
                       save->mapTo(dialog, QPoint(0, 0)).y();
            },
            kWait));
    }
    dialog->findChild<QPushButton*>(u"confirm"_s)->click();
    ASSERT_TRUE(test::runUntil([&] { return host.savedBlocks.size() == 2; }, kWait));
    // Confirmed without a change, the text must come back with its colour, although it passed
    // through a plain text field that cannot show one.
    EXPECT_EQ(TextContent::of(*host.savedBlocks[1])->paragraphNode().text, styled);

    notes::BlockNode divider(u"d"_s, std::make_unique<notes::DividerContent>(u"dc"_s));
    detach(page->editNoteBlock(std::make_shared<notes::BlockNode>(std::move(divider))),
           u"edit divider"_s);
    // Checked without a wait: for a block with no text to edit, the flow must answer within the
    // call itself.
    EXPECT_EQ(page->snackBar()->textLabel()->text(), u"Edit this visual block in Mirel Notes."_s);
    // The count is still 2 from the table and the text, so the divider was not saved.
    EXPECT_EQ(host.savedBlocks.size(), 2);
}

TEST_F(StudySiteDesignerPageTest, TheWheelScrollsThePanelInsteadOfTurningItsDropDowns)
{
    DesignerHost host;
    StudySiteDesignerPage* page = open(host);
    const QList<QComboBox*> boxes = page->sidePanel()->findChildren<QComboBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    QComboBox* box = boxes.first();
    const int before = box->currentIndex();
    const QPointF at(box->width() / 2.0, box->height() / 2.0);
    // A vertical delta of -120 is one notch downwards, which would normally move a drop-down to
    // its next entry.
    QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent straight to the box and handled before the call returns, so the index can be compared
    // on the next line.
    QCoreApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->currentIndex(), before);
    EXPECT_EQ(page->model().config().font, StudySiteConfig().font);
}

TEST_F(StudySiteDesignerPageTest, TheActionsAndTheBodyFollowTheWidth)
{
    struct Case {
        int width;
        bool compact;
        bool sideBySide;
    };
    // Each bound is tested from both sides, 900 with 899 and 760 with 759. Between them, at 760 to
    // 899, the body is already stacked but the actions are not yet compact.
    const Case cases[] = {{1400, false, true}, {900, false, true}, {899, false, false},
                          {760, false, false}, {759, true, false}, {600, true, false}};
    DesignerHost host;
    StudySiteDesignerPage* page = open(host);
    // One page goes through all the widths, so this checks the change from one arrangement to the
    // next, not just the first layout. The save action is fetched again each time because its
    // button may have been replaced.
    for (const Case& c : cases) {
        navigator.resize(c.width, 880);
        test::drainEvents();
        ASSERT_EQ(page->width(), c.width);
        EXPECT_EQ(page->isCompact(), c.compact) << c.width;
        EXPECT_EQ(page->isSideBySide(), c.sideBySide) << c.width;
        // An icon button carries its name in the tooltip and a labelled one in its text, so
        // whichever is set is compared.
        EXPECT_EQ(page->saveAction()->toolTip().isEmpty() ? page->saveAction()->text()
                                                          : page->saveAction()->toolTip(),
                  c.compact ? u"Save and close"_s : u"Save"_s)
            << c.width;
        if (c.sideBySide) {
            EXPECT_EQ(page->sidePanel()->width(), StudySiteDesignerPage::kPanelWidth);
        } else {
            // When stacked, the panel takes 45 percent of the body's height, held between 240 and
            // 520. A body of 800 gives 360; one of 400 would give 180 and is raised to 240; one of
            // 1200 would give 540 and is cut to 520.
            const int bodyHeight = page->sidePanel()->parentWidget()->height();
            EXPECT_EQ(page->sidePanel()->height(),
                      std::clamp(int(std::lround(bodyHeight * 0.45)), 240, 520));
        }
    }
    // Goes back to a wide page, so that the area beside the panel is broader than the mobile
    // preview and centring can be seen.
    navigator.resize(1400, 880);
    test::drainEvents();
    Chip* mobile = nullptr;
    for (Chip* chip : page->findChildren<Chip*>()) {
        if (chip->text() == u"Mobile")
            mobile = chip;
    }
    ASSERT_NE(mobile, nullptr);
    mobile->click();
    EXPECT_EQ(page->previewMode(), StudySitePreviewMode::mobile);
    EXPECT_EQ(page->previewCard()->width(), StudySiteDesignerPage::kMobilePreviewWidth);
    const QRect area = page->previewCard()->parentWidget()->rect();
    // The narrow card must sit in the middle of its area, not at its left edge.
    EXPECT_EQ(page->previewCard()->geometry().center().x(), area.center().x());
}

} // namespace
} // namespace tavora::sites
