#include "main.h"

#include <memory>

#include "src/core/engine_context.h"
#include "src/features/focus/focus_feature.h"
#include "src/multi_view_app.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/data_services.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "src/shell/feature_registry.h"

namespace tavora::app {

namespace {

// The marker of a prepared engine.
struct PreparedEngine {};

// The icon font's own file, registered once for every window of the process.
struct IconFontFile {
    IconFontFile() { preferIconFontFile(); }
};

// Both entry points: the account state first, so that the first screen knows whether
// somebody is signed in, then the root with one window tree per view.
QCoro::Task<> runRoot(EngineContext& engine)
{
    prepareEngine(engine);
    // Before any text is measured: a file added later empties the window thread's font cache.
    engine.process().get<IconFontFile>();
    // Before the first screen: every widget's text falls back to the one colour emoji font.
    useEmojiFallbackEverywhere();
    AuthService& auth = engine.service<AuthService>();
    auto initialise = auth.initialize();
    co_await initialise;
    auto& root = engine.provide(
        std::make_unique<TavoraMultiViewRoot>(engine, engine.service<FeatureRegistry>()));
    root.start();
}

} // namespace

void prepareEngine(EngineContext& engine)
{
    if (engine.findService<PreparedEngine>())
        return;
    engine.provide(std::make_unique<PreparedEngine>());
    defineDataServices(engine);
    engine.define<FeatureRegistry>(
        [](EngineContext& e) { return std::make_unique<FeatureRegistry>(e); });
    registerAllFeatures(engine.service<FeatureRegistry>());
}

QCoro::Task<> main(EngineContext& engine)
{
    auto run = runRoot(engine);
    co_await run;
    // The tray item mirrors the main window's session. The window is already up: a desktop
    // without a tray only loses the item.
    focus::startFocusTray(engine);
}

QCoro::Task<> secondaryWindowMain(EngineContext& engine)
{
    auto run = runRoot(engine);
    co_await run;
}

EntryPoint findEntryPoint(QStringView name)
{
    if (name == u"main")
        return &main;
    if (name == u"secondaryWindowMain")
        return &secondaryWindowMain;
    return nullptr;
}

} // namespace tavora::app
