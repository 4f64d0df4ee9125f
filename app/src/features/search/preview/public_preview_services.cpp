/*
 * Builds the set of callbacks that a public preview works through, forwarding to the engine's
 * services or to the desktop. The services are looked up once, when the set is made. The callbacks
 * keep the engine, the sync service and the client by reference or raw pointer, so these must
 * outlive whoever holds the set. The note library and image store are held weakly instead.
 */
#include "public_preview_services.h"

#include <QDesktopServices>
#include <QPointer>
#include <stdexcept>

#include "src/core/engine_context.h"
#include "src/features/notes/export/document_bundle_import.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/notes_feature.h"
#include "src/features/sites/viewer/study_site_view_services.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::search {

namespace {

// Parameters are taken by value so that they live in the coroutine frame while the import is
// awaited. A refusal text turns into an exception, which reaches the caller when it awaits the
// task; without one the result's meta is returned.
QCoro::Task<std::optional<notes::DocumentMeta>>
remixBundle(QPointer<notes::DocumentLibrary> library, QPointer<notes::ImageStore> images,
            QByteArray bundle, QString title, std::shared_ptr<ReadControl> control)
{
    // Into the top of the notes library, as the message says: never whichever folder a
    // window happens to show.
    auto importing = notes::exporting::DocumentBundleService::importWithRefusal(
        std::move(library), std::move(images), std::nullopt, std::move(bundle), std::move(title),
        std::move(control));
    notes::exporting::BundleImportResult result = co_await importing;
    if (!result.refusal.isEmpty())
        throw std::runtime_error(result.refusal.toStdString());
    co_return std::move(result.meta);
}

} // namespace

PublicArtifactPreviewPage::Services publicPreviewServices(EngineContext& engine)
{
    notes::defineServices(engine);
    SupabaseSync& sync = engine.service<SupabaseSync>();
    BackendClient* client = engine.findService<BackendClient>();
    QPointer<notes::DocumentLibrary> library(&engine.service<notes::DocumentLibrary>());
    QPointer<notes::ImageStore> images(&engine.service<notes::ImageStore>());
    PublicArtifactPreviewPage::Services services;
    services.source.fetchRecord = [&sync](QString id) {
        return sync.fetchPublicArtifact(std::move(id));
    };
    services.source.download = [&sync](QString path, qint64 maxBytes) {
        return sync.downloadPublicArtifact(std::move(path), maxBytes);
    };
    services.fileUrl = [&sync](const QString& path) { return sync.publicArtifactUrl(path); };
    services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    services.remix = [library, images](QByteArray bundle, QString title,
                                       std::shared_ptr<ReadControl> control) {
        // The QPointers are copied on each call, so the callback can run more than once, while the
        // bundle's bytes are moved along.
        return remixBundle(library, images, std::move(bundle), std::move(title),
                           std::move(control));
    };
    // Asks for the session on each call, so a later sign-in or sign-out is noticed. A missing
    // client counts as signed out.
    services.signedInUserId = [client]() -> std::optional<QString> {
        if (client && client->currentSession())
            return client->currentSession()->user.id;
        return std::nullopt;
    };
    services.unpublish = [&sync](QString id) { return sync.unpublishArtifactById(std::move(id)); };
    services.siteServices = [&engine](sites::StudySiteViewInputs& inputs, QWidget* owner) {
        sites::addStudySiteViewServices(inputs, engine, owner);
    };
    return services;
}

} // namespace tavora::search
