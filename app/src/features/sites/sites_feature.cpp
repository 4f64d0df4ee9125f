/*
 * Registers the opener of the study site designer and connects the page to the note editor that
 * asked for it. The editor is reached through a StudySiteHost held in a QPointer, and the
 * callbacks into it test that pointer again when they run, since the editor can close while the
 * designer is open. Title and first config are read once; pages and stored config are fetched on
 * each call. Confirming, publishing and listing revisions work from copies of one
 * StudySitePublishing value.
 */
#include "sites_feature.h"

#include <QPointer>

#include "designer/study_site_designer_inputs.h"
#include "designer/study_site_designer_page.h"
#include "publish/study_site_publish_flow.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/features/notes/editor/study_site_host.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/feature_registry.h"

namespace tavora::sites {

namespace {

// The note's operations, checked for the editor being gone at the moment each runs.
QCoro::Task<> saveDesignThroughHost(QPointer<notes::StudySiteHost> host,
                                    studysite::StudySiteConfig config)
{
    // A missing host is an error here, so whoever awaits the save learns that the design was not
    // stored.
    if (!host || !host->saveConfig)
        throw std::runtime_error("The note editor was closed.");
    // The host is used only to start the save and is not touched after the wait, during which it
    // may be destroyed.
    auto saving = host->saveConfig(std::move(config));
    co_await std::move(saving);
}

QCoro::Task<> saveBlockThroughHost(QPointer<notes::StudySiteHost> host,
                                   std::shared_ptr<notes::BlockNode> edited)
{
    // Unlike the design save, a block save without a host ends quietly, and the caller sees a
    // finished task.
    if (!host || !host->saveBlock)
        co_return;
    auto saving = host->saveBlock(std::move(edited));
    co_await std::move(saving);
}

// `anchor` is the designer page once it exists: dialogs open over it.
StudySiteDesignerInputs studySiteDesignerInputs(notes::StudySiteHost& host, EngineContext& engine,
                                                std::shared_ptr<QPointer<QWidget>> anchor)
{
    const QPointer<notes::StudySiteHost> h(&host);
    StudySitePublishing publishing;
    publishing.host = h;
    // These are borrowed pointers: the engine's services and clock must outlive the callbacks that
    // copy them.
    publishing.repository = &engine.service<FlashRepository>();
    publishing.sync = &engine.service<SupabaseSync>();
    Clock* clock = &engine.clock();
    publishing.now = [clock] { return clock->nowUtc(); };

    StudySiteDesignerInputs inputs;
    inputs.title = host.title ? host.title() : QString();
    // A closed editor yields an empty document, so the caller need not handle a null pointer for
    // that case.
    inputs.pages = [h]() -> std::shared_ptr<const notes::DocumentPages> {
        return h && h->pages ? h->pages() : std::make_shared<const notes::DocumentPages>();
    };
    inputs.config = host.config ? host.config() : std::nullopt;
    // `config` above is the design at opening time; this asks the host again and so sees what has
    // been saved since.
    inputs.storedConfig = [h]() -> std::optional<studysite::StudySiteConfig> {
        return h && h->config ? h->config() : std::nullopt;
    };
    inputs.onSaveConfig = [h](studysite::StudySiteConfig config) {
        return saveDesignThroughHost(h, std::move(config));
    };
    // The anchor is captured as the shared pointer, not as its present value, because the page
    // does not exist yet. It is dereferenced only when the dialog opens.
    inputs.confirmPublish = [publishing, anchor](studysite::StudySiteConfig config) {
        return confirmStudySitePublication(publishing, std::move(config), *anchor);
    };
    inputs.onPublish = [publishing](studysite::StudySiteConfig config) {
        return publishStudySite(publishing, std::move(config));
    };
    // The callback stays unset when the host offers no assistant. The inner test covers a host
    // that went away later.
    if (host.askAssistant)
        inputs.onAskAssistant = [h] {
            if (h && h->askAssistant)
                h->askAssistant();
        };
    inputs.onOpenDeck = [h](const QString& setId) {
        if (h && h->openSet)
            h->openSet(setId);
    };
    // This callback returns nothing to await, so the task is detached and runs on by itself.
    inputs.onShowRevisions = [publishing, anchor] {
        detach(showStudySiteRevisions(publishing, *anchor),
               QStringLiteral("[Study site] revisions"));
    };
    inputs.onSaveBlock = [h](std::shared_ptr<notes::BlockNode> edited) {
        return saveBlockThroughHost(h, std::move(edited));
    };
    return inputs;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addOpener(
        QString::fromLatin1(notes::kStudySiteDesignerScreen),
        [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
            auto* host = qobject_cast<notes::StudySiteHost*>(
                request.args.value(QStringLiteral("host")).value<QObject*>());
            // A missing argument or an object of another type ends up as null here, and no screen
            // opens.
            if (!host)
                return;
            EngineContext& engine = window.engine();
            // The inputs need the anchor and the page needs the inputs, so the anchor starts out
            // empty and is filled once the page is built, before the page is shown.
            auto anchor = std::make_shared<QPointer<QWidget>>();
            auto* page = new StudySiteDesignerPage(studySiteDesignerInputs(*host, engine, anchor),
                                                   engine.service<FlashRepository>(), navigator,
                                                   engine.clock());
            *anchor = page;
            navigator.push(page);
        });
}

} // namespace tavora::sites
