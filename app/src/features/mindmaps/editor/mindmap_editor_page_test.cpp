// The mind-map editor page driven through its widgets, over a real editing service.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "mindmap_editor_page.h"
#include "mindmap_editor_state.h"
#include "node_properties_panel.h"
#include "src/core/async.h"
#include "src/features/mindmaps/canvas/mindmap_canvas.h"
#include "src/features/mindmaps/mindmap_sync_limits.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"
#include "tests/support/test_support.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using tavora::test::drainEvents;
using tavora::test::runUntil;

// One call of the request's save, recorded as it arrives and before any wait on the gate, so a
// save that is still held already counts. The list keeps the call order, which lets a test pick
// out a save by its index.
struct SaveCall {
    QString title;
    Json content;
    // True when the page means to write over a newer stored map, as the "Keep mine" answer does;
    // an automatic save passes false and may be refused.
    bool overwrite;
};

// Puts the page in a shown window with a clock that moves only when a test advances it. What the
// page asks of its surroundings (save, reload, back, open a screen, downloads folder) ends in the
// members below: a test sets `nextOutcome`, `gate`, `stored` or `downloads` to steer the answers,
// and reads `saves`, `opened` and `backs` to see what the page did.
class MindMapEditorPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1100, 760);
        new QVBoxLayout(&window);
        snacks = new SnackBarHost(&window, clock);
        // The tests check isVisible(), which stays false for a child until its window has been
        // shown.
        window.show();
    }
    void TearDown() override
    {
        // The page goes before the members do, because closing it may start a save and that save
        // writes to `saves`. Left to the window's destructor it would run after `saves` is gone. A
        // test that has deleted the page itself leaves the pointer null, and deleting null does
        // nothing.
        delete page.data();
        drainEvents();
    }

    // Without content the page starts a new map that has only its root and takes the title
    // "Cells". With content, the title inside it is the one that counts. The callbacks capture the
    // fixture, so they are usable only while the test runs.
    MindmapEditorRequest request(std::optional<Json> content = std::nullopt)
    {
        MindmapEditorRequest r;
        r.title = u"Cells"_s;
        r.content = std::move(content);
        r.folderId = u"f1"_s;
        // A coroutine lambda reaches its captures through the lambda object, not through a copy in
        // the coroutine. While a save is held, the request that stores this function must
        // therefore stay alive.
        r.save = [this](QString title, Json json, Timestamp,
                        bool overwrite) -> QCoro::Task<MindmapSaveOutcome> {
            saves << SaveCall{title, json, overwrite};
            if (gate) {
                // Waits on a copy of the completer, so a test may reset `gate` in the meantime.
                // Copies share one state: completing another copy wakes this save.
                auto held = *gate;
                auto opened = held.wait();
                co_await std::move(opened);
            }
            // Read when the save ends, not when it starts: a held save reports whatever the test
            // has set by the time the gate opens.
            co_return nextOutcome;
        };
        r.reload = [this]() -> QCoro::Task<std::optional<Json>> { co_return stored; };
        return r;
    }

    // Sets the three callbacks over whatever the options hold and leaves the other options as
    // given. The window's layout makes the page a child of the window, where the dialog searches
    // look. The fixture tracks one page, so delete the old one before opening the next.
    MindMapEditorPage* open(MindmapEditorRequest r, MindMapEditorPage::Options options = {})
    {
        options.onBack = [this] { ++backs; };
        options.openScreen = [this](ScreenRequest screen) { opened << screen; };
        // Reads the member at each call, so a test can change the folder after the page is open,
        // as the failing export does.
        options.downloadsFolder = [this] { return downloads; };
        page = new MindMapEditorPage(std::move(r), clock, std::move(options));
        window.layout()->addWidget(page);
        drainEvents();
        return page;
    }

    template <typename T>
    T* only()
    {
        const auto found = window.findChildren<T*>();
        EXPECT_EQ(found.size(), 1);
        return found.value(0);
    }
    // Looks only in dialogs that are not done, since a closed dialog can remain a child of the
    // window for a while and hold a button with the same text. Null when no open dialog has the
    // button; click() reports that as a failure.
    QPushButton* button(const QString& text)
    {
        for (auto* dialog : window.findChildren<DialogCard*>())
            if (!dialog->isDone())
                for (auto* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == text)
                        return b;
        return nullptr;
    }
    // Matches any label in an open dialog, not just its heading, and the text must be equal in
    // full.
    bool dialogTitled(const QString& title)
    {
        for (auto* dialog : window.findChildren<DialogCard*>())
            if (!dialog->isDone())
                for (auto* label : dialog->findChildren<QLabel*>())
                    if (label->text() == title)
                        return true;
        return false;
    }
    // Checks first that the button is there and enabled, because a click on a disabled button does
    // nothing and the test would fail later for a less clear reason. A failed ASSERT leaves only
    // this helper; the calling test runs on.
    void click(QAbstractButton* b)
    {
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Types into the open prompt and presses Enter.
    void answerPrompt(const QString& text)
    {
        ASSERT_TRUE(runUntil([&] { return !window.findChildren<PromptDialog*>().isEmpty(); }));
        PromptDialog* dialog = window.findChildren<PromptDialog*>().first();
        // Replaces the field's whole text, including anything the prompt filled in. Setting it
        // instead of typing also allows a line break, which as a key press would submit the
        // prompt.
        dialog->field()->setText(text);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        // Lets the answer take effect and the prompt go away. The next call takes the first prompt
        // it finds without asking whether that one is done.
        drainEvents();
    }
    QString snackText() const { return snacks->textLabel()->text(); }

    // Declared before the window, hence destroyed after it: the snack bar host and the page are
    // both handed this clock.
    FakeClock clock;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    // Turns null by itself when the page is deleted, whether by a test or by TearDown.
    QPointer<MindMapEditorPage> page;
    QList<SaveCall> saves;
    MindmapSaveOutcome nextOutcome = MindmapSaveOutcome::saved;
    std::optional<Completer<bool>> gate; // holds every save while set
    // What a reload answers, as if read from the store; none until a test sets it.
    std::optional<Json> stored;
    QList<ScreenRequest> opened;
    int backs = 0;
    QString downloads;
};

TEST_F(MindMapEditorPageTest, AddNodeRenameUndoAndRedoThroughTheControls)
{
    open(request());
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 1"_s);
    EXPECT_FALSE(page->undoButton()->isEnabled());
    EXPECT_FALSE(page->redoButton()->isEnabled());
    EXPECT_FALSE(page->toolbarButton(u"Delete"_s)->isEnabled());

    // An empty label adds nothing; a label is taken as typed.
    click(page->toolbarButton(u"Add Node"_s));
    answerPrompt(QString());
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 1"_s);
    click(page->toolbarButton(u"Add Node"_s));
    answerPrompt(u" Ribosome"_s);
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 2"_s);
    EXPECT_TRUE(page->selectedLabel()->isVisible());
    // Two spaces: one belongs to "Selected: " and one is the leading space typed into the label,
    // which is kept.
    EXPECT_EQ(page->selectedLabel()->text(), u"Selected:  Ribosome"_s);
    EXPECT_TRUE(page->toolbarButton(u"Delete"_s)->isEnabled());
    EXPECT_TRUE(page->undoButton()->isEnabled());
    EXPECT_FALSE(page->redoButton()->isEnabled());

    // The properties column shows only with a node to show; the switches show their state.
    EXPECT_FALSE(page->propertiesColumn()->isVisible());
    click(page->toolbarButton(u"Properties"_s));
    EXPECT_TRUE(page->propertiesColumn()->isVisible());
    click(page->toolbarButton(u"Select"_s));
    EXPECT_TRUE(page->toolbarButton(u"Select"_s)->isChecked());
    EXPECT_FALSE(page->toolbarButton(u"Amend"_s)->isChecked());
    // A multi-selection does not count as a selected node even when it holds just one. The
    // properties and the "Selected:" text disappear, while Delete still has something to act on.
    page->state().setMultiSelection({page->state().selectedNodeId().value_or(QString())});
    EXPECT_FALSE(page->propertiesColumn()->isVisible());
    EXPECT_FALSE(page->selectedLabel()->isVisible());
    EXPECT_TRUE(page->toolbarButton(u"Delete"_s)->isEnabled());
    page->state().nodeAdded(page->state().multiSelection().values().first(), true);

    // However many steps the canvas recorded for the new node, undo takes them back and the
    // keys redo and undo them again.
    int steps = 0;
    // The check for an enabled button ends the loop when the history runs out, so a node that
    // never disappears fails the expectation below instead of looping forever.
    while (page->nodesLabel()->text() != u"Nodes: 1"_s && page->undoButton()->isEnabled()) {
        click(page->undoButton());
        ++steps;
    }
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 1"_s);
    EXPECT_TRUE(page->redoButton()->isEnabled());
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(page, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 2"_s);
    // Redo is used up after exactly `steps` presses, so the keys and the buttons work on the same
    // history, one step at a time.
    EXPECT_FALSE(page->redoButton()->isEnabled());
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(page, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 1"_s);
    // The keys reach the page from the canvas too.
    ASSERT_NE(page->canvas(), nullptr);
    page->canvas()->setFocus();
    // Starts from what the last loop left, one node and `steps` redos waiting, so the count goes
    // to 2 and then back to 1.
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(page->canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 2"_s);
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(page->canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 1"_s);

    // A rename is trimmed and saved at once; spaces only change and save nothing.
    click(page->titleButton());
    answerPrompt(u"   "_s);
    EXPECT_EQ(page->state().map().title, u"Cells"_s);
    EXPECT_TRUE(saves.isEmpty());
    click(page->titleButton());
    answerPrompt(u"  Cell parts "_s);
    EXPECT_EQ(page->state().map().title, u"Cell parts"_s);
    // The clock has not moved since the prompt was answered, so this save comes from the rename
    // and not from the autosave.
    ASSERT_TRUE(runUntil([&] { return saves.size() == 1; }));
    EXPECT_EQ(saves.first().title, u"Cell parts"_s);
    // The title travels twice, as an argument and inside the content, and the two must agree.
    EXPECT_EQ(saves.first().content.value("title", Json()), Json("Cell parts"));
    EXPECT_TRUE(page->titleButton()->text().startsWith(u"Cell parts"_s));

    // A title from outside shows on one line, its "&" as written rather than as a mnemonic.
    click(page->titleButton());
    answerPrompt(u"R&D\nnotes"_s);
    EXPECT_EQ(page->titleButton()->text(), u"R&&D notes"_s);
}

TEST_F(MindMapEditorPageTest, AddTextDeleteAndOrganiseGoThroughTheCanvasAndTheService)
{
    open(request());
    // Unlike "Add Node" this asks for no label: the node exists and is selected as soon as the
    // click returns.
    click(page->toolbarButton(u"Add Text"_s));
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 2"_s);
    const std::optional<QString> text = page->state().selectedNodeId();
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(*text, mindmap::kRootId);

    // The root stays, and stays selected.
    page->state().selectNode(mindmap::kRootId);
    click(page->toolbarButton(u"Delete"_s));
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 2"_s);
    EXPECT_EQ(page->state().selectedNodeId(), mindmap::kRootId);

    page->state().selectNode(*text);
    click(page->toolbarButton(u"Delete"_s));
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 1"_s);
    EXPECT_FALSE(page->selectedLabel()->isVisible());
    EXPECT_FALSE(page->toolbarButton(u"Delete"_s)->isEnabled());

    const int steps = page->state().service().undoCount();
    click(page->toolbarButton(u"Organise"_s));
    // Only the root is left by now, and organising still records exactly one undo step.
    EXPECT_EQ(page->state().service().undoCount(), steps + 1);
}

TEST_F(MindMapEditorPageTest, EachExportShowsItsTextAndSavesOrCopiesIt)
{
    QTemporaryDir dir;
    downloads = dir.path() + u"/Downloads"_s; // made by the save
    // File names come from this title, not from the request's "Cells". Spaces become underscores
    // and the colon and exclamation mark vanish: "Cell Biology: Part 2!" gives
    // "Cell_Biology_Part_2", followed by the format's extension.
    Json content = mindmap::MindMapData::withTitle(u"Cell Biology: Part 2!"_s).toJson();
    open(request(content));
    const mindmap::MindMapService& service = page->state().service();
    struct Case {
        QString entry;
        QString dialogTitle;
        QString file;
        QString text;
    };
    // The expected texts are taken once, before the first export. This holds because exporting
    // does not change the map.
    const std::vector<Case> cases = {
        {u"Export as JSON"_s, u"JSON Export"_s, u"Cell_Biology_Part_2.json"_s,
         service.exportToJson()},
        {u"Export as Markdown"_s, u"Markdown Export"_s, u"Cell_Biology_Part_2.md"_s,
         service.exportToMarkdown()},
        {u"Export as OPML"_s, u"OPML Export"_s, u"Cell_Biology_Part_2.opml"_s,
         service.exportToOpml()},
        {u"Export as Plain Text"_s, u"Plain Text Export"_s, u"Cell_Biology_Part_2.txt"_s,
         service.exportToPlainText()},
        {u"Export as Vazovirazeva (.mirel)"_s, u"Mirel Export"_s, u"Cell_Biology_Part_2.mirel"_s,
         service.exportToMirel()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        click(page->toolbarButton(u"Export"_s));
        ASSERT_TRUE(runUntil([&] { return dialogTitled(u"Export Mind Map"_s); }));
        click(button(c.entry));
        ASSERT_TRUE(runUntil([&] { return dialogTitled(c.dialogTitle); }));
        auto views = window.findChildren<QPlainTextEdit*>();
        // The properties panel's notes field is not the export's view.
        views.removeIf([&](QPlainTextEdit* v) { return page->propertiesPanel()->isAncestorOf(v); });
        ASSERT_EQ(views.size(), 1);
        EXPECT_EQ(views.first()->toPlainText(), c.text);
        EXPECT_TRUE(views.first()->isReadOnly());
        click(button(u"Save to File"_s));
        const QString path = downloads + u'/' + c.file;
        ASSERT_TRUE(runUntil([&] { return snackText() == u"Saved to "_s + path; }));
        EXPECT_EQ(QString::fromUtf8(tavora::test::contentOf(path)), c.text);
        // The clock stands still in this test, so the message would not time out by itself; it is
        // cleared before the next export shows its own.
        snacks->dismissCurrent();
        drainEvents();
    }

    // Copy puts the text on the clipboard.
    click(page->toolbarButton(u"Export"_s));
    ASSERT_TRUE(runUntil([&] { return dialogTitled(u"Export Mind Map"_s); }));
    click(button(u"Export as Markdown"_s));
    ASSERT_TRUE(runUntil([&] { return dialogTitled(u"Markdown Export"_s); }));
    click(button(u"Copy"_s));
    ASSERT_TRUE(runUntil([&] { return snackText() == u"Copied to clipboard"_s; }));
    EXPECT_EQ(QApplication::clipboard()->text(), service.exportToMarkdown());
    snacks->dismissCurrent();

    // A folder that cannot be made: a red message with the reason.
    QFile blocker(dir.path() + u"/file"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Asks for a folder below a plain file, which no file system call can create.
    downloads = blocker.fileName() + u"/Downloads"_s;
    click(page->toolbarButton(u"Export"_s));
    ASSERT_TRUE(runUntil([&] { return dialogTitled(u"Export Mind Map"_s); }));
    click(button(u"Export as JSON"_s));
    ASSERT_TRUE(runUntil([&] { return dialogTitled(u"JSON Export"_s); }));
    click(button(u"Save to File"_s));
    ASSERT_TRUE(runUntil([&] { return snackText().startsWith(u"Save failed: "_s); }));
    ASSERT_TRUE(snacks->queue().current());
    EXPECT_TRUE(snacks->queue().current()->message.error);
}

TEST_F(MindMapEditorPageTest, AutosaveWritesOnlyChangesAndAsksWhenTheStoredMapIsNewer)
{
    open(request());
    // Idle: nothing is written however long the page stays open.
    clock.advance(16s);
    EXPECT_TRUE(saves.isEmpty());

    // Edits through the service and not through a control: the page has to notice changes whoever
    // makes them.
    page->state().service().addNode(u"Nucleus"_s, mindmap::kRootId, QString());
    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return saves.size() == 1; }));
    // Two more intervals: a change that has been saved is not written a second time.
    clock.advance(10s);
    drainEvents();
    EXPECT_EQ(saves.size(), 1);

    // "Lines" is stored with the map and saved at once.
    click(page->toolbarButton(u"Lines"_s));
    // Arrives without advancing the clock, so the switch itself started the save.
    ASSERT_TRUE(runUntil([&] { return saves.size() == 2; }));
    EXPECT_TRUE(page->toolbarButton(u"Lines"_s)->isChecked());
    EXPECT_EQ(saves.last().content["metadata"].value("cleanMode", Json()), Json(true));

    // Someone else stored the map meanwhile: the page stops and asks.
    nextOutcome = MindmapSaveOutcome::newerElsewhere;
    page->state().service().addNode(u"Wall"_s, mindmap::kRootId, QString());
    clock.advance(5s);
    ASSERT_TRUE(
        runUntil([&] { return dialogTitled(u"This mind map was changed somewhere else."_s); }));
    page->state().service().addNode(u"Vacuole"_s, mindmap::kRootId, QString());
    clock.advance(15s);
    drainEvents();
    // The three are Nucleus, "Lines" and the refused save with Wall. Vacuole waits, because
    // nothing is saved while the question is open.
    EXPECT_EQ(saves.size(), 3);
    // "Keep mine" writes over theirs.
    nextOutcome = MindmapSaveOutcome::saved;
    click(button(u"Keep mine"_s));
    ASSERT_TRUE(runUntil([&] { return saves.size() == 4; }));
    EXPECT_TRUE(saves.last().overwrite);
    EXPECT_FALSE(saves.at(2).overwrite);

    // "Load theirs" shows the stored map in place of this one.
    auto theirs = mindmap::MindMapData::withTitle(u"Theirs"_s);
    // Has to be set before "Load theirs" is clicked, since the reload returns it.
    stored = theirs.toJson();
    nextOutcome = MindmapSaveOutcome::newerElsewhere;
    page->state().rename(u"Mine"_s);
    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return button(u"Load theirs"_s) != nullptr; }));
    click(button(u"Load theirs"_s));
    ASSERT_TRUE(runUntil([&] { return page->state().map().title == u"Theirs"_s; }));
    EXPECT_EQ(page->nodesLabel()->text(), u"Nodes: 1"_s);
    // The switch follows the map, and the loaded one was stored without clean lines.
    EXPECT_FALSE(page->toolbarButton(u"Lines"_s)->isChecked());
    ASSERT_NE(page->canvas(), nullptr);
    const int before = int(saves.size());
    clock.advance(15s);
    drainEvents();
    // A map that was just loaded counts as saved, so three more intervals write nothing.
    EXPECT_EQ(saves.size(), before);

    // Closing saves what changed since, and only that.
    nextOutcome = MindmapSaveOutcome::saved;
    page->state().service().addNode(u"Golgi"_s, mindmap::kRootId, QString());
    // The page is gone when this returns, yet its closing save still has to reach the callback,
    // which is why the next line waits for it.
    delete page.data();
    ASSERT_TRUE(runUntil([&] { return saves.size() == before + 1; }));
    EXPECT_EQ(saves.last().title, u"Theirs"_s);
}

TEST_F(MindMapEditorPageTest, BackSavesChangesFirstAndTheAssistantGetsTheMapsScope)
{
    open(request());
    // Nothing changed: back leaves at once and writes nothing.
    click(page->backButton());
    // Leaving only raises the counter here; the page stays open, so the same page can be left
    // again below.
    ASSERT_TRUE(runUntil([&] { return backs == 1; }));
    EXPECT_TRUE(saves.isEmpty());

    page->state().service().addNode(u"Nucleus"_s, mindmap::kRootId, QString());
    nextOutcome = MindmapSaveOutcome::failed;
    click(page->backButton());
    ASSERT_TRUE(runUntil([&] { return saves.size() == 1; }));
    drainEvents();
    EXPECT_EQ(backs, 1); // a failed save keeps the page open, and says so
    EXPECT_TRUE(snackText().startsWith(u"Could not save the mind map."_s));
    // After a failed save the second press leaves without another try: the count of saves stays at
    // one, and the steps below build on that.
    click(page->backButton());
    ASSERT_TRUE(runUntil([&] { return backs == 2; }));

    // Back during an automatic save waits for it, and writes again only what it missed.
    nextOutcome = MindmapSaveOutcome::saved;
    gate = Completer<bool>();
    page->state().service().addNode(u"Wall"_s, mindmap::kRootId, QString());
    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return saves.size() == 2; }));
    click(page->backButton());
    // Made while the save with Wall is held, so that save lacks it and a further one is needed
    // before the page may close.
    page->state().service().addNode(u"Vacuole"_s, mindmap::kRootId, QString());
    drainEvents();
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(saves.size(), 2);
    auto held = *gate;
    // Emptied before the held save is released; otherwise the follow-up save would wait on the
    // gate as well. The copy in `held` still reaches the waiting one.
    gate.reset();
    held.complete(true);
    ASSERT_TRUE(runUntil([&] { return backs == 3; }));
    ASSERT_EQ(saves.size(), 3);
    // The root, Nucleus, Wall and Vacuole.
    EXPECT_EQ(mindmap::MindMapData::fromJson(saves.last().content).nodeCount(), 4);

    click(page->askMirelButton());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().screen, QString::fromLatin1(screens::kAssistant));
    EXPECT_EQ(opened.first().text(u"scope"_s), u"mindmap:"_s + page->state().map().id);
    EXPECT_EQ(opened.first().text(u"title"_s), u"Cells"_s);
}

// A map past what one sync request carries is never handed to the store, whose sync would
// fail on every try: the user is told, and the map saves again once it is small enough.
TEST_F(MindMapEditorPageTest, AMapTooLargeToSyncIsKeptUnsavedAndSaidSo)
{
    open(request());
    mindmap::MindMapService& service = page->state().service();
    const std::optional<mindmap::MindMapNode> node =
        service.addNode(u"Notes"_s, mindmap::kRootId, QString());
    ASSERT_TRUE(node);
    // The text alone takes up the whole limit, one byte for each "n", so the rest of the map's
    // JSON pushes it over.
    service.updateNode(node->id, {.textBlock = QString(kMaxSyncedMapBytes, u'n')});
    clock.advance(5s);
    drainEvents();
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_EQ(snackText(), kMapTooLargeToSyncText);
    snacks->dismissCurrent();
    drainEvents();
    // With no message showing, a repeated one would be noticed after the next edit.
    ASSERT_EQ(snacks->queue().current(), nullptr);

    // Still too large after another edit: still not saved, and not said again.
    service.addNode(u"More"_s, mindmap::kRootId, QString());
    clock.advance(5s);
    drainEvents();
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_EQ(snacks->queue().current(), nullptr);

    // Back says why it cannot save; a second press leaves without saving.
    click(page->backButton());
    drainEvents();
    EXPECT_EQ(backs, 0);
    // Only the beginning is compared, because the back button may add its own words to the
    // autosave's message.
    EXPECT_TRUE(snackText().startsWith(kMapTooLargeToSyncText)) << snackText().toStdString();
    EXPECT_TRUE(saves.isEmpty());

    // Cut back under the limit, the map saves as before.
    service.updateNode(node->id, {.textBlock = QString(1000, u'n')});
    clock.advance(5s);
    ASSERT_TRUE(runUntil([&] { return saves.size() == 1; }));
    // The root, Notes and More: the edit made while the map was too large is saved too.
    EXPECT_EQ(mindmap::MindMapData::fromJson(saves.last().content).nodeCount(), 3);
}

TEST_F(MindMapEditorPageTest, AskMirelOffersTheMapAndWithdrawsItOnlyWhenStillItsOwn)
{
    // Outlives both pages, as it must: each page withdraws its handle from it on closing.
    AgentEditorContext context;
    for (const bool replacedMeanwhile : {false, true}) {
        SCOPED_TRACE(replacedMeanwhile ? "another editor replaced it" : "still its own");
        MindMapEditorPage::Options options;
        options.agentContext = &context;
        open(request(), std::move(options));
        page->state().service().addNode(u"Nucleus"_s, mindmap::kRootId, QString());
        click(page->askMirelButton());

        const std::shared_ptr<OpenDocHandle> handle = context.openMindmap();
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle, page->mirelHandle());
        EXPECT_EQ(handle->id, page->state().map().id);
        EXPECT_EQ(handle->title(), u"Cells"_s);
        EXPECT_EQ(handle->content(), page->state().service().exportToMarkdown());
        EXPECT_TRUE(handle->content().contains(u"Nucleus"_s));
        EXPECT_EQ(handle->folderId, std::optional<QString>(u"f1"_s));
        // The handle offers the map for reading only; its three callbacks for applying or
        // configuring something stay empty.
        EXPECT_FALSE(handle->applyMarkdown || handle->studySiteConfig ||
                     handle->applyStudySiteJson);
        EXPECT_EQ(opened.last().text(u"scope"_s), u"mindmap:"_s + handle->id);

        const auto other = std::make_shared<OpenDocHandle>();
        if (replacedMeanwhile)
            context.setOpenMindmap(other);
        delete page.data();
        drainEvents();
        // On closing, the page clears the slot only if its own handle is still there. The first
        // round ends with null, the second with the other editor's handle untouched.
        EXPECT_EQ(context.openMindmap(), replacedMeanwhile ? other : nullptr);
        // A handle that outlives its editor reads nothing.
        EXPECT_TRUE(handle->content().isEmpty());
    }
}

TEST_F(MindMapEditorPageTest, AnUnreadableMapIsNeverSaved)
{
    // A number where the title's text belongs makes the stored map unreadable, so the page opens
    // with an empty one. The edit that follows would be saved in any other test; here autosave,
    // back and closing each get their chance and must all pass it up.
    open(request(Json{{"title", 42}}));
    page->state().service().addNode(u"Nucleus"_s, mindmap::kRootId, QString());
    clock.advance(10s);
    click(page->backButton());
    ASSERT_TRUE(runUntil([&] { return backs == 1; }));
    delete page.data();
    drainEvents();
    EXPECT_TRUE(saves.isEmpty());
}

TEST_F(MindMapEditorPageTest, ThePropertiesPanelEditsTheSelectedNodeOnceAnEditEnds)
{
    open(request());
    click(page->toolbarButton(u"Add Node"_s));
    answerPrompt(u"Golgi"_s);
    const QString id = page->state().selectedNodeId().value_or(QString());
    click(page->toolbarButton(u"Properties"_s));
    ASSERT_TRUE(page->propertiesColumn()->isVisible());
    NodePropertiesPanel* panel = page->propertiesPanel();
    EXPECT_EQ(panel->labelField()->text(), u"Golgi"_s);

    const int steps = page->state().service().undoCount();
    QTest::keyClicks(panel->labelField(), u" body"_s);
    // Typing alone records nothing. Enter turns the whole edit into one undo step, not one for
    // each letter.
    EXPECT_EQ(page->state().service().undoCount(), steps);
    QTest::keyClick(panel->labelField(), Qt::Key_Return);
    EXPECT_EQ(page->state().service().undoCount(), steps + 1);
    EXPECT_EQ(page->state().map().node(id)->label, u"Golgi body"_s);
    EXPECT_EQ(page->selectedLabel()->text(), u"Selected: Golgi body"_s);

    // Typing left in the field when the selection moves goes to the node it was typed for.
    QTest::keyClicks(panel->labelField(), u"!"_s);
    page->state().selectNode(mindmap::kRootId);
    // Looked up by the old node's id, since the selection has already moved on to the root.
    EXPECT_EQ(page->state().map().node(id)->label, u"Golgi body!"_s);
    EXPECT_EQ(panel->labelField()->text(), page->state().map().rootNode().label);

    // The colour dialog marks the current swatch and applies a chosen one; the tag prompt adds
    // what was typed.
    click(panel->colourButton(false));
    ASSERT_TRUE(runUntil([&] { return dialogTitled(u"Select Background Color"_s); }));
    DialogCard* dialog = panel->colourDialog();
    ASSERT_TRUE(dialog);
    QAbstractButton* pink = nullptr;
    // Swatches are found by their accessible name, which is the colour's hex code. If none
    // matches, click() fails on the null pointer.
    for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->accessibleName() == u"#FFCDD2"_s)
            pink = b;
    click(pink);
    // Takes either sign of closing, since the panel may have dropped the dialog already or still
    // hold it as done.
    ASSERT_TRUE(
        runUntil([&] { return !panel->colourDialog() || panel->colourDialog()->isDone(); }));
    // The root was selected above, so the colour and the tag go to it and not to "Golgi body!".
    EXPECT_EQ(page->state().map().rootNode().style.backgroundColor, u"#FFCDD2"_s);
    click(panel->addTagButton());
    answerPrompt(u"exam"_s);
    EXPECT_EQ(page->state().map().rootNode().tags, QStringList{u"exam"_s});
}

} // namespace
} // namespace tavora::mindmaps
