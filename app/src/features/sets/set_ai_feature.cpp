/*
 * Hooks the AI screens of a set into the feature registry. Each opener reads the set's id from the
 * request, returns without a word when the repository has no such set, and otherwise passes the
 * window, an anchor page and the id to its action. The menu's action asks the app for a further
 * screen with the same id, while the checks and the bulk media commands are started as coroutines
 * that nobody here waits for. The fact check and the duplicate search both go through the engine's
 * SetAiTools.
 */
#include "set_ai_feature.h"

#include <QPointer>

#include "bulk_ai_commands.h"
#include "duplicates_dialog.h"
#include "mnemonics_sheet.h"
#include "set_ai_menu.h"
#include "set_ai_tools.h"
#include "sets_screens.h"
#include "src/app.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/feature_registry.h"

namespace tavora::sets {

namespace {

QString setIdOf(const ScreenRequest& request)
{
    return request.text(QStringLiteral("setId"));
}

// The page the screen was opened from; tools report on it only while it is still there.
QWidget* pageOf(PageStack& navigator)
{
    // On an empty stack the stack itself becomes the anchor, so the result is not null.
    return navigator.top() ? navigator.top() : &navigator;
}

// run is called only once the set was found, and within the same call, so an action that looks the
// set up again can dereference the result unchecked.
void addSetOpener(FeatureRegistry& registry, const char* screen,
                  std::function<void(WindowTree&, QWidget* page, const QString& setId)> run)
{
    // run is captured by value because the opener is used after this function has returned.
    registry.addOpener(QString::fromLatin1(screen), [run](WindowTree& window, PageStack& navigator,
                                                          const ScreenRequest& request) {
        const QString setId = setIdOf(request);
        if (!window.engine().service<FlashRepository>().getSetById(setId))
            return;
        run(window, pageOf(navigator), setId);
    });
}

void addMediaOpener(FeatureRegistry& registry, const char* screen, BulkMediaKind kind)
{
    addSetOpener(registry, screen, [kind](WindowTree& window, QWidget* page, const QString& setId) {
        EngineContext& engine = window.engine();
        detach(generateMediaForSetCommand(page, engine.service<FlashRepository>(),
                                          engine.service<AiService>(), setId, kind),
               QStringLiteral("bulk AI media"));
    });
}

} // namespace

void registerSetAiScreens(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    engine.define<SetAiTools>([](EngineContext& e) {
        FlashRepository& repository = e.service<FlashRepository>();
        // The review callback holds a reference to the repository, so the repository must outlive
        // these tools; both come from the same engine.
        return std::make_unique<SetAiTools>(
            e.service<AiService>(), repository,
            [&repository](QWidget* anchor, QString setId, DuplicateReview review) {
                return reviewDuplicates(anchor, repository, std::move(setId), std::move(review));
            });
    });

    addSetOpener(registry, kSetAiToolsScreen,
                 [](WindowTree& window, QWidget* page, const QString& setId) {
                     const auto set = window.engine().service<FlashRepository>().getSetById(setId);
                     // The callback runs on a later click, when the window may be gone, so it
                     // holds a guarded pointer and its own copy of the id.
                     const QPointer<WindowTree> tree(&window);
                     SetAiMenu::show(page, *set, [tree, setId](const SetAiMenuEntry& entry) {
                         if (tree && tree->app())
                             tree->app()->openScreen(screenRequest(
                                 entry.screen, entry.title, {{QStringLiteral("setId"), setId}}));
                     });
                 });
    addSetOpener(registry, kFactCheckScreen,
                 [](WindowTree& window, QWidget* page, const QString& setId) {
                     detach(window.engine().service<SetAiTools>().runFactCheck(setId, page),
                            QStringLiteral("fact check"));
                 });
    addSetOpener(registry, kFindDuplicatesScreen,
                 [](WindowTree& window, QWidget* page, const QString& setId) {
                     detach(window.engine().service<SetAiTools>().runFindDuplicates(setId, page),
                            QStringLiteral("duplicate search"));
                 });
    addSetOpener(registry, kFindMnemonicsScreen,
                 [](WindowTree& window, QWidget* page, const QString& setId) {
                     EngineContext& e = window.engine();
                     const auto set = e.service<FlashRepository>().getSetById(setId);
                     // Nothing opens for a set without cards.
                     if (!set->cards.isEmpty())
                         showMnemonicsSheet(page, e.service<AiService>(), *set);
                 });
    addMediaOpener(registry, kGenerateAudioScreen, BulkMediaKind::audio);
    addMediaOpener(registry, kGenerateImagesScreen, BulkMediaKind::images);
}

} // namespace tavora::sets
