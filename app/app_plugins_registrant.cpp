/*
 * Builds a list of named install steps and runs them in turn against one engine. A step made by
 * overNative finds a native plug-in by kind in the engine's registry and records it, with its
 * provider, in the AppPlugins service; a standalone step records an empty provider. Steps signal
 * trouble by throwing, and registerAppPlugins turns the exception into a log line. Native halves
 * must be in the registry before the steps run.
 */
#include "app_plugins_registrant.h"

#include <stdexcept>

#include "src/core/app_plugins.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/core/plugin_registry.h"

namespace tavora::app {

namespace {

// A half over a native one of `kind`: the runner must have registered it (an unsupported
// native half still counts; the App then takes its fallback path).
AppPluginRegistration overNative(const char* name, const char* kind)
{
    // The lambda keeps the two raw pointers, not the text, so both must outlive the step; string
    // literals do.
    return {QString::fromLatin1(name), [name, kind](EngineContext& engine) {
                const PlatformPlugin* native =
                    engine.plugins().findKind(QString::fromLatin1(kind));
                // The lookup happens when the step runs, not when the list is built.
                if (!native)
                    throw std::runtime_error("no native half is registered");
                if (!engine.service<AppPlugins>().add(
                        {QString::fromLatin1(name), QString::fromLatin1(kind), native->provider()}))
                    throw std::runtime_error("already registered");
            }};
}

// A half that needs nothing native on this platform.
AppPluginRegistration standalone(const char* name, const char* kind)
{
    return {QString::fromLatin1(name), [name, kind](EngineContext& engine) {
                // On a second run over the same engine add() returns false, which becomes the
                // exception below.
                if (!engine.service<AppPlugins>().add(
                        {QString::fromLatin1(name), QString::fromLatin1(kind), QString()}))
                    throw std::runtime_error("already registered");
            }};
}

} // namespace

QList<AppPluginRegistration> appPluginRegistrations()
{
    namespace k = plugin_kind;
    return {
        overNative("file picker", k::kFilePicker),
        overNative("file selector", k::kFileSelector),
        overNative("Google sign-in", k::kGoogleSignIn),
        standalone("image picker", k::kImagePicker),
        standalone("application directory lookup", k::kAppDirectories),
        overNative("key-value preferences store", k::kSharedPreferences),
        overNative("SQLite database factory", k::kSqlite),
        overNative("URL launcher", k::kUrlLauncher),
        overNative("wake lock", k::kWakeLock),
    };
}

void registerAppPlugins(EngineContext& engine, const QList<AppPluginRegistration>& steps)
{
    for (const AppPluginRegistration& step : steps) {
        // The catch-all is for exceptions not derived from std::exception, which have no what() to
        // log.
        try {
            step.install(engine);
        } catch (const std::exception& e) {
            logLine(LogKind::Failure, step.name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        } catch (...) {
            logLine(LogKind::Failure, step.name + QStringLiteral(": unknown error"));
        }
    }
}

} // namespace tavora::app
