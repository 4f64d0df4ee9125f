/*
 * Runs the mind-map commands against MapWorld, which plays the shell and the store in memory and
 * records screens, messages and saves. The palette test triggers entries and reads the recorded
 * requests. The opening tests run the coroutine, catch the editor request it hands to the shell
 * and save through its callbacks, even after the page is gone. The outline tests write real files
 * into a temporary directory and import them.
 */
#include "mindmap_commands.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "mindmap_sync_limits.h"
#include "mindmaps_screens.h"
#include "src/core/async.h"
#include "src/shell/nav_commands.h"
#include "src/shell/palette_order.h"
#include "tests/support/test_support.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using tavora::test::LogCapture;

// Folder and icon are fixed, so a test can see that a save which changes only title, content and
// time keeps them.
FlashMindmap mapRecord(const char* id, const char* title)
{
    FlashMindmap m;
    m.id = QString::fromUtf8(id);
    m.title = QString::fromUtf8(title);
    m.folderId = "f1";
    m.icon = QString("🧠");
    return m;
}

// The functions it hands out capture `this`, so a world must stay in place and outlive the
// environments and stores made from it.
struct MapWorld {
    QStringList calls;
    // The last editor request opened; none means that no editor was opened.
    std::optional<MindmapEditorRequest> editor;
    // Clears itself when a test deletes the page to close the editor, so the destructor then
    // deletes null, which does nothing.
    QPointer<QWidget> editorPage;
    QList<FlashMindmap> saved;
    QStringList messages;

    ~MapWorld() { delete editorPage.data(); }

    CommandEnvironment env()
    {
        CommandEnvironment e;
        e.folders = [] { return QList<LibraryItemRef>{{"f1", "Inbox"}, {"f2", "Term 2"}}; };
        e.openScreen = [this](ScreenRequest r) -> QWidget* {
            // The editor request travels as a value in the screen's arguments. Returning a real
            // widget makes openMindmap wait for its destruction; other screens are only recorded
            // and return null.
            if (r.screen == kMindmapEditorScreen) {
                editor = r.args.value("request").value<MindmapEditorRequest>();
                editorPage = new QWidget;
                return editorPage;
            }
            // An absent folder shows as '', as in "open openMindmap '' Mind-map editor".
            calls << "open " + r.screen + " '" + r.text("folderId") + "' " + r.title;
            return nullptr;
        };
        e.showMessage = [this](QString text) { messages << text; };
        return e;
    }

    // Only `save` is set. A test that opens a map adds its own `loadStored`, and without one
    // opening must fail.
    MindmapStore store()
    {
        MindmapStore s;
        s.save = [this](FlashMindmap record, std::optional<Timestamp> knownAt,
                        bool overwrite) -> QCoro::Task<MindmapIndex::EditorSave> {
            // The three lists grow together: the same index in `saved`, `knownTimes` and
            // `overwrites` is the same save.
            saved << record;
            knownTimes << knownAt;
            overwrites << overwrite;
            // Reports the record's own time as stored, which is what the editor must then pass as
            // known time with its next save.
            co_return MindmapIndex::EditorSave{.outcome = MindmapSaveOutcome::saved,
                                               .storedAt = record.updatedAt};
        };
        return s;
    }
    QList<std::optional<Timestamp>> knownTimes;
    QList<bool> overwrites;
};

TEST(MindmapCommands, CreateInEachFolderAndOpenEachMapInTheirGroups)
{
    MapWorld world;
    CommandEnvironment env = world.env();
    const QList<FlashMindmap> maps{mapRecord("m1", "Cells"), mapRecord("m2", "Atoms")};
    // The maps' entries come from the feature's provider through the shell's Open group.
    env.searchProviders = [maps] {
        return QList<SearchProvider>{mindmapSearchProvider([maps] { return maps; })};
    };
    const auto commands = mindmapPaletteCommands(env) + searchOpenCommands(env);
    // Create and import come first, then one open entry for each of the two maps.
    ASSERT_EQ(commands.size(), 4);
    const PaletteCommand& create = commands.at(0);
    EXPECT_EQ(create.title, "Create mindmap in folder");
    EXPECT_EQ(create.group, "create");
    ASSERT_TRUE(create.hasChildren());
    ASSERT_EQ(create.children->size(), 2);
    EXPECT_EQ(create.children->at(1).title, "Create mindmap in: Term 2");
    EXPECT_TRUE(create.children->at(1).keywords.contains("term 2"));
    // Child 1 stands for "Term 2", whose id f2 must reach the request.
    create.children->at(1).action();
    EXPECT_EQ(world.calls, QStringList{"open newMindmap 'f2' Mind-map editor"});

    const PaletteCommand& import = commands.at(1);
    EXPECT_EQ(import.title, "Import mindmap from Markdown");
    EXPECT_EQ(import.group, "create");
    ASSERT_TRUE(import.hasChildren());
    ASSERT_EQ(import.children->size(), 2);
    EXPECT_EQ(import.children->at(0).title, "Import Markdown outline into: Inbox");
    import.children->at(1).action();
    EXPECT_EQ(world.calls.last(), "open importMindmap 'f2' Import mindmap");

    QStringList opens;
    for (int i = 2; i < commands.size(); ++i) {
        const PaletteCommand& open = commands.at(i);
        EXPECT_EQ(open.group, "open");
        EXPECT_EQ(open.priority, palette::kOpenDocuments + 10); // after the notes
        EXPECT_EQ(open.icon, "account_tree");
        // The first four words are the provider's own; "go to" and "jump" are added on the way
        // through searchOpenCommands.
        EXPECT_EQ(open.keywords,
                  (QStringList{"open", "mindmap", "mind map", "file", "go to", "jump"}));
        opens << open.title;
    }
    EXPECT_EQ(opens, (QStringList{"Open mindmap: Cells", "Open mindmap: Atoms"}));
    commands.at(3).action();
    // The folder is empty because an open request carries only the map's id.
    EXPECT_EQ(world.calls.last(), "open openMindmap '' Mind-map editor");

    // Other searches match the title.
    const auto found = env.searchProviders().first().search("TOM");
    // "TOM" matches inside "Atoms" despite its case, and "Cells" does not hold it.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().request.text("mindmapId"), "m2");
}

TEST(MindmapCommands, MindmapOpensFromItsStoredContentAndSavesUnderItsId)
{
    struct Case {
        std::optional<Json> stored;
        bool expectContent;
    };
    // No content and `{}` both start a new map. An object with a title counts as content although
    // its node list is empty.
    const std::vector<Case> cases = {
        {std::nullopt, false},
        {Json::object(), false},
        {Json{{"title", "Cells"}, {"nodes", Json::array()}}, true},
    };
    for (const auto& c : cases) {
        MapWorld world;
        MindmapStore store = world.store();
        // Answers with the id it was asked for and a time earlier than the saves, so the first
        // save's known time can be told from the later ones.
        store.loadStored = [stored =
                                c.stored](QString id) -> QCoro::Task<std::optional<FlashMindmap>> {
            FlashMindmap row = mapRecord("m1", "Cells");
            row.id = id;
            row.updatedAt = *Timestamp::parse(u"2026-02-01T08:00:00.000Z");
            if (stored)
                row.content = std::make_shared<const Json>(*stored);
            co_return row;
        };
        // Not awaited directly: the task ends only when the page is destroyed, which this test
        // does itself further down.
        auto opening = openMindmap(world.env(), store, mapRecord("m1", "Cells"));
        bool closed = false;
        // Task and flag are parameters, not captures: the lambda object is gone after this
        // statement, while parameters stay in the coroutine's frame.
        detach(
            [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
                co_await std::move(t);
                done = true;
            }(std::move(opening), closed),
            "opening");
        ASSERT_TRUE(tavora::test::runUntil([&] { return world.editor.has_value(); }));
        // The command completes when the editor closes.
        tavora::test::drainEvents();
        // With the pending events handled, an open page must still hold the command back.
        EXPECT_FALSE(closed);
        // Destroying the page completes the command. The request copied into `world.editor` keeps
        // its callbacks and shared row, so the saves below still work.
        delete world.editorPage.data();
        ASSERT_TRUE(tavora::test::runUntil([&] { return closed; }));
        EXPECT_EQ(world.editor->title, "Cells");
        EXPECT_EQ(world.editor->folderId, "f1");
        EXPECT_EQ(world.editor->content.has_value(), c.expectContent);

        const Json edited{{"title", "Cell parts"}};
        const auto when = *Timestamp::parse(u"2026-03-01T10:00:00.000Z");
        EXPECT_EQ(tavora::test::await(world.editor->save("Cell parts", edited, when, false)),
                  MindmapSaveOutcome::saved);
        ASSERT_EQ(world.saved.size(), 1);
        const auto& record = world.saved.at(0);
        EXPECT_EQ(record.id, "m1");
        EXPECT_EQ(record.folderId, "f1");
        EXPECT_EQ(record.icon, QString("🧠"));
        EXPECT_EQ(record.title, "Cell parts");
        EXPECT_EQ(*record.content, edited);
        EXPECT_EQ(record.updatedAt, when);
        // The first save is checked against the row as read, the next against that save.
        tavora::test::await(world.editor->save("Cell parts", edited, when.addDays(1), true));
        // The second save carries 2 March but must be checked against 1 March, the time the first
        // one stored; the first is checked against 1 February, as read.
        EXPECT_EQ(world.knownTimes, (QList<std::optional<Timestamp>>{
                                        *Timestamp::parse(u"2026-02-01T08:00:00.000Z"), when}));
        EXPECT_EQ(world.overwrites, (QList<bool>{false, true}));
    }
}

TEST(MindmapCommands, UnreadableMindmapIsNotOpened)
{
    LogCapture log;
    MapWorld world;
    MindmapStore store = world.store();
    store.loadStored = [](QString) -> QCoro::Task<std::optional<FlashMindmap>> {
        // The co_return after the throw makes the lambda a coroutine, so the exception is held in
        // the task and surfaces at the co_await, as with a failed request.
        throw std::runtime_error("HTTP 503");
        co_return std::nullopt;
    };
    // Can be awaited directly, since no page opens and nothing is left to wait for.
    tavora::test::await(openMindmap(world.env(), store, mapRecord("m1", "Cells")));
    EXPECT_FALSE(world.editor.has_value()); // so nothing empty can be saved over it
    EXPECT_TRUE(world.saved.isEmpty());
    // The cause belongs in the log, while the message to the user leaves it out.
    EXPECT_TRUE(log.contains("HTTP 503"));
    EXPECT_EQ(world.messages, QStringList{"Could not load the mind map. Please try again."});

    // Nothing able to read the stored map: the same, never a new empty map.
    store.loadStored = nullptr;
    tavora::test::await(openMindmap(world.env(), store, mapRecord("m1", "Cells")));
    EXPECT_FALSE(world.editor.has_value());
    // One message from each attempt: the missing loader is reported just like the failed read.
    EXPECT_EQ(world.messages.size(), 2);
}

TEST(MindmapOutlineFile, TitlesFromTheTitleLineOrTheFileNameAndRefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the helper returns, so its bytes are written out before the import
    // reads them.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString title; // empty: refused
        QString rootLabel;
        // The root is counted too.
        int nodes;
    };
    // A single top item becomes the root itself, so "Cells.md" has 2 nodes and keeps "Cell" beside
    // its title. Two top items need a root above them, which makes 3 nodes in "Plants.md" and
    // takes the file's name. An empty file still gives a root. "Big.md" is one byte over the
    // limit.
    const std::vector<Case> cases{
        {"Cells.md", "# Cell biology\n\n- Cell\n  - Nucleus\n", "Cell biology", "Cell", 2},
        {"Plants.md", "- Roots\n- Leaves\n", "Plants", "Plants", 3},
        {"Single.md", "- Only\n  - Child\r\n", "Single", "Only", 2},
        {"Empty.md", "", "Empty", "Empty", 1},
        {"Big.md", QByteArray(kMaxOutlineFileBytes + 1, '-'), QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        const QString path = write(QString::fromUtf8(c.name), c.bytes);
        QString error;
        const auto map = mindmapFromOutlineFile(path, &error);
        if (c.title.isEmpty()) {
            EXPECT_FALSE(map) << c.name;
            EXPECT_TRUE(error.contains("too large")) << c.name;
            continue;
        }
        ASSERT_TRUE(map) << c.name;
        EXPECT_EQ(map->title, c.title) << c.name;
        EXPECT_EQ(map->rootNode().label, c.rootLabel) << c.name;
        EXPECT_EQ(map->nodeCount(), c.nodes) << c.name;
    }
    QString error;
    EXPECT_FALSE(mindmapFromOutlineFile(dir.filePath("missing.md"), &error));
    // Only the beginning is compared, because the rest is the system's own error text.
    EXPECT_TRUE(error.startsWith("Could not read missing.md")) << error.toStdString();
}

// What an outline makes is capped so that the map can sync: the items, one item's characters
// and the stored size; a file past any of them is refused with the reason.
TEST(MindmapOutlineFile, RefusesAnOutlineWhoseMapCouldNotSync)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The title adds a root above the items, so `count` items (two or more) make `count` + 1
    // nodes: 3999 items fill the cap of 4000, and 4000 items pass it by one.
    const auto items = [](int count, const QString& label) {
        QString text = u"# Items\n"_s;
        for (int i = 0; i < count; ++i)
            text += u"- "_s + label + u'\n';
        return text;
    };
    // Emoji are two code units each: the item is counted in characters.
    QString emoji;
    // 10000 emoji are 20000 code units in the string, so a cap on the string's length would
    // wrongly refuse them.
    for (qsizetype i = 0; i < kMaxOutlineLabelChars; ++i)
        emoji += u"🌱"_s;
    // In the title case the lone item "a" is the root, so it is the map's title itself that is too
    // long. In the last case each text block holds half the sync limit; together with the labels
    // and JSON around them they pass it, though the file stays below the import's own 8 MB.
    const struct {
        const char* what;
        QString outline;
        QString refusal; // empty: imported
    } cases[] = {
        // The title root and one short item fewer than the cap: a full map that still syncs.
        {"as many items as a map may take", items(kMaxOutlineNodes - 1, u"item"_s), {}},
        {"one item too many", items(kMaxOutlineNodes, u"item"_s),
         u"That outline has too many items to import (over 4000)."_s},
        {"an item as long as a label may be", items(2, emoji), {}},
        {"an item one character longer", items(2, QString(kMaxOutlineLabelChars + 1, u'x')),
         u"An item of that outline is too long to import (over 10000 characters)."_s},
        {"a title too long", u"# "_s + QString(kMaxOutlineLabelChars + 1, u't') + u"\n- a\n"_s,
         u"An item of that outline is too long to import (over 10000 characters)."_s},
        {"text blocks past the sync limit",
         u"- a\n> "_s + QString(kMaxSyncedMapBytes / 2, u'q') + u"\n- b\n> "_s +
             QString(kMaxSyncedMapBytes / 2, u'q') + u'\n',
         u"That outline makes a mind map too large to sync (over 4 MB)."_s},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(u"outline.md"_s);
        QFile file(path);
        // Each case reuses the same path, so a shorter outline must not keep the tail of the one
        // before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.outline.toUtf8());
        file.close();
        QString error;
        const std::optional<mindmap::MindMapData> map = mindmapFromOutlineFile(path, &error);
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(map) << c.what << ": " << error.toStdString();
            // Ties the import's caps to the sync limit: whatever is accepted must also fit once
            // written as JSON.
            EXPECT_TRUE(fitsSync(map->toJson())) << c.what;
        } else {
            EXPECT_FALSE(map) << c.what;
            EXPECT_EQ(error, c.refusal) << c.what;
        }
    }
}

} // namespace
} // namespace tavora::mindmaps
