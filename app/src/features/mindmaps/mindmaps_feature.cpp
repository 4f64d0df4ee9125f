#include "src/features/mindmaps/mindmaps_feature.h"

#include "src/core/engine_context.h"
#include "src/features/mindmaps/mindmap_commands.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/mindmaps/mindmap_rows.h"
#include "src/shared/data/auth_event.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/sync/artifact_unpublisher.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"

namespace tavora::mindmaps {

void defineServices(EngineContext& engine)
{
    // The rows are the index's backend; a test may provide a fake first.
    if (!engine.isDefined<MindmapBackend>() && !engine.findService<MindmapBackend>())
        engine.define<MindmapBackend>([](EngineContext& e) {
            return std::make_unique<MindmapRows>(e.service<BackendClient>(), e.clock(), [&e] {
                return e.optionalService<ArtifactUnpublisher>();
            });
        });
    if (!engine.isDefined<MindmapIndex>() && !engine.findService<MindmapIndex>())
        engine.define<MindmapIndex>([](EngineContext& e) {
            auto index = std::make_unique<MindmapIndex>(e.service<MindmapBackend>(), e.clock());
            MindmapIndex* raw = index.get();
            QObject::connect(&e.service<FlashRepository>(), &FlashRepository::folderDeleted, raw,
                             &MindmapIndex::moveFolderToRoot);
            QObject::connect(&e.service<BackendClient>(), &BackendClient::authStateChanged, raw,
                             [raw](AuthEvent event) {
                                 if (event == AuthEvent::signedOut ||
                                     event == AuthEvent::userDeleted)
                                     raw->clear();
                             });
            return index;
        });
}

namespace {

QCoro::Task<> loadMindmapIndex(EngineContext& engine)
{
    if (engine.isShutDown())
        co_return;
    auto loading = engine.service<MindmapIndex>().loadAllMindmaps();
    co_await loading;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    defineServices(engine);
    registry.addCommands([&engine](const CommandEnvironment& env) {
        if (engine.isShutDown())
            return QList<PaletteCommand>{};
        MindmapIndex& index = engine.service<MindmapIndex>();
        return mindmapPaletteCommands(env, index.allMindmaps(), storeOf(index));
    });
    registry.addIndexLoad(QStringLiteral("Mind-map index load"),
                          [&engine] { return loadMindmapIndex(engine); });
}

} // namespace tavora::mindmaps
