/*
 * Runs the registration steps against a real EngineContext with fake native halves, then reads the
 * outcome from the AppPlugins service and the captured log. Two steps are made to fail, one by an
 * inserted throwing step and one by leaving out the SQLite half, and the others must still take
 * effect.
 */
#include "app_plugins_registrant.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "src/core/app_plugins.h"
#include "src/core/engine_context.h"
#include "src/core/plugin_registry.h"
#include "tests/support/test_support.h"

namespace tavora::test {
namespace {

class NativeHalf final : public PlatformPlugin {
public:
    NativeHalf(QString kind, QString provider) : m_kind(std::move(kind)), m_provider(provider) {}
    QString kind() const override { return m_kind; }
    QString provider() const override { return m_provider; }

private:
    QString m_kind;
    QString m_provider;
};

TEST(AppPluginRegistration, InstallsTheNineHalvesInOrderAndAFailureSkipsOnlyItsOwn)
{
    QTemporaryDir dir;
    EngineContext engine("main", AppPaths::under(dir.path()));
    namespace k = plugin_kind;
    // The runner's native halves, all but the SQLite one; Google sign-in is unsupported here.
    for (const char* kind : {k::kFilePicker, k::kFileSelector, k::kSharedPreferences,
                             k::kUrlLauncher, k::kWakeLock})
        engine.plugins().add(QString::fromLatin1(kind),
                             std::make_unique<NativeHalf>(kind, QStringLiteral("Qt")));
    // The empty provider marks the unsupported half; overNative tests only the pointer, so this
    // step still succeeds.
    engine.plugins().add("google", std::make_unique<NativeHalf>(k::kGoogleSignIn, QString()));

    QList<app::AppPluginRegistration> steps = app::appPluginRegistrations();
    ASSERT_EQ(steps.size(), 9);
    // Placed second, so that most steps come after the failure: of ten steps this one and SQLite
    // fail, leaving eight names.
    steps.insert(1, {QStringLiteral("broken"), [](EngineContext&) {
                         throw std::runtime_error("boom");
                     }});
    LogCapture log;
    app::registerAppPlugins(engine, steps);

    const AppPlugins& halves = engine.service<AppPlugins>();
    EXPECT_EQ(halves.names(),
              (QStringList{"file picker", "file selector", "Google sign-in", "image picker",
                           "application directory lookup", "key-value preferences store",
                           "URL launcher", "wake lock"}));
    EXPECT_TRUE(log.contains("broken: boom"));
    EXPECT_TRUE(log.contains("SQLite database factory: no native half is registered"));
    EXPECT_FALSE(halves.isInstalled(k::kSqlite));
    EXPECT_EQ(halves.halves().at(0).provider, "Qt");

    // Twice: every step fails on its own, nothing is installed twice.
    log.clear();
    // The default argument builds a fresh list of nine: eight are refused as already registered
    // and SQLite again finds no native half, so the count stays at eight.
    app::registerAppPlugins(engine);
    EXPECT_EQ(halves.names().size(), 8);
    EXPECT_TRUE(log.contains("wake lock: already registered"));
}

} // namespace
} // namespace tavora::test
