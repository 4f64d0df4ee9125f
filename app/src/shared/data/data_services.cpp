/*
 * Tells an engine how to make its data services, without making them here. Each factory runs when
 * its service is first asked for and fetches what it needs from the same engine, so the order of
 * the definitions does not matter. Services that need each other are untied by handing one side a
 * callback that looks the other up later. Whatever the engine already has or defines is left
 * alone, so replacements must be in place before this runs.
 */
#include "src/shared/data/data_services.h"

#include <memory>

#include "src/core/engine_context.h"
#include "src/shared/data/analytics_service.h"
#include "src/shared/data/attachments/attachment_uploader.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/backend_client/realtime_socket.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/data/qt_connectivity_monitor.h"
#include "src/shared/data/school_service.h"
#include "src/shared/data/storage/flash_storage.h"
#include "src/shared/data/supabase_artifact_unpublisher.h"
#include "src/shared/data/supabase_library_backend.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/services/mirel_audio_service.h"
#include "src/shared/services/qt_sound_effect_player.h"

namespace tavora {

namespace {

// A service an engine already has, or already knows how to make (a test's fake), stays.
template <typename T>
void defineUnlessPresent(EngineContext& engine, EngineContext::Factory<T> factory)
{
    // Both checks are needed: a provided object may have no factory, and a defined factory may not
    // have made its object yet.
    if (engine.findService<T>() || engine.isDefined<T>())
        return;
    engine.define<T>(std::move(factory));
}

} // namespace

void defineDataServices(EngineContext& engine)
{
    defineUnlessPresent<BackendClient>(engine, [](EngineContext& e) {
        return std::make_unique<BackendClient>(e.preferences(), e.clock());
    });
    defineUnlessPresent<SupabaseSync>(engine, [](EngineContext& e) {
        // The two callbacks put off the lookup until use. The unpublisher's factory asks for this
        // very sync, so fetching it here would lead back to a service still being made. They hold
        // the engine by reference and must not be called after it is gone.
        return std::make_unique<SupabaseSync>(
            e.clock(), e.service<BackendClient>(),
            [&e] { return e.optionalService<RealtimeClient>(); },
            [&e] { return e.optionalService<ArtifactUnpublisher>(); });
    });
    defineUnlessPresent<FlashRepository>(engine, [](EngineContext& e) {
        // Takes the library backend at once, so making the repository also makes the backend, the
        // sync and the client. The backend, in turn, reaches the repository through a callback.
        return std::make_unique<FlashRepository>(libraryPlaceOf(e),
                                                 e.optionalService<LibraryBackend>(),
                                                 e.optionalService<ConnectivityMonitor>());
    });
    // Signing out clears the local library, made only then if need be.
    defineUnlessPresent<AuthService>(engine, [](EngineContext& e) {
        // After shutdown the callback gives null instead of asking the engine for a repository, so
        // its user has to expect null.
        return std::make_unique<AuthService>(
            e.channels(), e.preferences(), e.service<BackendClient>(),
            [&e] { return e.isShutDown() ? nullptr : &e.service<FlashRepository>(); });
    });
    defineUnlessPresent<ProfileService>(engine, [](EngineContext& e) {
        return std::make_unique<ProfileService>(e.service<BackendClient>());
    });
    defineUnlessPresent<SchoolService>(engine, [](EngineContext& e) {
        return std::make_unique<SchoolService>(e.clock(), e.service<BackendClient>());
    });
    defineUnlessPresent<AnalyticsService>(engine, [](EngineContext& e) {
        return std::make_unique<AnalyticsService>(e.service<BackendClient>());
    });
    defineUnlessPresent<DesignPreferenceService>(engine, [](EngineContext& e) {
        return std::make_unique<DesignPreferenceService>(e.preferences(), e.clock());
    });
    // The consent follows whoever is signed in at the moment of asking.
    defineUnlessPresent<AiDataConsentService>(engine, [](EngineContext& e) {
        // The client is looked up once and kept by reference, so it must outlive the consent
        // service. The user id is read anew on each call.
        BackendClient& client = e.service<BackendClient>();
        return std::make_unique<AiDataConsentService>(e.preferences(), e.clock(),
                                                      [&client] { return client.currentUserId(); });
    });
    defineUnlessPresent<AiService>(engine, [](EngineContext& e) {
        // Shares the engine's one consent service, so a consent changed elsewhere in the engine is
        // the one seen here.
        return std::make_unique<AiService>(e.preferences(), e.clock(),
                                           e.service<AiDataConsentService>(),
                                           AiService::backendCall(e.service<BackendClient>()));
    });
    defineUnlessPresent<MirelAudioService>(engine, [](EngineContext&) {
        return std::make_unique<MirelAudioService>(std::make_unique<QtSoundEffectPlayer>());
    });

    // The library syncs with the backend whenever somebody is signed in and the machine is
    // online.
    defineUnlessPresent<LibraryBackend>(engine, [](EngineContext& e) {
        BackendClient& client = e.service<BackendClient>();
        // The repository's factory asks for this backend, so fetching the repository here would go
        // round in a circle. The callback breaks it and gives null once the engine is shut down.
        // Attachments use the folder "attachments" under the application support path.
        return std::make_unique<SupabaseLibraryBackend>(
            e.clock(), e.preferences(), client, e.service<SupabaseSync>(),
            createAttachmentUploader(client, e.paths().appSupport + QStringLiteral("/attachments")),
            [&e] { return e.isShutDown() ? nullptr : &e.service<FlashRepository>(); });
    });
    defineUnlessPresent<ConnectivityMonitor>(
        engine, [](EngineContext&) { return std::make_unique<QtConnectivityMonitor>(); });
    // Deleting a published folder, note or mind map takes its publication down too.
    defineUnlessPresent<ArtifactUnpublisher>(engine, [](EngineContext& e) {
        // Needs the sync directly, which works because the sync reaches back to the unpublisher
        // only through its callback.
        return std::make_unique<SupabaseArtifactUnpublisher>(e.service<SupabaseSync>());
    });
    // The socket opens only when a channel subscribes.
    defineUnlessPresent<RealtimeClient>(engine, [](EngineContext& e) {
        // Defined under the interface, which is how the sync's callback finds it. The first
        // own-data subscription can therefore be what creates the socket.
        return std::make_unique<RealtimeSocket>(e.clock(), e.service<BackendClient>());
    });
}

} // namespace tavora
