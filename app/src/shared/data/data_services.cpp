#include "src/shared/data/data_services.h"

#include <memory>

#include "src/core/engine_context.h"
#include "src/shared/data/backend_client/realtime_socket.h"
#include "src/shared/data/qt_connectivity_monitor.h"
#include "src/shared/data/supabase_artifact_unpublisher.h"
#include "src/shared/data/supabase_library_backend.h"

namespace tavora {

void defineDataServices(EngineContext& engine)
{
    // The library syncs with the backend whenever somebody is signed in and the machine is
    // online.
    engine.define<LibraryBackend>(
        [](EngineContext& e) { return std::make_unique<SupabaseLibraryBackend>(e); });
    engine.define<ConnectivityMonitor>(
        [](EngineContext&) { return std::make_unique<QtConnectivityMonitor>(); });
    // Deleting a published folder, note or mind map takes its publication down too.
    engine.define<ArtifactUnpublisher>(
        [](EngineContext& e) { return std::make_unique<SupabaseArtifactUnpublisher>(e); });
    // The socket opens only when a channel subscribes.
    engine.define<RealtimeClient>(
        [](EngineContext& e) { return std::make_unique<RealtimeSocket>(e); });
}

} // namespace tavora
