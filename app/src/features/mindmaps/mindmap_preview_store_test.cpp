// The tile covers kept on disk: a map's cover outlives the content-less rows of a list load and
// a restart, and what is read back is checked.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "fake_mindmap_backend.h"
#include "mindmap_index.h"
#include "mindmap_preview_store.h"
#include "mindmaps_feature.h"
#include "src/core/ids.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shell/feature_registry.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using tavora::test::await;
using tavora::test::runUntil;

// A root, two children in colours of their own and a free link between the children.
MindMapData coloured()
{
    MindMapData map = MindMapData::withTitle(u"Cells"_s);
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    const struct {
        const char* id;
        double x, y;
        const char* color;
    } children[] = {{"a", 220, -60, "#E53935"}, {"b", -200, 90, "#43A047"}};
    for (const auto& c : children) {
        MindMapNode node;
        node.id = QString::fromLatin1(c.id);
        node.parentId = mindmap::kRootId;
        node.xPosition = c.x;
        node.yPosition = c.y;
        node.style.backgroundColor = QString::fromLatin1(c.color);
        // The tie is kept on both sides: the child names its parent and the parent lists the
        // child.
        map.rootNode().childrenIds.append(node.id);
        map.insertNode(node);
    }
    // The sketch takes its links from connections alone, so without this one it would have no
    // line; the parent and child ties add none.
    map.connections.push_back(
        mindmap::NodeConnection({.sourceNodeId = u"a"_s, .targetNodeId = u"b"_s}));
    return map;
}

QImage drawn(const std::function<void(QPainter&, const QRectF&)>& cover)
{
    QImage image(240, 140, QImage::Format_ARGB32);
    // A fixed size and a black start make two images equal exactly when the covers paint the same
    // pixels.
    image.fill(Qt::black);
    QPainter painter(&image);
    cover(painter, QRectF(0, 0, 240, 140));
    return image;
}

// One engine per run of the App over the same folder.
class MindmapPreviewStoreTest : public tavora::test::FlashRepositoryTest {
protected:
    // Members are destroyed in reverse order, so the registry goes before the engine whose context
    // it was built on. rows points at the fake backend that the context owns, and is valid only as
    // long as the engine.
    struct Run {
        std::unique_ptr<tavora::test::RepoEngine> engine;
        test::FakeMindmapBackend* rows = nullptr;
        std::unique_ptr<FeatureRegistry> registry;

        MindmapIndex& index() { return engine->context.service<MindmapIndex>(); }
        MindmapPreviewStore& previews() { return engine->context.service<MindmapPreviewStore>(); }
        LibraryItemKind kind() const { return registry->libraryItemKinds().first(); }
    };

    // Builds a fresh engine with the feature's services and registration, as a start of the App
    // would. The raw pointer to the fake is taken before ownership moves into the context, so that
    // tests can still set the rows it returns.
    Run startRun(const QString& name)
    {
        Run run;
        run.engine = makeEngine(name);
        auto fake = std::make_unique<test::FakeMindmapBackend>();
        run.rows = fake.get();
        run.engine->context.provide<MindmapBackend>(std::move(fake));
        defineServices(run.engine->context);
        await(run.engine->repo().ensureInitialized());
        run.registry = std::make_unique<FeatureRegistry>(run.engine->context);
        registerFeature(*run.registry);
        return run;
    }

    // Has to name the folder the feature gives the store: the checks that no file is left would
    // also hold for a path nobody writes to.
    QString folderPath() const { return paths.appSupport + u"/mindmap_previews"_s; }
};

TEST_F(MindmapPreviewStoreTest, ATilesCoverSurvivesAListLoadAndARestart)
{
    // The fixture's own engine is let go first; the test makes its own, one per run.
    engine.reset();
    Run first = startRun(u"first"_s);
    const auto folderId = first.engine->repo().createFolder({.name = u"Biology"_s})->id;
    FlashMindmap record = await(first.index().createMindmap(folderId, u"Cells"_s));
    ASSERT_TRUE(isUuidText(record.id));
    const MindMapData map = coloured();
    record.content = std::make_shared<const Json>(map.toJson());
    await(first.index().saveMindmap(record));
    // Drawn while the record still has its content; the later covers are compared with this image.
    const QImage fromContent = drawn(first.kind().items(folderId).first().cover);
    // Sketching runs in the background, so wait for the result before flushing. The store queues
    // the write in the same step that makes the sketch visible, so flushed() then covers it.
    ASSERT_TRUE(runUntil([&] { return first.previews().sketch(record.id) != nullptr; }));
    await(first.previews().flushed());

    // The folder's list brings the row without its content: the tile keeps its cover.
    FlashMindmap row = record;
    row.content.reset();
    first.rows->folderMindmaps = {row};
    await(first.index().loadMindmapsForFolder(folderId));
    // Makes sure the content is really gone, otherwise the cover below could come from it and
    // prove nothing about the store.
    ASSERT_FALSE(first.index().allMindmaps().first().content);
    ASSERT_TRUE(first.kind().items(folderId).first().cover);
    EXPECT_EQ(drawn(first.kind().items(folderId).first().cover), fromContent);

    // The next start reads the same folder, and its list has no content either.
    Run second = startRun(u"second"_s);
    second.rows->folderMindmaps = {row};
    await(second.index().loadMindmapsForFolder(folderId));
    // The second store reads its folder asynchronously, so the cover may appear some time after
    // the list has loaded.
    ASSERT_TRUE(runUntil([&] { return bool(second.kind().items(folderId).first().cover); }));
    EXPECT_EQ(drawn(second.kind().items(folderId).first().cover), fromContent);

    // Signing out forgets the covers, on the disk too.
    emit second.engine->context.service<BackendClient>().authStateChanged(AuthEvent::signedOut);
    // The memory is cleared at once within the signal, while the files go through the queue and
    // need the flush below.
    EXPECT_FALSE(second.previews().sketch(record.id));
    await(second.previews().flushed());
    EXPECT_TRUE(QDir(folderPath()).isEmpty(QDir::Files));
}

TEST_F(MindmapPreviewStoreTest, AContentWithoutACoverForgetsTheSketch)
{
    engine.reset();
    Run run = startRun(u"only"_s);
    FlashMindmap record = await(run.index().createMindmap(QString(), u"Cells"_s));
    record.content = std::make_shared<const Json>(coloured().toJson());
    await(run.index().saveMindmap(record));
    ASSERT_TRUE(runUntil([&] { return run.previews().sketch(record.id) != nullptr; }));
    // An empty object is content that gives no cover. Resetting the pointer would not do, since
    // noteMaps skips rows without content and keeps their sketch.
    record.content = std::make_shared<const Json>(Json::object());
    await(run.index().saveMindmap(record));
    ASSERT_TRUE(runUntil([&] { return run.previews().sketch(record.id) == nullptr; }));
    // The sketch leaves the memory before its file is removed, so the file can only be checked
    // after the flush.
    await(run.previews().flushed());
    EXPECT_FALSE(QFile::exists(folderPath() + u'/' + record.id + u".json"_s));
}

TEST(MindmapSketchJson, RoundTripsAndRefusesWhatIsNotASketch)
{
    const MindmapSketch sketch = mindmapSketch(coloured());
    // Three nodes and one link make sure that the round trip below compares something more than
    // two empty sketches.
    ASSERT_EQ(sketch.nodes.size(), 3);
    ASSERT_EQ(sketch.links.size(), 1);
    EXPECT_EQ(sketchFromJson(sketchToJson(sketch)), sketch);

    // Each text breaks one rule and is otherwise well formed, so a refusal points at that rule.
    // 1e300 is finite and fails only the coordinate limit; 4294967296 is the first value past 32
    // bits.
    const struct {
        const char* what;
        const char* json;
    } refused[] = {
        {"not an object", "[1, 2]"},
        {"no links", R"({"nodes": []})"},
        {"a short node", R"({"nodes": [[0, 0, 10]], "links": []})"},
        {"a text for a number", R"({"nodes": [[0, "0", 10, 10, 1]], "links": []})"},
        {"far off the plane", R"({"nodes": [[1e300, 0, 10, 10, 1]], "links": []})"},
        {"a negative size", R"({"nodes": [[0, 0, -10, 10, 1]], "links": []})"},
        {"a colour past 32 bits", R"({"nodes": [[0, 0, 10, 10, 4294967296]], "links": []})"},
        {"a link to no node", R"({"nodes": [[0, 0, 10, 10, 1]], "links": [[0, 1]]})"},
        {"a negative link", R"({"nodes": [[0, 0, 10, 10, 1]], "links": [[0, -1]]})"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sketchFromJson(parseJson(QByteArray(c.json))));
    }

    // A huge map is kept to its first nodes and the links among them.
    MindmapSketch huge;
    // Five nodes past the limit, each at a place of its own.
    for (int i = 0; i < kMaxStoredSketchNodes + 5; ++i)
        huge.nodes << MindmapSketch::Node{QPointF(i, i), QSizeF(10, 10), 0xFF000000u};
    // The second link ends at node 2001, which exists among the 2005 here but lies past the last
    // one kept, 1999.
    huge.links = {{0, 1}, {1, int(kMaxStoredSketchNodes) + 1}};
    // Reading back also shows that the cut form is accepted: a link left pointing past the cut
    // would have the whole sketch refused.
    const std::optional<MindmapSketch> kept = sketchFromJson(sketchToJson(huge));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->nodes.size(), kMaxStoredSketchNodes);
    EXPECT_EQ(kept->links, (QList<std::pair<int, int>>{{0, 1}}));
}

} // namespace
} // namespace tavora::mindmaps
