/*
 * Fills an engine's plug-in registry from one fixed table. registerPlugins walks the table and
 * adds a small descriptive object for each row under the row's key. The objects carry only two
 * strings, a kind and a provider.
 */
#include "src/plugin_registrant.h"

#include "src/core/engine_context.h"
#include "src/core/plugin_registry.h"

namespace tavora::runner {

namespace {

// Answers the registry's questions about a plug-in and does no work of its own. The provider is
// descriptive text: naming a Qt class there neither creates nor loads it.
class QtPlugin final : public PlatformPlugin {
public:
    QtPlugin(QString kind, QString provider)
        : m_kind(std::move(kind)), m_provider(std::move(provider))
    {
    }
    QString kind() const override { return m_kind; }
    QString provider() const override { return m_provider; }

private:
    QString m_kind;
    QString m_provider;
};

} // namespace

const std::vector<PluginSpec>& pluginSpecs()
{
    namespace k = plugin_kind;
    // Built once, on the first call, and then shared, so the returned reference stays valid until
    // the program exits. The order of the rows is the order of registration. A provider may appear
    // twice, as QFileDialog does, because the key is what a plug-in is registered under.
    static const std::vector<PluginSpec> specs = {
        {"AppLinksPlugin", k::kAppLinks, "the single-instance socket and URL arguments"},
        {"AudioPlayersPlugin", k::kAudioPlayers, "Qt Multimedia QMediaPlayer"},
        {"ConnectivityPlugin", k::kConnectivity, "QNetworkInformation"},
        {"DesktopWebviewWindowPlugin", k::kWebViewWindow, ""},
        {"FilePickerPlugin", k::kFilePicker, "QFileDialog"},
        {"FileSelectorPlugin", k::kFileSelector, "QFileDialog"},
        {"TextToSpeechPlugin", k::kTextToSpeech, "Qt TextToSpeech"},
        {"WebAuthenticationPlugin", k::kWebAuthentication,
         "the system browser with the app-links callback"},
        {"GoogleSignInPlugin", k::kGoogleSignIn, ""},
        {"PackageInfoPlugin", k::kPackageInfo, "QCoreApplication"},
        {"PrintingPlugin", k::kPrinting, "Qt Print Support"},
        {"AudioRecorderPlugin", k::kAudioRecording, "Qt Multimedia QMediaRecorder"},
        {"VectorAnimationPlugin", k::kVectorAnimation, ""},
        {"SharePlugin", k::kShare, ""},
        {"SharedPreferencesPlugin", k::kSharedPreferences, "QSettings"},
        {"SignInWithApplePlugin", k::kAppleSignIn, ""},
        {"SpeechToTextPlugin", k::kSpeechToText, ""},
        {"SqlitePlugin", k::kSqlite, "libsqlite3"},
        {"TrayPlugin", k::kTray, "QSystemTrayIcon"},
        {"UrlLauncherPlugin", k::kUrlLauncher, "QDesktopServices"},
        {"WakeLockPlugin", k::kWakeLock, ""},
        {"WindowToFrontPlugin", k::kWindowToFront, "QWidget::activateWindow"},
    };
    return specs;
}

// Creates new QtPlugin objects on every call and moves each into the registry, so engines share
// the table but not the objects.
void registerPlugins(EngineContext& engine)
{
    // A failed registration is the plug-in's own concern; the rest still register.
    for (const PluginSpec& spec : pluginSpecs())
        engine.plugins().add(QString::fromLatin1(spec.key),
                             std::make_unique<QtPlugin>(QString::fromUtf8(spec.kind),
                                                        QString::fromUtf8(spec.provider)));
}

} // namespace tavora::runner
