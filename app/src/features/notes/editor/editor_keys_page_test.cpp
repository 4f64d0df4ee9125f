/*
 * Drives the notes editor with key presses and clicks in a shown window and checks what they do to
 * the document, the command palette and the shortcuts sheet. Each test first calls open(), which
 * builds a host window around the editor and types "Cells divide" into the first text block; later
 * steps find that block again by its id. focusText() brings the keyboard back to it, and press()
 * sends a key to whatever has the focus inside the editor. Focus and the palette's widget can lag
 * behind the state, so tests wait for them with runUntil before typing on.
 */
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "../canvas/editor_page_fixture.h"
#include "../canvas/text_block_view.h"
#include "editor_commands.h"
#include "panels/command_palette.h"
#include "panels/editor_toolbar.h"
#include "panels/keyboard_shortcuts_sheet.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// The editor of a new note with pictures and files picked without dialogs, inside a host
// window that has its own Ctrl+K.
class EditorKeysTest : public canvas::EditorPageFixture {
protected:
    // Returns false at the first step that fails, so a test's ASSERT_TRUE(open()) stops it before
    // it uses a half-built page.
    bool open()
    {
        // A small real picture on disk. Both pickers below answer with its path, so commands that
        // ask for an image or a file finish without a dialog.
        picture = dir.path() + QStringLiteral("/cell.png");
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        if (!image.save(picture))
            return false;
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        outside = new QLineEdit(host.get());
        layout->addWidget(outside);
        windowPalette = new QAction(host.get());
        windowPalette->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_K));
        // With this context the shortcut is live while the focus is anywhere inside the host, the
        // editor included. Ctrl+K therefore reaches the window unless the editor takes the key
        // first, and that is what the windowKeys counts check.
        windowPalette->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        host->addAction(windowPalette);
        state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
        NotesEditorPage::Options options{.onBack = [] {}, .createNew = true};
        // The page works with a pointer to the fixture's store. The store is a member, so it
        // outlives the page, which TearDown destroys.
        options.imageStore = &store;
        options.pickImagePaths = [this] { return QStringList{picture}; };
        options.pickFilePath = [this] { return picture; };
        page = std::make_unique<NotesEditorPage>(state, options);
        layout->addWidget(page.get(), 1);
        host->resize(1000, 800);
        host->show();
        // Widgets get keyboard focus only in the active window. Without this the hasFocus checks
        // would fail and the shortcuts would not fire.
        QApplication::setActiveWindow(host.get());
        // The page has to be ready before its first block can be looked up by id.
        if (!runUntil([&] { return page->isReady(); }))
            return false;
        QCoreApplication::processEvents();
        textId = state->activeBlockId().value_or(QString());
        canvas::TextBlockView* view = page->canvasArea()->textViewFor(textId);
        if (!view)
            return false;
        view->focusAtEnd();
        QTest::keyClicks(view->editor(), QStringLiteral("Cells divide"));
        // Saved, so that undoing later edits comes back to this text.
        return savedNow();
    }

    void TearDown() override
    {
        // The layout made the page a child of the host. Deleting the host first would delete the
        // page with it, and the page's unique_ptr would then delete it a second time.
        page.reset();
        host.reset();
    }

    // The first text block active, its whole text selected, and the keyboard in it.
    canvas::TextBlockView* focusText()
    {
        // An open palette keeps the keyboard in its search field, so it is closed before the text
        // is focused.
        if (state->palette().isOpen())
            state->palette().close();
        QCoreApplication::processEvents();
        canvas::TextBlockView* view = page->canvasArea()->textViewFor(textId);
        if (!view)
            return nullptr;
        // As a tap on it would: inserted blocks took the active place.
        state->onBlockFocused(textId);
        view->editor()->setFocus();
        // A fresh selection, reported as the user would make it.
        QTextCursor cursor = view->editor()->textCursor();
        // Collapsing the selection to the start makes the next step a change, even if the whole
        // text was already selected. Setting the same selection again would give no signal.
        cursor.setPosition(0);
        view->editor()->setTextCursor(cursor);
        QCoreApplication::processEvents();
        // The anchor stays at 0 while the position moves to the end, so for "Cells divide" the
        // selection runs from 0 to 12. Keys typed now would replace the text; tests that add to it
        // first move the caret to the end.
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        view->editor()->setTextCursor(cursor);
        QCoreApplication::processEvents();
        return view;
    }

    // Presses the keys as a keyboard reports them: a shifted digit by its symbol.
    void press(QKeyCombination keys)
    {
        // Keys go to the focused widget if it lies inside the page, otherwise to the page itself.
        // This helper therefore can't reach the field outside the editor.
        QWidget* target = QApplication::focusWidget();
        if (!target || !page->isAncestorOf(target))
            target = page.get();
        int key = keys.key();
        if (keys.keyboardModifiers() & Qt::ShiftModifier) {
            // Only the key is exchanged and the modifiers stay: Ctrl+Shift+7 arrives as Ctrl+Shift
            // with Key_Ampersand. Letters are not in the table and pass unchanged. The pairs
            // follow the US layout.
            static const std::map<int, int> kShifted = {
                {Qt::Key_1, Qt::Key_Exclam},     {Qt::Key_2, Qt::Key_At},
                {Qt::Key_3, Qt::Key_NumberSign}, {Qt::Key_4, Qt::Key_Dollar},
                {Qt::Key_5, Qt::Key_Percent},    {Qt::Key_6, Qt::Key_AsciiCircum},
                {Qt::Key_7, Qt::Key_Ampersand},  {Qt::Key_8, Qt::Key_Asterisk},
                {Qt::Key_9, Qt::Key_ParenLeft},  {Qt::Key_0, Qt::Key_ParenRight},
                {Qt::Key_Equal, Qt::Key_Plus},   {Qt::Key_Minus, Qt::Key_Underscore},
            };
            if (const auto it = kShifted.find(key); it != kShifted.end())
                key = it->second;
        }
        QTest::keyClick(target, Qt::Key(key), keys.keyboardModifiers());
        // Runs what the key has posted, so callers can check the result right away.
        QCoreApplication::processEvents();
    }

    // Everything a command can change: the document, the panels, the palette, the history.
    QString fingerprint()
    {
        // The save time aside, which changes with every encoding.
        QString document = QString::fromUtf8(PersistenceService::encode(state->pages()));
        // The pattern stops at the next quote, so it removes just this one field and leaves the
        // rest of the document to be compared.
        document.remove(QRegularExpression(QStringLiteral("\"savedAt\":\"[^\"]*\"")));
        // One string makes a single comparison enough. A command that only opens the navigator
        // leaves the document alone but turns nav=0 into nav=1. Caret and selection are not part
        // of it, so a key that only moves the caret counts as no change.
        return document + QStringLiteral("|nav=%1|insp=%2|pal=%3|hist=%4|find=%5")
                              .arg(state->navigatorShown())
                              .arg(page->inspectorShown())
                              .arg(state->palette().isOpen())
                              .arg(state->document().history().position())
                              .arg(state->find().isOpen());
    }

    ImageStore store{clock, docs};
    QString picture;
    std::unique_ptr<QWidget> host;
    // This field and the action below are children of the host, so both pointers dangle once
    // TearDown has reset it.
    QLineEdit* outside = nullptr;
    QAction* windowPalette = nullptr;
    // The id is kept instead of a view or node pointer, because editing can rebuild views and move
    // nodes. Tests look the block up again each time.
    QString textId;
};

TEST_F(EditorKeysTest, EveryBindingReachesItsCommandOnThePage)
{
    ASSERT_TRUE(open());
    QSignalSpy windowKeys(windowPalette, &QAction::triggered);
    using C = EditorCommand;
    // What a command needs so that running it shows.
    const auto edited = [this] {
        // A spacer is a change that leaves the text alone, and saving it gives undo a step to take
        // back.
        state->inserting().insertSpacerBlock();
        // A failed ASSERT inside a lambda returns from the lambda only. It is recorded as a
        // failure, but the loop below goes on.
        ASSERT_TRUE(savedNow());
    };
    // Undo needs a step, redo needs one that was undone, and a block type shows only when the
    // block had another type before: body text for the headings, a heading for body text. The
    // other commands change something without preparation.
    const std::map<C, std::function<void()>> prepare = {
        {C::undo, edited},
        {C::redo,
         [&] {
             edited();
             state->document().triggerUndo();
         }},
        {C::heading1, [this] { state->blocks().changeBlockType(QStringLiteral("body")); }},
        {C::heading2, [this] { state->blocks().changeBlockType(QStringLiteral("body")); }},
        {C::bodyText, [this] { state->blocks().changeBlockType(QStringLiteral("h1")); }},
    };
    // Rows run one after another on the same note, and nothing resets it in between. Each row is
    // therefore compared with the state just before its own key, not with a fixed result.
    for (const EditorKeyRow& row : editorKeyTable()) {
        const QString name =
            editorKeysLabel(row.keys) + QStringLiteral(" → ") + editorActionName(row.action);
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(focusText(), nullptr);
        if (const auto it = prepare.find(row.action.command); it != prepare.end()) {
            it->second();
            // Preparing may have made another block active, such as the spacer, so the text is
            // focused and selected again.
            ASSERT_NE(focusText(), nullptr);
        }
        // Taken after the preparation, so that its changes can't pass for the key's.
        const QString before = fingerprint();
        press(row.keys);
        EXPECT_NE(fingerprint(), before) << "nothing happened";
    }
    // None of them reached the window around the editor.
    EXPECT_EQ(windowKeys.count(), 0);
}

TEST_F(EditorKeysTest, CtrlKOpensTheEditorsPaletteInsideAndTheWindowsOutside)
{
    ASSERT_TRUE(open());
    QSignalSpy windowKeys(windowPalette, &QAction::triggered);
    QSignalSpy tour(state, &NotesEditorState::tutorialEvent);
    ASSERT_NE(focusText(), nullptr);
    press(QKeyCombination(Qt::ControlModifier, Qt::Key_K));
    EXPECT_TRUE(state->palette().isOpen());
    EXPECT_FALSE(state->palette().slashMode());
    ASSERT_TRUE(
        runUntil([&] { return page->commandPalette() && page->commandPalette()->isVisible(); }));
    // Exactly one event: opening by key is reported once, under the name used for commands, not
    // for a slash.
    EXPECT_EQ(tour.count(), 1);
    EXPECT_EQ(tour.at(0).at(0).toString(), QStringLiteral("commandsOpened"));
    // Inside the open palette the key does nothing, and still not the window's.
    ASSERT_TRUE(runUntil([&] { return page->commandPalette()->searchField()->hasFocus(); }));
    press(QKeyCombination(Qt::ControlModifier, Qt::Key_K));
    EXPECT_TRUE(state->palette().isOpen());
    EXPECT_EQ(windowKeys.count(), 0);

    // An extra key held fires nothing of the editor's.
    QTest::keyClick(page->commandPalette()->searchField(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return !page->commandPalette(); }));
    ASSERT_NE(focusText(), nullptr);
    const QString before = fingerprint();
    // The editor matches modifiers exactly, so Ctrl+Shift+K is not taken for Ctrl+K. Comparing the
    // fingerprint shows that no other command ran either.
    press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K));
    EXPECT_EQ(fingerprint(), before);

    outside->setFocus();
    QCoreApplication::processEvents();
    // Sent straight to the field, since press() would redirect it to the page. The count goes from
    // 0 to 1, which also proves that the window's shortcut works and that the zeros before it mean
    // something.
    QTest::keyClick(outside, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(windowKeys.count(), 1);
    EXPECT_FALSE(state->palette().isOpen());
}

TEST_F(EditorKeysTest, FieldsOfTheirOwnUndoTheirOwnTyping)
{
    ASSERT_TRUE(open());
    auto* title = qobject_cast<QLineEdit*>(page->canvasArea()->titleField());
    ASSERT_NE(title, nullptr);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Mitosis"));
    ASSERT_EQ(title->text(), QStringLiteral("Mitosis"));
    // The document's history position before the undo. If Ctrl+Z ran the editor's undo instead of
    // the field's, this number would move.
    const int position = state->document().history().position();
    QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
    // Only checks that the typing was taken back, not which text came back, since the field
    // decides how much one undo covers.
    EXPECT_NE(title->text(), QStringLiteral("Mitosis"));
    EXPECT_EQ(state->document().history().position(), position);
    // The editor's other keys still work there.
    QTest::keyClick(title, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(state->navigatorShown());
}

TEST_F(EditorKeysTest, ASlashOpensThePaletteWhoseChoiceReplacesTheSlash)
{
    ASSERT_TRUE(open());
    QSignalSpy tour(state, &NotesEditorState::tutorialEvent);
    canvas::TextBlockView* view = page->canvasArea()->textViewFor(textId);
    view->focusAtEnd();
    // The slash goes right after "Cells divide". A selection left from before would be replaced by
    // it, so the caret was put at the end first.
    QTest::keyClicks(view->editor(), QStringLiteral("/"));
    ASSERT_TRUE(state->palette().isOpen());
    ASSERT_TRUE(state->palette().slashMode());
    CommandPalette* palette = nullptr;
    ASSERT_TRUE(runUntil([&] {
        palette = page->commandPalette();
        return palette && palette->searchField()->hasFocus();
    }));
    // Typing goes on in the palette; with three matches and the second selected, another
    // letter selects the first match again.
    QTest::keyClicks(palette->searchField(), QStringLiteral("div"));
    ASSERT_TRUE(palette->listedTitles().contains(QStringLiteral("Divider")));
    // Moves the selection to the second row, so the next letter has something to reset. Without
    // this step the check for row 0 would pass even if typing never touched the selection.
    QTest::keyClick(palette->searchField(), Qt::Key_Down);
    QTest::keyClicks(palette->searchField(), QStringLiteral("i"));
    EXPECT_EQ(palette->model().selected(), 0);
    // Return runs the selected row, so the first title must be the divider before the key is
    // pressed.
    ASSERT_EQ(palette->listedTitles().value(0), QStringLiteral("Divider"));
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    QCoreApplication::processEvents();

    EXPECT_FALSE(state->palette().isOpen());
    // The slash is gone and the text is as it was, so choosing a command removes what opened the
    // palette.
    EXPECT_EQ(TextContent::of(*state->findBlockById(textId))->plainText(),
              QStringLiteral("Cells divide"));
    const auto& nodes = state->currentPage()->nodes;
    ASSERT_GE(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].id, textId);
    EXPECT_EQ(nodes[1].type, BlockType::divider);
    // Other tutorial events may arrive in between, so only those starting with "slash" are kept,
    // in the order they came.
    QStringList events;
    for (const QList<QVariant>& e : tour)
        if (e.at(0).toString().startsWith(QStringLiteral("slash")))
            events << e.at(0).toString();
    EXPECT_EQ(events, (QStringList{"slashOpened", "slashInserted"}));
    EXPECT_TRUE(runUntil([&] { return !page->commandPalette(); }));

    // From the toolbar's palette the same choice is no slash insertion.
    tour.clear();
    state->palette().openCommands();
    ASSERT_TRUE(runUntil([&] { return page->commandPalette() != nullptr; }));
    QTest::keyClicks(page->commandPalette()->searchField(), QStringLiteral("divider"));
    QTest::keyClick(page->commandPalette()->searchField(), Qt::Key_Return);
    // Only the slash insertion is ruled out here; other events are allowed.
    for (const QList<QVariant>& e : tour)
        EXPECT_NE(e.at(0).toString(), QStringLiteral("slashInserted"));
}

// Each block command chosen after a slash acts on the block the slash was typed in, also when
// a later block was made since: a heading turns it, a new block comes right after it.
TEST_F(EditorKeysTest, ASlashCommandActsOnTheBlockOfTheSlash)
{
    ASSERT_TRUE(open());
    // Walks the attribution spans of every node and returns the level of the last heading found,
    // or 0 for a block without one.
    const auto headingOf = [](const BlockNode& block) {
        int level = 0;
        for (const DocNode& node : TextContent::of(block)->document.nodes())
            for (const AttributionSpan& span : node.text.spans())
                if (const auto* h = std::get_if<HeadingAttribution>(&span.attribution))
                    level = h->value;
        return level;
    };
    struct Case {
        const char* query;
        const char* title;
        // 0 marks a case that inserts a block, and the loop below branches on it.
        int heading; // else a new block of `type` right after the slash's
        BlockType type;
    };
    // Both lists expect BlockType::text, because a list is a text block with another style. What
    // proves the insert for them is that the second node is not the later block.
    const std::vector<Case> cases{
        {"heading 1", "Heading 1", 1, BlockType::text},
        {"heading 2", "Heading 2", 2, BlockType::text},
        {"bullet", "Bullet list", 0, BlockType::text},
        {"numbered", "Numbered list", 0, BlockType::text},
        {"table", "Table", 0, BlockType::table},
        {"quote", "Quote", 0, BlockType::quote},
        {"code block", "Code block", 0, BlockType::code},
        {"divider", "Divider", 0, BlockType::divider},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A later block with text, made (and so active) before the slash is typed.
        ASSERT_NE(focusText(), nullptr);
        state->inserting().insertTextBlock();
        const QString later = state->activeBlockId().value_or(QString());
        // Waits until the new block has the keyboard, otherwise "A1" would land in the first block
        // and spoil its text check.
        ASSERT_TRUE(runUntil([&] {
            canvas::TextBlockView* v = page->canvasArea()->textViewFor(later);
            return v && v->editor()->hasFocus();
        }));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A1"));
        canvas::TextBlockView* view = page->canvasArea()->textViewFor(textId);
        ASSERT_NE(view, nullptr);
        // A click at the caret makes this block active the way a user would, instead of calling
        // the state directly. Moving to the end afterwards puts the slash behind the text.
        QTest::mouseClick(view->editor()->viewport(), Qt::LeftButton, {},
                          view->editor()->cursorRect(view->editor()->textCursor()).center());
        view->focusAtEnd();
        QCoreApplication::processEvents();
        QTest::keyClicks(view->editor(), QStringLiteral("/"));
        CommandPalette* palette = nullptr;
        ASSERT_TRUE(runUntil([&] {
            palette = page->commandPalette();
            return palette && palette->searchField()->hasFocus();
        }));
        QTest::keyClicks(palette->searchField(), QString::fromUtf8(c.query));
        // Checks the selected row and not just the list, because that is the one Return runs.
        ASSERT_EQ(palette->listedTitles().value(palette->model().selected()),
                  QString::fromUtf8(c.title));
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
        QCoreApplication::processEvents();

        const BlockNode* block = state->findBlockById(textId);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(TextContent::of(*block)->plainText(), QStringLiteral("Cells divide"));
        const auto& nodes = state->currentPage()->nodes;
        ASSERT_GE(nodes.size(), 2u);
        EXPECT_EQ(nodes[0].id, textId);
        if (c.heading) {
            EXPECT_EQ(headingOf(*block), c.heading);
            // A heading changes the block in place, so the later block is still second.
            EXPECT_EQ(nodes[1].id, later);
        } else {
            EXPECT_EQ(headingOf(*block), 0);
            // The new block stands between the two. Had the command gone by the block made last,
            // the later block would still be second.
            EXPECT_NE(nodes[1].id, later);
            EXPECT_EQ(nodes[1].type, c.type);
        }
        // Back to one plain block for the next case.
        while (state->currentPage()->nodes.size() > 1)
            state->blocks().deleteBlock(state->currentPage()->nodes.back().id);
        // changeBlockType takes no block id, so the first block must be active again before its
        // heading is turned back into body text.
        focusText();
        state->blocks().changeBlockType(QStringLiteral("body"));
    }
}

TEST_F(EditorKeysTest, ASlashWithTextAfterItListsItsMatchesAtOnce)
{
    ASSERT_TRUE(open());
    // Opens the palette through the state, with the text that would follow the slash. No slash is
    // typed, so the document stays as it is.
    state->palette().openSlash(textId, QStringLiteral("chart"));
    CommandPalette* palette = nullptr;
    ASSERT_TRUE(runUntil([&] {
        palette = page->commandPalette();
        return palette && palette->isVisible();
    }));
    EXPECT_EQ(palette->searchField()->text(), QStringLiteral("chart"));
    // 5 is the length of "chart": the caret stands behind the text, and further typing extends the
    // search instead of going in front of it.
    EXPECT_EQ(palette->searchField()->cursorPosition(), 5);
    EXPECT_EQ(palette->listedTitles().value(0), QStringLiteral("Data chart"));
    for (const QString& title : palette->listedTitles())
        EXPECT_FALSE(title.isEmpty());

    // Enter with nothing listed leaves the palette open; a tap on the dim layer closes it
    // and leaves the typed text alone.
    QTest::keyClicks(palette->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(palette->emptyLabel()->isVisible());
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    EXPECT_TRUE(state->palette().isOpen());
    // A point close to the corner of the palette's widget, which lies on the dim layer and outside
    // the panel.
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(state->palette().isOpen());
    EXPECT_TRUE(runUntil([&] { return !page->commandPalette(); }));
}

TEST_F(EditorKeysTest, EscapeLeavesTheSlashAndGivesTheKeyboardBack)
{
    ASSERT_TRUE(open());
    canvas::TextBlockView* view = page->canvasArea()->textViewFor(textId);
    view->focusAtEnd();
    QTest::keyClicks(view->editor(), QStringLiteral("/"));
    ASSERT_TRUE(runUntil([&] {
        return page->commandPalette() && page->commandPalette()->searchField()->hasFocus();
    }));
    QTest::keyClick(page->commandPalette()->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(state->palette().isOpen());
    // Escape keeps the slash as ordinary text, unlike choosing a command, which removes it.
    EXPECT_EQ(TextContent::of(*state->findBlockById(textId))->plainText(),
              QStringLiteral("Cells divide/"));
    // Looked up again, since the view may have been rebuilt while the palette was open. The focus
    // check then applies to the view now on the page.
    view = page->canvasArea()->textViewFor(textId);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(runUntil([&] { return view->editor()->hasFocus(); }));
}

// A code block or a quote chosen in the palette or after a slash, and an equation from the
// insert menu, take the keys typed right after.
TEST_F(EditorKeysTest, ANewBlockWithAFieldTakesTheTypingAtOnce)
{
    ASSERT_TRUE(open());
    // Waits for the search field, types the query and makes sure that the wanted row is selected
    // before Return. The asserts leave only this lambda, so a wrong row is caught again by the
    // type check after the insert.
    const auto choose = [this](const QString& query, const QString& title) {
        CommandPalette* palette = nullptr;
        ASSERT_TRUE(runUntil([&] {
            palette = page->commandPalette();
            return palette && palette->searchField()->hasFocus();
        }));
        QTest::keyClicks(palette->searchField(), query);
        ASSERT_EQ(palette->listedTitles().value(palette->model().selected()), title);
        QTest::keyClick(palette->searchField(), Qt::Key_Return);
    };
    struct Case {
        const char* name;
        std::function<void()> insert;
        BlockType type;
        // Reads the typed text back from the model, because each content type keeps it in a
        // different field.
        std::function<QString(const BlockNode&)> typed;
    };
    const std::vector<Case> cases{
        {"code from the palette",
         [&] {
             state->palette().openCommands();
             choose(QStringLiteral("code block"), QStringLiteral("Code block"));
         },
         BlockType::code, [](const BlockNode& b) { return CodeContent::of(b)->code; }},
        {"quote after a slash",
         [&] {
             // The caret is still at the end of the first block here, so the slash opens the
             // palette for that block.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/"));
             choose(QStringLiteral("quote"), QStringLiteral("Quote"));
         },
         BlockType::quote,
         [](const BlockNode& b) { return dynamic_cast<const QuoteContent&>(*b.content).text; }},
        {"equation from the insert menu",
         [&] {
             auto* toolbar = dynamic_cast<EditorToolbar*>(page->toolbar());
             ASSERT_NE(toolbar, nullptr);
             // Runs the entry's action without showing the menu. Entries can be empty and are
             // skipped.
             for (const auto& item : toolbar->menuEntries(EditorToolbar::Menu::insert))
                 if (item && item->text == QStringLiteral("Equation"))
                     item->action();
         },
         BlockType::math,
         [](const BlockNode& b) { return dynamic_cast<const MathContent&>(*b.content).latex; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(focusText(), nullptr);
        // The caret at the end of the text, as after typing it.
        page->canvasArea()->focusBlock(textId);
        c.insert();
        const BlockNode* made = state->activeBlock();
        ASSERT_TRUE(made && made->type == c.type);
        // The id is copied because typing changes the document, after which the node pointer may
        // no longer be valid.
        const QString id = made->id;
        canvas::BlockChrome* chrome = page->canvasArea()->chromeFor(id);
        ASSERT_NE(chrome, nullptr);
        // The focus may sit on an editor deep inside the block, so any focused widget within its
        // frame counts.
        ASSERT_TRUE(runUntil([&] {
            QWidget* focused = QApplication::focusWidget();
            return focused && chrome->isAncestorOf(focused);
        }));
        // Typed into whatever has the focus, with no click in between. A block that did not take
        // the keyboard would let "x+1" land in the first block, which the last check would show.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x+1"));
        EXPECT_EQ(c.typed(*state->findBlockById(id)), QStringLiteral("x+1"));
        EXPECT_EQ(TextContent::of(*state->findBlockById(textId))->plainText(),
                  QStringLiteral("Cells divide"));
    }
}

// A sub-page's link is its title in one line: typing in it renames the page, and Enter goes
// on in a new text block below it.
TEST_F(EditorKeysTest, ASubPageLinkIsItsPagesTitleInOneLine)
{
    ASSERT_TRUE(open());
    ASSERT_NE(focusText(), nullptr);
    page->canvasArea()->focusBlock(textId);
    // The shortcut makes the sub-page and its link together, and the link becomes the active
    // block.
    press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_L));
    const BlockNode* link = state->activeBlock();
    ASSERT_TRUE(link && TextContent::of(*link) && TextContent::of(*link)->linkPageId);
    const QString linkId = link->id;
    const QString subPageId = *TextContent::of(*link)->linkPageId;
    // Searches the pages anew on each call, because a pointer kept from before may not survive an
    // edit. Null means that the page is gone.
    const auto subPage = [&]() -> const DocumentPageData* {
        for (const DocumentPageData& p : state->pages())
            if (p.id == subPageId)
                return &p;
        return nullptr;
    };
    ASSERT_NE(subPage(), nullptr);
    ASSERT_TRUE(runUntil([&] {
        canvas::TextBlockView* v = page->canvasArea()->textViewFor(linkId);
        return v && v->editor()->hasFocus();
    }));
    QTextEdit* editor = page->canvasArea()->textViewFor(linkId)->editor();
    editor->selectAll();
    // The title is typed in two parts, with a space at the end of the first. If renaming trimmed
    // the title and wrote it back to the link, the result would read "Mitosisphases".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Mitosis "));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("phases"));
    QCoreApplication::processEvents();
    EXPECT_EQ(TextContent::of(*state->findBlockById(linkId))->plainText(),
              QStringLiteral("Mitosis phases"));
    EXPECT_EQ(subPage()->title, QStringLiteral("Mitosis phases"));

    // Return must not split or extend the title, so the link's text is compared again after the
    // key.
    press(QKeyCombination(Qt::NoModifier, Qt::Key_Return));
    EXPECT_EQ(TextContent::of(*state->findBlockById(linkId))->plainText(),
              QStringLiteral("Mitosis phases"));
    const auto& nodes = state->currentPage()->nodes;
    // Three nodes: the first text, the link, and the text block that Return made. Exactly three
    // also rules out a second block from the same key.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].id, linkId);
    const QString below = nodes[2].id;
    EXPECT_EQ(state->activeBlockId(), below);
    ASSERT_TRUE(runUntil([&] {
        canvas::TextBlockView* v = page->canvasArea()->textViewFor(below);
        return v && v->editor()->hasFocus();
    }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Prophase"));
    EXPECT_EQ(TextContent::of(*state->findBlockById(below))->plainText(),
              QStringLiteral("Prophase"));
}

// A block put in without the keyboard (a divider) becomes active while the caret stays in the
// text; typing on there makes the text the block new blocks go after again.
TEST_F(EditorKeysTest, BlocksInsertedAfterTypingGoRightAfterTheBlockOfTheCaret)
{
    ASSERT_TRUE(open());
    struct Case {
        const char* name;
        std::function<void()> insert;
        BlockType type;
    };
    const std::vector<Case> cases{
        {"table",
         [&] { press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T)); },
         BlockType::table},
        {"sub-page",
         [&] { press(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_L)); },
         BlockType::text},
        {"picture",
         [&] {
             state->palette().openCommands();
             ASSERT_TRUE(runUntil([&] { return page->commandPalette() != nullptr; }));
             QTest::keyClicks(page->commandPalette()->searchField(), QStringLiteral("image"));
             ASSERT_EQ(page->commandPalette()->listedTitles().value(0), QStringLiteral("Image"));
             QTest::keyClick(page->commandPalette()->searchField(), Qt::Key_Return);
         },
         BlockType::image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, from the end, so that only the first text block
        // remains.
        while (state->currentPage()->nodes.size() > 1)
            state->blocks().deleteBlock(state->currentPage()->nodes.back().id);
        canvas::TextBlockView* view = focusText();
        ASSERT_NE(view, nullptr);
        // Takes the caret to the end and drops the selection made by focusText(). With everything
        // still selected, typing " fast" would replace "Cells divide".
        QTest::keyClick(view->editor(), Qt::Key_End, Qt::ControlModifier);
        state->inserting().insertDividerBlock();
        ASSERT_EQ(state->activeBlock()->type, BlockType::divider);
        QCoreApplication::processEvents();
        view = page->canvasArea()->textViewFor(textId);
        // The active block and the keyboard's block differ at this point: the divider is active,
        // but keys still go to the text.
        ASSERT_TRUE(view && view->editor()->hasFocus());
        QTest::keyClicks(view->editor(), QStringLiteral(" fast"));
        c.insert();
        QCoreApplication::processEvents();
        const auto& nodes = state->currentPage()->nodes;
        ASSERT_GE(nodes.size(), 3u);
        EXPECT_EQ(nodes[0].id, textId);
        // The order must be text, new block, divider. Had typing not made the text active again,
        // the new block would have come after the divider.
        EXPECT_EQ(nodes[1].type, c.type);
        EXPECT_NE(nodes[1].id, textId);
        EXPECT_EQ(nodes.back().type, BlockType::divider);
        // A prefix check, because the text is not reset between cases: in the second one it
        // already reads "Cells divide fast fast".
        EXPECT_TRUE(
            TextContent::of(nodes[0])->plainText().startsWith(QStringLiteral("Cells divide fast")));
    }
}

TEST_F(EditorKeysTest, ThePaletteMovesSortsAndExpands)
{
    ASSERT_TRUE(open());
    state->palette().openCommands();
    CommandPalette* palette = nullptr;
    ASSERT_TRUE(runUntil([&] {
        palette = page->commandPalette();
        return palette && palette->isVisible();
    }));
    // Above every other control of the editing area, also after the area was rebuilt.
    state->blocks().toggleBlockHandles();
    QCoreApplication::processEvents();
    // In Qt the last child is drawn on top of its siblings, so this is a check of the stacking
    // order.
    EXPECT_EQ(page->editingArea()->children().last(), palette);
    // Counted while the list is still short, to compare with the length after expanding.
    const int suggested = int(palette->listedTitles().size());
    ASSERT_TRUE(palette->moreRow()->isVisible());
    EXPECT_EQ(palette->moreRowText(),
              QStringLiteral("More %1 more").arg(palette->model().hiddenCount()));
    palette->moreRow()->click();
    EXPECT_GT(palette->listedTitles().size(), suggested);
    EXPECT_TRUE(palette->moreRowText().startsWith(QStringLiteral("Show less")));

    // The pointer over a row selects it.
    QListView* list = palette->list();
    const QRect third = list->visualRect(list->model()->index(2, 0));
    QTest::mouseMove(list->viewport(), third.center());
    // The third row has index 2, and the steps that follow start from there.
    EXPECT_TRUE(runUntil([&] { return palette->model().selected() == 2; }));

    // Up on the first row stays; Down past the last stays on the last.
    QTest::keyClick(palette->searchField(), Qt::Key_Up);
    QTest::keyClick(palette->searchField(), Qt::Key_Up);
    QTest::keyClick(palette->searchField(), Qt::Key_Up);
    EXPECT_EQ(palette->model().selected(), 0);
    const int last = int(palette->listedTitles().size()) - 1;
    // From row 0 this presses Down three times more than needed to reach the last row. With ten
    // rows that is 12 presses where 9 would do, so wrapping around would show.
    for (int i = 0; i <= last + 2; ++i)
        QTest::keyClick(palette->searchField(), Qt::Key_Down);
    EXPECT_EQ(palette->model().selected(), last);

    // A–Z: ordered by title, case ignored.
    palette->sortSegment(CommandSort::alpha)->click();
    const QStringList sorted = palette->listedTitles();
    for (int i = 1; i < sorted.size(); ++i)
        EXPECT_LE(sorted[i - 1].toLower(), sorted[i].toLower());
    // The selection was on the last row before the click, so sorting is what moved it back to the
    // top.
    EXPECT_EQ(palette->model().selected(), 0);
}

TEST_F(EditorKeysTest, TheShortcutsSheetOpensAfterThePaletteClosesAndShowsTheBindings)
{
    ASSERT_TRUE(open());
    // The sheet can be opened from the row in the palette or by searching for its command, and
    // both ways must end the same.
    for (const bool fromRow : {true, false}) {
        SCOPED_TRACE(fromRow ? "the palette's row" : "the palette's command");
        state->palette().openCommands();
        CommandPalette* palette = nullptr;
        ASSERT_TRUE(runUntil([&] {
            palette = page->commandPalette();
            return palette && palette->isVisible();
        }));
        // Closing may delete the palette. The QPointer then turns null, while the plain pointer
        // would dangle in the wait below.
        QPointer<CommandPalette> watched = palette;
        if (fromRow) {
            palette->shortcutsRow()->click();
        } else {
            QTest::keyClicks(palette->searchField(), QStringLiteral("keyboard shortcuts"));
            QTest::keyClick(palette->searchField(), Qt::Key_Return);
        }
        EXPECT_FALSE(state->palette().isOpen());
        KeyboardShortcutsSheet* sheet = nullptr;
        // Searched from the host, since the sheet need not be a child of the page. The wait ends
        // only when the sheet is visible and the palette is hidden or deleted, so the two are not
        // left showing together.
        ASSERT_TRUE(runUntil([&] {
            sheet = host->findChild<KeyboardShortcutsSheet*>();
            return sheet && sheet->isVisible() && (!watched || !watched->isVisible());
        }));
        // Its rows are the bindings' keys, as pressed here.
        const QList<ShortcutSheetRow> rows = shortcutSheetRows();
        // An ASSERT, because the loop below uses the same index in both lists.
        ASSERT_EQ(sheet->shownRows().size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(sheet->shownRows()[i],
                      QStringList{rows[i].label} + editorKeyCaps(rows[i].keys));
        EXPECT_EQ(sheet->shownSections(),
                  (QStringList{"ESSENTIALS", "FORMAT", "INSERT", "NAVIGATE"}));
        EXPECT_EQ(sheet->note()->text(), QStringLiteral("On Mac, use \u2318 where you see Ctrl."));
        QPointer<KeyboardShortcutsSheet> closing = sheet;
        sheet->closeButton()->click();
        EXPECT_FALSE(sheet->isVisible());
        // The button hides the sheet at once, but the object goes only when the pending events
        // have run. A sheet merely hidden would pile up with each opening.
        drainEvents();
        EXPECT_TRUE(closing.isNull());
    }
}

TEST_F(EditorKeysTest, TheShortcutsSheetScrollsWhenShort)
{
    ASSERT_TRUE(open());
    // A window too low for the whole sheet, which is what makes it scroll.
    host->resize(700, 360);
    QCoreApplication::processEvents();
    // Opened directly, without the palette, so only the sheet's own layout is under test.
    KeyboardShortcutsSheet* sheet = openKeyboardShortcutsSheet(page.get());
    ASSERT_TRUE(runUntil([&] { return sheet->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_LE(sheet->scrollArea()->height(), 360);
    // A maximum above 0 means that the rows are taller than the visible part. Together with the
    // height limit above it shows that the sheet shrinks and scrolls instead of running out of the
    // window.
    EXPECT_GT(sheet->scrollArea()->verticalScrollBar()->maximum(), 0);
    sheet->dismiss();
}

} // namespace
} // namespace tavora::notes
