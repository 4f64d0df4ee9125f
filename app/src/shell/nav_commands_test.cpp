#include "src/shell/nav_commands.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "src/core/async.h"
#include "tests/support/test_support.h"

namespace tavora {
namespace {

using test::LogCapture;

FlashMindmap mapRecord(const char* id, const char* title)
{
    FlashMindmap m;
    m.id = QString::fromUtf8(id);
    m.title = QString::fromUtf8(title);
    m.folderId = "f1";
    m.icon = QString("🧠");
    return m;
}

struct NavWorld {
    QStringList calls;
    QList<QWidget*> pushed;
    std::optional<MindmapEditorRequest> editor;
    QPointer<QWidget> editorPage;
    QList<FlashMindmap> saved;
    QStringList messages;

    ~NavWorld()
    {
        qDeleteAll(pushed);
        delete editorPage.data();
    }

    CommandEnvironment env()
    {
        CommandEnvironment e;
        e.folders = [] { return QList<LibraryItemRef>{{"f1", "Inbox"}}; };
        e.search = [](const QString&) {
            return QList<SearchResult>{{"Spanish",
                                        "set",
                                        "style",
                                        {"open", "set", "deck"},
                                        screenRequest("set", "Set", {{"setId", "s1"}})}};
        };
        e.notes = [] { return QList<NoteRef>{{"n1", "Lecture", std::nullopt}}; };
        e.mindmaps = [] { return QList<FlashMindmap>{mapRecord("m1", "Cells")}; };
        e.push = [this](QWidget* page) {
            pushed << page;
            calls << "push " + page->objectName();
        };
        e.loadNotesEditor = [this]() -> QCoro::Task<> {
            calls << "load editor";
            co_return;
        };
        e.setNoteFolderContext = [this](QString id) { calls << "context '" + id + "'"; };
        e.openScreen = [this](ScreenRequest r) -> QWidget* {
            if (r.screen == screens::kMindmapEditor) {
                editor = r.args.value("request").value<MindmapEditorRequest>();
                editorPage = new QWidget;
                return editorPage;
            }
            calls << "open " + r.screen + " '" + r.text("folderId") + "' " + r.text("documentId");
            return nullptr;
        };
        e.showMessage = [this](QString text) { messages << text; };
        e.saveMindmap = [this](FlashMindmap record) -> QCoro::Task<> {
            saved << record;
            co_return;
        };
        return e;
    }
};

TEST(NavCommands, ListsEveryKindInOrder)
{
    NavWorld world;
    auto env = world.env();
    const auto commands = buildAppNavCommands(env);
    QStringList labels;
    for (const auto& c : commands)
        labels << c.label + " [" + c.icon + "]";
    EXPECT_EQ(labels,
              (QStringList{"Open folder: Inbox [folder]", "Open set: Spanish [style]",
                           "Open note: Lecture [article]", "Open mindmap: Cells [account_tree]"}));
    EXPECT_EQ(commands.at(1).keywords, (QStringList{"open", "set", "deck", "go to", "jump"}));

    env.hasHomeState = false;
    EXPECT_EQ(buildAppNavCommands(env).at(0).label, "Open set: Spanish");
}

TEST(NavCommands, NoteWithoutFolderOpensWithEmptyContext)
{
    NavWorld world;
    buildAppNavCommands(world.env()).at(2).action();
    ASSERT_TRUE(test::runUntil([&] { return world.calls.size() == 3; }));
    EXPECT_EQ(world.calls, (QStringList{"load editor", "context ''", "open notesEditor '' n1"}));
}

TEST(NavCommands, MindmapOpensFromItsStoredContentAndSavesUnderItsId)
{
    struct Case {
        std::optional<Json> stored;
        bool expectContent;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false},
        {Json::object(), false},
        {Json{{"title", "Cells"}, {"nodes", Json::array()}}, true},
    };
    for (const auto& c : cases) {
        NavWorld world;
        auto env = world.env();
        env.loadMindmapContent = [stored = c.stored](QString) -> QCoro::Task<std::optional<Json>> {
            co_return stored;
        };
        auto opening = openMindmap(env, mapRecord("m1", "Cells"));
        bool closed = false;
        detach(
            [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
                co_await std::move(t);
                done = true;
            }(std::move(opening), closed),
            "opening");
        ASSERT_TRUE(test::runUntil([&] { return world.editor.has_value(); }));
        // The command completes when the editor closes.
        test::drainEvents();
        EXPECT_FALSE(closed);
        delete world.editorPage.data();
        ASSERT_TRUE(test::runUntil([&] { return closed; }));
        EXPECT_EQ(world.editor->title, "Cells");
        EXPECT_EQ(world.editor->folderId, "f1");
        EXPECT_EQ(world.editor->content.has_value(), c.expectContent);

        const Json edited{{"title", "Cell parts"}};
        const auto when = *Timestamp::parse(u"2026-03-01T10:00:00.000Z");
        test::await(world.editor->save("Cell parts", edited, when));
        ASSERT_EQ(world.saved.size(), 1);
        const auto& record = world.saved.at(0);
        EXPECT_EQ(record.id, "m1");
        EXPECT_EQ(record.folderId, "f1");
        EXPECT_EQ(record.icon, QString("🧠"));
        EXPECT_EQ(record.title, "Cell parts");
        EXPECT_EQ(*record.content, edited);
        EXPECT_EQ(record.updatedAt, when);
    }
}

TEST(NavCommands, UnreadableMindmapIsNotOpened)
{
    LogCapture log;
    NavWorld world;
    auto env = world.env();
    env.loadMindmapContent = [](QString) -> QCoro::Task<std::optional<Json>> {
        throw std::runtime_error("HTTP 503");
        co_return std::nullopt;
    };
    test::await(openMindmap(env, mapRecord("m1", "Cells")));
    EXPECT_FALSE(world.editor.has_value()); // so nothing empty can be saved over it
    EXPECT_TRUE(world.saved.isEmpty());
    EXPECT_TRUE(log.contains("HTTP 503"));
    EXPECT_EQ(world.messages, QStringList{"Could not load the mind map. Please try again."});

    // Nothing able to read the stored map: the same, never a new empty map.
    env.loadMindmapContent = nullptr;
    test::await(openMindmap(env, mapRecord("m1", "Cells")));
    EXPECT_FALSE(world.editor.has_value());
    EXPECT_EQ(world.messages.size(), 2);
}

TEST(NavCommands, WarmUpRunsBothLoadsTogetherAndSwallowsFailures)
{
    LogCapture log;
    Completer<bool> mindmapsDone;
    QStringList started;
    CommandEnvironment env;
    env.loadAllMindmaps = [&]() -> QCoro::Task<> {
        started << "mindmaps";
        const auto waiting = mindmapsDone;
        co_await waiting.wait();
    };
    env.refreshNoteIndex = [&]() -> QCoro::Task<> {
        started << "notes";
        throw std::runtime_error("offline");
        co_return;
    };
    auto warmUp = warmUpNavIndexes(env);
    bool finished = false;
    detach(
        [](QCoro::Task<> t, bool& done) -> QCoro::Task<> {
            co_await std::move(t);
            done = true;
        }(std::move(warmUp), finished),
        "warm-up");
    test::drainEvents();
    EXPECT_EQ(started, (QStringList{"mindmaps", "notes"}));
    EXPECT_FALSE(finished);
    mindmapsDone.complete(true);
    ASSERT_TRUE(test::runUntil([&] { return finished; }));
    EXPECT_TRUE(log.contains("offline"));
}

} // namespace
} // namespace tavora
