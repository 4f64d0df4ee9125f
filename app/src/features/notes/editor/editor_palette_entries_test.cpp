/*
 * Checks the palette entries built from a live NotesEditorState that holds a one-block document in
 * a temporary directory. The fixture fills a PaletteScreen with counting or empty hooks, and its
 * helpers rebuild the entries from state and screen on each call, so a test changes either one and
 * looks again. Lookups go by exact title or through the search of CommandPaletteModel; the effect
 * of an action is read from the state, a counter or the tutorialEvent signal. Titles, their order
 * and key labels are pinned here, so changing one in the builder means changing it here as well.
 */
#include "editor_palette_entries.h"

#include <QDir>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/icon_font.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// Keeps nothing but the path it was given, so recording can start and stop without a device.
// `recording` holds a value exactly while a recording runs.
class SilentRecorder : public AudioRecorder {
public:
    bool hasInput() const override { return true; }
    QString extension() const override { return QStringLiteral("m4a"); }
    std::optional<QString> start(const QString& path) override
    {
        recording = path;
        return std::nullopt;
    }
    // Hands back the path and clears it in one step, so a second stop returns nullopt.
    std::optional<QString> stop() override { return std::exchange(recording, std::nullopt); }
    std::optional<QString> recording;
};

// Each test starts with a fresh document whose only block is the text block b0. Hooks that SetUp
// leaves unset, such as the PDF, Word and tour ones, keep their entries out of the list until a
// test sets them.
class EditorPaletteEntriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(docs));
        std::vector<BlockNode> nodes;
        nodes.emplace_back(
            QStringLiteral("b0"),
            std::make_unique<TextContent>(QStringLiteral("c0"), QStringLiteral("Cells divide")),
            BlockType::text);
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Page"), std::move(nodes));
        // The document has to exist before the state is built, because the state is opened with
        // its id.
        const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Doc"), pages));
        state = std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt, made.id);
        await(state->start());
        // A fatal failure in SetUp skips the test body, so no test runs on a document that did not
        // load.
        ASSERT_TRUE(state->isLoaded());
        // The audio entry depends on a recorder being present, not on a hook of the screen.
        state->media().setAudioRecorder(std::make_unique<SilentRecorder>());
        state->media().setRecordingsDir(dir.path());
        // These two count their calls so a test can see that the hook ran. The empty lambdas only
        // have to exist for their entries to be listed.
        screen.commands.insertImage = [this] { ++imagesPicked; };
        screen.commands.insertFile = [this] { ++filesPicked; };
        screen.commands.toggleInspector = [] {};
        screen.showKeyboardShortcuts = [] {};
        screen.exportBundle = [this] { ++bundlesShared; };
        screen.designStudySite = [] {};
    }

    // Built anew on each call: titles are fixed when the list is built, so a list kept from before
    // an action would still show the old ones.
    QList<CommandEntry> entries() { return buildCommandEntries(*state, screen); }
    // The titles the palette would show for `query`, in display order. An empty query gives the
    // suggested commands; `showAll` flips the model's show-all switch first.
    QStringList listed(const QString& query, bool showAll = false)
    {
        CommandPaletteModel model(entries(), query);
        if (showAll)
            model.toggleShowAll();
        QStringList titles;
        // The filter yields indexes into the model's own entries, so they must not be used on a
        // list from another entries() call.
        for (int i : model.filtered())
            titles << model.entries()[i].title;
        return titles;
    }
    // Finds an entry by its whole title, whether or not a search would show it: "Free layout" does
    // not match "Free layout: move blocks anywhere". The result is a copy, so its action can still
    // run after the list is gone.
    std::optional<CommandEntry> entry(const QString& title)
    {
        for (const CommandEntry& e : entries())
            if (e.title == title)
                return e;
        return std::nullopt;
    }
    // Selects offsets 0 to 5 of "Cells divide", which is the word "Cells". The paragraph's node id
    // is read from the block because the fixture does not choose it.
    void selectRange()
    {
        BlockNode* block = state->findBlockById(QStringLiteral("b0"));
        const QString node = TextContent::of(*block)->paragraphNode().id;
        state->onBlockFocused(QStringLiteral("b0"));
        state->onSelectionChanged(TextSelection{QStringLiteral("b0"), node, 0, node, 5});
    }

    // Declaration order matters from here on: `docs` is derived from `dir`, the library and
    // settings take `docs`, and the state refers to both. Members are destroyed in reverse, so the
    // state goes before what it uses and the directory goes last.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    std::unique_ptr<NotesEditorState> state;
    PaletteScreen screen;
    int imagesPicked = 0;
    int filesPicked = 0;
    int bundlesShared = 0;
};

// What an empty query shows with the fixture's hooks and no selected range, in exact order. The
// tests compare the whole list, so an entry that becomes featured, or moves, has to be entered
// here.
const QStringList kSuggested = {
    "New page",
    "Duplicate block",
    "Heading 1",
    "Heading 2",
    "Bullet list",
    "Numbered list",
    "Table",
    "Image",
    "Function graph",
    "Data chart",
    "SmartArt",
    "Mind map (inline)",
    "Diagram (shapes)",
    "Quote",
    "Text box",
    "Code block",
    "Divider",
    "Task / reminder",
    "Insert symbol / special character",
    "Spacer",
    "Page break",
    "Record audio",
    "Attach file",
    "Free layout: move blocks anywhere",
    "Share",
    "Design Study Site",
    "Document gallery (home)",
    "New document",
};

// Compares complete lists, so a missing, extra or misplaced suggestion fails, first without a
// selection and then with one.
TEST_F(EditorPaletteEntriesTest, AnEmptyQueryListsTheSuggestedCommandsInOrder)
{
    EXPECT_EQ(listed(QString()), kSuggested);
    EXPECT_EQ(kSuggested.size(), 28);
    // "Share" sends the document as a bundle.
    const std::optional<CommandEntry> share = entry(QStringLiteral("Share"));
    ASSERT_TRUE(share.has_value());
    EXPECT_EQ(share->subtitle, QStringLiteral("Share this document"));
    share->action();
    EXPECT_EQ(bundlesShared, 1);

    // Once a range has been selected: the formatting and text-colour entries join.
    selectRange();
    // The eight selection entries come after the 28 fixed ones, which keep their places: 36 titles
    // in all.
    QStringList withSelection = kSuggested;
    withSelection << "Bold selection"
                  << "Italic selection"
                  << "Underline selection"
                  << "Colour selected text red"
                  << "Colour selected text blue"
                  << "Colour selected text green"
                  << "Colour selected text orange"
                  << "Colour selected text black";
    EXPECT_EQ(listed(QString()), withSelection);
    // This one exists but is absent from the list compared above, so it can be reached by
    // searching only.
    EXPECT_TRUE(entry(QStringLiteral("Highlight selected text yellow")).has_value());
}

// Each case names some titles a query must or must not bring up. Other hits are allowed, so new
// entries with a matching keyword do not break the table.
TEST_F(EditorPaletteEntriesTest, SearchFindsTitlesSubtitlesAndKeywords)
{
    struct Case {
        const char* query;
        QStringList mustList;
        QStringList mustNotList;
    };
    const QList<Case> cases = {
        {"dictaphone", {"Record audio"}, {}},
        // Substrings: "ordered" holds "red", and so does "remembered".
        {"red", {"Numbered list", "Hide block drag handles", "Start text in red"}, {}},
        {"basic", {"SmartArt: Basic Process", "SmartArt: Basic Cycle"}, {}},
        {"process", {"SmartArt", "SmartArt: Basic Process", "SmartArt: Chevron Process"}, {}},
        {"highlight", {"Highlight this line yellow", "Clear highlight", "Pen / drawing"}, {}},
        {"template", {"Template: Supply & Demand", "Template: Number line"}, {}},
        {"hotkey", {"Keyboard shortcuts"}, {}},
        // Commands whose features are not in this editor are not offered.
        {"pdf", {"Attach file"}, {"Export to PDF", "Share as PDF"}},
        // The tour is offered only where the screen has room for it (none here).
        {"tutorial", {}, {"Open tutorial / help"}},
        {"sigma", {"Insert symbol / special character"}, {}},
        {"library", {"Document gallery (home)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QStringList titles = listed(QString::fromUtf8(c.query));
        for (const QString& t : c.mustList)
            EXPECT_TRUE(titles.contains(t)) << t.toStdString();
        for (const QString& t : c.mustNotList)
            EXPECT_FALSE(titles.contains(t)) << t.toStdString();
    }
    // A word that belongs to one entry alone must not pull in others, which the table above would
    // not notice.
    EXPECT_EQ(listed(QStringLiteral("dictaphone")), QStringList{"Record audio"});
}

// Ties the label shown in the palette to the shortcut table: the label is parsed back into a key,
// and that key must lead to the command the entry stands for. Changing a shortcut in one place
// only fails here.
TEST_F(EditorPaletteEntriesTest, KeyLabelsAreKeysThatRunTheSameCommand)
{
    struct Case {
        const char* title;
        const char* label;
        EditorCommand command;
    };
    const QList<Case> cases = {
        {"New page", "Ctrl+Shift+L", EditorCommand::newPage},
        {"Duplicate block", "Ctrl+D", EditorCommand::duplicateBlock},
        {"Heading 1", "Ctrl+Shift+H", EditorCommand::heading1},
        {"Heading 2", "Ctrl+Shift+2", EditorCommand::heading2},
        {"Image", "Ctrl+Shift+P", EditorCommand::image},
        {"Body text", "Ctrl+Shift+0", EditorCommand::bodyText},
        {"Toggle navigator", "Ctrl+Alt+N", EditorCommand::toggleNavigator},
        {"Toggle inspector", "Ctrl+Alt+J", EditorCommand::toggleInspector},
        {"Redo", "Ctrl+Shift+Z", EditorCommand::redo},
        {"Bold", "Ctrl+B", EditorCommand::bold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto e = entry(QString::fromUtf8(c.title));
        ASSERT_TRUE(e.has_value());
        // An entry without a shortcut reads as an empty string, so a lost label shows up as a
        // mismatch instead of a bad access.
        EXPECT_EQ(e->shortcut.value_or(QString()), QString::fromLatin1(c.label));
        // Index 0 is the first key combination of the sequence; the labels here are single
        // combinations such as Ctrl+D.
        const auto bound = editorActionFor(QKeySequence(QString::fromLatin1(c.label))[0]);
        ASSERT_TRUE(bound.has_value());
        EXPECT_EQ(bound->command, c.command);
    }
    // Every label shown is a key that works.
    for (const CommandEntry& e : entries()) {
        // Covers entries missing from the table too, though only that the key is bound, not to
        // which command.
        if (e.shortcut) {
            EXPECT_TRUE(editorActionFor(QKeySequence(*e.shortcut)[0]).has_value())
                << e.title.toStdString();
        }
    }
    EXPECT_FALSE(entry(QStringLiteral("Function graph"))->shortcut.has_value());
}

// Runs entries one after another on the same state and fetches each by its new title, so the steps
// depend on their order. A title that did not change makes the next lookup come back empty.
TEST_F(EditorPaletteEntriesTest, TitlesFollowTheStateAndActionsActOnIt)
{
    entry(QStringLiteral("Record audio"))->action();
    EXPECT_TRUE(state->media().isRecording());
    // Checked before the next line, which dereferences the same lookup without a test of its own.
    ASSERT_TRUE(entry(QStringLiteral("Stop audio recording")).has_value());
    entry(QStringLiteral("Stop audio recording"))->action();
    EXPECT_FALSE(state->media().isRecording());

    entry(QStringLiteral("Pen / drawing"))->action();
    EXPECT_TRUE(state->ink().penMode());
    EXPECT_TRUE(entry(QStringLiteral("Turn off pen / drawing")).has_value());

    entry(QStringLiteral("Free layout"))->action();
    // One switch is offered by two entries with different wording, and both titles have to turn.
    // The block handles below work the same way.
    EXPECT_TRUE(entry(QStringLiteral("Free layout: off (back to flow)")).has_value());
    EXPECT_TRUE(entry(QStringLiteral("Turn off free layout")).has_value());

    entry(QStringLiteral("Hide block handles"))->action();
    EXPECT_TRUE(entry(QStringLiteral("Show block handles")).has_value());
    EXPECT_TRUE(entry(QStringLiteral("Show block drag handles")).has_value());

    // Choosing the cream background twice leaves the page without one.
    entry(QStringLiteral("Page background cream"))->action();
    // The background is stored as an opaque ARGB value; choosing the same colour again clears the
    // optional instead of storing white.
    EXPECT_EQ(state->formatting().pageBackground(), std::optional<Argb>(0xFFFFF8E1u));
    entry(QStringLiteral("Page background cream"))->action();
    EXPECT_FALSE(state->formatting().pageBackground().has_value());

    // A SmartArt layout entry inserts that layout after the active block.
    state->onBlockFocused(QStringLiteral("b0"));
    // The layout's own name and its family must both be keywords, so "chevron" and "process" each
    // find it.
    const auto chevron = entry(QStringLiteral("SmartArt: Chevron Process"));
    ASSERT_TRUE(chevron.has_value());
    EXPECT_TRUE(chevron->keywords.contains(QStringLiteral("process")));
    EXPECT_TRUE(chevron->keywords.contains(QStringLiteral("chevron")));
    EXPECT_TRUE(chevron->subtitle.has_value());
    chevron->action();
    // The inserted block becomes the active one, which is how the test gets at it without knowing
    // its id.
    ASSERT_EQ(state->activeBlock()->type, BlockType::smartart);

    // The screen's commands go to the screen.
    entry(QStringLiteral("Image"))->action();
    entry(QStringLiteral("Attach file"))->action();
    EXPECT_EQ(imagesPicked, 1);
    EXPECT_EQ(filesPicked, 1);
}

// The "slashInserted" event may be sent only when the palette was opened by a slash and the
// command put something into the page. The table varies both conditions: Divider counts from a
// slash but not from Ctrl+K, and Toggle navigator does not count even from a slash.
TEST_F(EditorPaletteEntriesTest, TheSlashMenuReportsWhatItPutIntoThePage)
{
    struct Case {
        const char* title;
        bool fromSlash;
        bool reported;
    };
    const QList<Case> cases = {
        {"Divider", true, true},
        {"Heading 1", true, true}, // the slash's block becomes a heading
        {"Bullet list", true, true},
        {"Toggle navigator", true, false},
        {"Divider", false, false}, // the toolbar's palette is no slash menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.fromSlash ? " from a slash" : " from Ctrl+K"));
        // Undoes the previous case, which may have left b0 as a heading or a list item.
        state->changeBlockType(QStringLiteral("body"));
        BlockNode* block = state->findBlockById(QStringLiteral("b0"));
        TextContent::of(*block)->setText(QStringLiteral("Cells divide/"));
        const QString node = TextContent::of(*block)->paragraphNode().id;
        state->onBlockFocused(QStringLiteral("b0"));
        // "Cells divide/" has 13 characters, so offset 13 is a collapsed caret right after the
        // slash, where it stands when the menu opens.
        state->onSelectionChanged(TextSelection{QStringLiteral("b0"), node, 13, node, 13});
        if (c.fromSlash)
            state->canvasCallbacks().onSlash(QStringLiteral("b0"), QString());
        else
            state->palette().openCommands();
        ASSERT_TRUE(state->palette().isOpen());
        // Attached after the palette has opened, so events sent by the opening itself are not
        // counted.
        QSignalSpy tour(state.get(), &NotesEditorState::tutorialEvent);
        const auto chosen = entry(QString::fromLatin1(c.title));
        ASSERT_TRUE(chosen.has_value());
        // Goes through the palette instead of calling the action directly, because the palette
        // knows whether a slash opened it.
        state->palette().run(chosen->action);
        int reports = 0;
        // tutorialEvent carries other names as well, so only those whose first argument matches
        // are counted; exactly one is expected, not at least one.
        for (const QList<QVariant>& e : tour)
            reports += e.at(0).toString() == QStringLiteral("slashInserted");
        EXPECT_EQ(reports, c.reported ? 1 : 0);
    }
}

// An icon name unknown to the icon font has no codepoint, and this catches a misspelt one for the
// entries listed with the fixture's hooks.
TEST_F(EditorPaletteEntriesTest, EveryEntryHasAGlyph)
{
    for (const CommandEntry& e : entries())
        EXPECT_TRUE(iconCodepoint(e.icon).has_value()) << e.title.toStdString();
}

// An entry that could do nothing must not be listed. Removing the hooks and the recorder takes
// away their entries, and adding one navigation hook brings its own back.
TEST_F(EditorPaletteEntriesTest, EntriesWithoutTheirScreenPartAreLeftOut)
{
    // Drops all the hooks set in SetUp; the recorder belongs to the state and is taken away
    // separately.
    screen = PaletteScreen{};
    state->media().setAudioRecorder(nullptr);
    for (const char* title : {"Image", "Attach file", "Record audio", "Toggle inspector",
                              "Keyboard shortcuts", "Reading mode", "Rename current document"})
        EXPECT_FALSE(entry(QString::fromLatin1(title)).has_value()) << title;

    bool opened = false;
    screen.navigationCommands = [&] {
        return QList<PaletteNavCommand>{{QStringLiteral("Open note: Cells"),
                                         QStringLiteral("description"),
                                         {QStringLiteral("biology")},
                                         [&] { opened = true; }}};
    };
    const QList<CommandEntry> all = entries();
    // Navigation commands are appended after the fixed entries, and they are not featured, so they
    // turn up in a search but not among the suggestions.
    ASSERT_EQ(all.last().title, QStringLiteral("Open note: Cells"));
    EXPECT_FALSE(all.last().featured);
    EXPECT_EQ(listed(QStringLiteral("biology")), QStringList{"Open note: Cells"});
    all.last().action();
    EXPECT_TRUE(opened);
}

// Runs entries that open something and checks the panel's own flag, or the hook for the tour.
TEST_F(EditorPaletteEntriesTest, SymbolsGalleryAndTourEntriesReachTheirPanels)
{
    // A failed ASSERT in here leaves only this lambda, so the test goes on with the next entry;
    // the title in the message tells which one was missing.
    const auto run = [&](const char* title) {
        const std::optional<CommandEntry> found = entry(QString::fromUtf8(title));
        ASSERT_TRUE(found.has_value()) << title;
        found->action();
    };
    run("Insert symbol / special character");
    EXPECT_TRUE(state->symbols().shown());
    // Chosen again it leaves the open palette open.
    run("Insert symbol / special character");
    EXPECT_TRUE(state->symbols().shown());

    run("Document gallery (home)");
    EXPECT_TRUE(state->galleryShown());

    int tours = 0;
    // Setting the hook now is enough, since the next lookup builds the list from the current
    // screen.
    screen.openTutorial = [&] { ++tours; };
    run("Open tutorial / help");
    EXPECT_EQ(tours, 1);
}

// Follows the export and import entries from absent, through found by search, to run. `ran`
// records the hooks in call order, so a title wired to the wrong hook shows up as a wrong word.
TEST_F(EditorPaletteEntriesTest, ThePdfEntriesFindByTheirWordsAndRunTheScreensActions)
{
    // Without the screen's actions there is nothing to run: no entry.
    EXPECT_FALSE(entry(QStringLiteral("Share as PDF")));
    EXPECT_FALSE(entry(QStringLiteral("Export to PDF")));

    QStringList ran;
    screen.sharePdf = [&ran] { ran << QStringLiteral("share"); };
    screen.exportPdf = [&ran] { ran << QStringLiteral("export"); };
    const QStringList pdf = listed(QStringLiteral("pdf"));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Share as PDF")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Export to PDF")));
    // Found by keywords alone, and never suggested on an empty query.
    EXPECT_TRUE(listed(QStringLiteral("send")).contains(QStringLiteral("Share as PDF")));
    EXPECT_TRUE(listed(QStringLiteral("print")).contains(QStringLiteral("Export to PDF")));
    // Six more hooks would be easy to feature by accident; the suggestions must stay as they were.
    EXPECT_EQ(listed(QString()), kSuggested);

    entry(QStringLiteral("Share as PDF"))->action();
    entry(QStringLiteral("Export to PDF"))->action();
    EXPECT_EQ(ran, (QStringList{QStringLiteral("share"), QStringLiteral("export")}));

    // The other formats: "vidazurero" finds "Share" and the import by keyword and the bundle
    // by title.
    screen.exportBundle = [&ran] { ran << QStringLiteral("bundle"); };
    screen.exportMarkdown = [&ran] { ran << QStringLiteral("markdown"); };
    screen.exportMarkdownTitle = QStringLiteral("Als Markdown exportieren");
    screen.exportWord = [&ran] { ran << QStringLiteral("word"); };
    screen.importDocument = [&ran] { ran << QStringLiteral("import"); };
    // Compared as a whole list, so this also fixes the order of the three hits and that the other
    // formats do not match.
    EXPECT_EQ(listed(QStringLiteral("vidazurero")),
              (QStringList{QStringLiteral("Share"),
                           QStringLiteral("Share as Mirel' Notes file (.vidazurero)"),
                           QStringLiteral("Import document (Word, PDF, Pages…)")}));
    // The entry bears the title the screen supplied, while its keywords find it whatever language
    // that title is in.
    EXPECT_TRUE(
        listed(QStringLiteral("latex")).contains(QStringLiteral("Als Markdown exportieren")));
    EXPECT_TRUE(listed(QStringLiteral("office")).contains(QStringLiteral("Export as Word")));
    EXPECT_EQ(listed(QString()), kSuggested);
    // Forgets the two PDF runs, so the last comparison sees only the four formats below.
    ran.clear();
    for (const char* title :
         {"Share as Mirel' Notes file (.vidazurero)", "Als Markdown exportieren", "Export as Word",
          "Import document (Word, PDF, Pages…)"})
        entry(QString::fromUtf8(title))->action();
    EXPECT_EQ(ran, (QStringList{"bundle", "markdown", "word", "import"}));
}

} // namespace
} // namespace tavora::notes
