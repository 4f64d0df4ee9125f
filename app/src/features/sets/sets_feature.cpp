/*
 * Connects the set screens to the shell by giving the registry functions that build a page, start
 * the share flow or list palette commands. When one of the page or share functions is called, it
 * takes its services from the window's engine and the set id from the request. Services that may
 * be absent are fetched with optionalService and tested before use. Callbacks that can outlast the
 * call hold the window, service or flow through a QPointer, because it may be destroyed first.
 */
#include "sets_feature.h"

#include <QPointer>

#include "src/core/async.h"
#include "src/shared/widgets/snack_bar.h"

#include "set_ai_feature.h"
#include "set_analytics_page.h"
#include "set_detail_page.h"
#include "set_sharing.h"
#include "sets_screens.h"
#include "share_flow.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/core/keyboard/palette_context.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/analytics_service.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"

namespace tavora::sets {

namespace {

QWidget* makeSetPage(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    const QPointer<WindowTree> tree(&window);
    AiService* ai = engine.optionalService<AiService>();
    // The tier may be read after this function has returned, so the closure keeps a guarded
    // pointer. Without an AI service the function object itself is empty and has to be tested
    // before a call; if the service goes away later, the closure yields an empty string.
    const QPointer<AiService> guardedAi(ai);
    SetDetailPage::Services services{
        .home = window.homeState(),
        .repository = engine.service<FlashRepository>(),
        .palette = engine.service<PaletteContextService>(),
        .picker = engine.service<FileChooser>(),
        .sync = engine.optionalService<SupabaseSync>(),
        .readTier =
            ai ? std::function<QCoro::Task<QString>()>([guardedAi]() -> QCoro::Task<QString> {
                if (!guardedAi)
                    co_return QString();
                co_return co_await guardedAi->getTier();
            })
               : std::function<QCoro::Task<QString>()>(),
        .userEmail = [tree]() -> std::optional<QString> {
            return tree ? tree->authService().userEmail() : std::nullopt;
        },
    };
    // A set shared for collaboration is worked on in the user's own copy of it.
    QString setId = request.text(QStringLiteral("setId"));
    // The id is replaced before the page is built, so the page works on the copy from the start.
    // Where no copy is found, the id from the request stays.
    if (const auto copy = SetSharing::collaborativeCopy(services.repository, setId))
        setId = copy->id;
    return new SetDetailPage(
        setId, services,
        [tree](ScreenRequest next) {
            // A request is dropped if the window is gone or has no app by then.
            if (tree && tree->app())
                tree->app()->openScreen(std::move(next));
        },
        request.onBack);
}

QWidget* makeAnalyticsPage(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    return new SetAnalyticsPage(
        request.text(QStringLiteral("setId")), engine.service<FlashRepository>(),
        engine.service<AnalyticsService>(), engine.preferences(), request.onBack);
}

// Returns as soon as the flow first waits; the rest runs on in a detached coroutine. Without the
// sync service nothing is started.
void openShareFlow(WindowTree& window, PageStack& navigator, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    auto* sync = engine.optionalService<SupabaseSync>();
    if (!sync) {
        if (SnackBarHost* snacks = SnackBarHost::of(&navigator))
            snacks->showMessage(QStringLiteral("You must be logged in to share."));
        return;
    }
    auto* flow =
        new ShareFlow(&navigator, engine.service<FlashRepository>(), *sync,
                      engine.service<BackendClient>().settings().siteUrl, engine.preferences());
    const QStringList cardIds = request.args.value(QStringLiteral("cardIds")).toStringList();
    // The pointer, id and list are parameters and not captures: parameters are moved into the
    // coroutine's frame, while captures would stay in this temporary lambda, which is gone after
    // the statement.
    detach(
        [](QPointer<ShareFlow> flow, QString setId, QStringList cardIds) -> QCoro::Task<> {
            auto running = flow->run(std::move(setId), std::move(cardIds));
            co_await running;
            // The flow may have been destroyed during the wait, hence the test before it is queued
            // for deletion.
            if (flow)
                flow->deleteLater();
        }(QPointer<ShareFlow>(flow), request.text(QStringLiteral("setId")), cardIds),
        QStringLiteral("share set"));
}

// Bulk work on one of the sets; not primary.
QList<PaletteCommand> setToolPaletteCommands(const CommandEnvironment& env)
{
    // Makes the function that turns a picked set id into a screen request. The title is copied,
    // but screen stays a bare pointer, so it must point to a constant that outlives the commands.
    const auto on = [](const char* screen, const QString& title) {
        return [screen, title](const QString& setId) {
            return setScreenRequest(screen, title, setId);
        };
    };
    // The commands sit at kSetTools, +10 and +20, so they keep their relative places when that
    // base moves, with gaps for others in between.
    return {
        palette::placed(
            palette::parent(
                QStringLiteral("Duplicate set"), QStringLiteral("content_copy"),
                palette::words({"duplicate", "copy", "clone", "set", "deck"}),
                palette::perItem(env, palette::setsOf(env), QStringLiteral("Duplicate set: "),
                                 QStringLiteral("content_copy"),
                                 palette::words({"duplicate", "copy", "clone"}),
                                 on(kDuplicateSetScreen, QStringLiteral("Duplicate set"))),
                false),
            palette::kSetTools),
        palette::placed(
            palette::parent(
                QStringLiteral("Generate audio for all cards in set"),
                QStringLiteral("record_voice_over"),
                palette::words(
                    {"generate", "audio", "pronunciation", "voice", "sound", "bulk", "all"}),
                palette::perItem(env, palette::setsOf(env), QStringLiteral("Generate audio: "),
                                 QStringLiteral("record_voice_over"),
                                 palette::words({"generate", "audio", "pronunciation", "voice"}),
                                 on(kGenerateAudioScreen, QStringLiteral("Generate audio"))),
                false),
            palette::kSetTools + 10),
        palette::placed(
            palette::parent(
                QStringLiteral("Generate images for all cards in set"), QStringLiteral("image"),
                palette::words({"generate", "image", "picture", "illustration", "bulk", "all"}),
                palette::perItem(env, palette::setsOf(env), QStringLiteral("Generate images: "),
                                 QStringLiteral("image"),
                                 palette::words({"generate", "image", "picture", "illustration"}),
                                 on(kGenerateImagesScreen, QStringLiteral("Generate images"))),
                false),
            palette::kSetTools + 20),
    };
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    // The dialog chooser is a fallback: one that was put in place before this call stays in use.
    // makeSetPage asks for a FileChooser, so one has to be defined before a set page is opened.
    if (!engine.isDefined<FileChooser>() && !engine.findService<FileChooser>())
        engine.define<FileChooser>(
            [](EngineContext&) { return std::make_unique<DialogFileChooser>(); });
    registry.addPage(QString::fromLatin1(screens::kSet), makeSetPage);
    registerSetAiScreens(registry);
    registry.addPage(QString::fromLatin1(kSetAnalyticsScreen), makeAnalyticsPage);
    registry.addOpener(QString::fromLatin1(kShareSetScreen), openShareFlow);
    registry.addCommands(setToolPaletteCommands);
}

} // namespace tavora::sets
