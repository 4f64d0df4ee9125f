#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tavora {

// The kinds of platform service a window's engine is given, in registration order.
namespace plugin_kind {
inline constexpr char kAppLinks[] = "app links";
inline constexpr char kAudioPlayers[] = "audio players";
inline constexpr char kConnectivity[] = "connectivity";
inline constexpr char kWebViewWindow[] = "desktop web-view window";
inline constexpr char kFilePicker[] = "file picker";
inline constexpr char kFileSelector[] = "file selector";
inline constexpr char kImagePicker[] = "image picker";
inline constexpr char kAppDirectories[] = "application directory lookup";
inline constexpr char kTextToSpeech[] = "text-to-speech";
inline constexpr char kWebAuthentication[] = "web authentication";
inline constexpr char kGoogleSignIn[] = "Google sign-in";
inline constexpr char kPackageInfo[] = "package information";
inline constexpr char kPrinting[] = "printing";
inline constexpr char kAudioRecording[] = "audio recording";
inline constexpr char kVectorAnimation[] = "vector animation";
inline constexpr char kShare[] = "share";
inline constexpr char kSharedPreferences[] = "shared preferences";
inline constexpr char kAppleSignIn[] = "Sign in with Apple";
inline constexpr char kSpeechToText[] = "speech-to-text";
inline constexpr char kSqlite[] = "SQLite";
inline constexpr char kTray[] = "tray";
inline constexpr char kUrlLauncher[] = "URL launcher";
inline constexpr char kWakeLock[] = "wake lock";
inline constexpr char kWindowToFront[] = "window-to-front";
} // namespace plugin_kind

// The native half of one platform service of an engine (file picker, tray, ...).
class PlatformPlugin {
public:
    virtual ~PlatformPlugin();
    // The kind of service, e.g. "file picker".
    virtual QString kind() const = 0;
    // What provides it on this system, or an empty text when nothing does.
    virtual QString provider() const = 0;
    bool isSupported() const { return !provider().isEmpty(); }
};

// One engine's plug-ins, in the order they were registered.
class PluginRegistry {
public:
    PluginRegistry();
    ~PluginRegistry();
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // Keys must be unique within an engine; a second registration under a key is refused.
    bool add(const QString& key, std::unique_ptr<PlatformPlugin> plugin);

    QStringList keys() const;
    PlatformPlugin* find(const QString& key) const;
    // The first plug-in of the given kind, if any.
    PlatformPlugin* findKind(const QString& kind) const;
    template <typename T>
    T* find() const
    {
        for (const auto& entry : m_entries)
            if (auto* p = dynamic_cast<T*>(entry.plugin.get()))
                return p;
        return nullptr;
    }
    int size() const { return static_cast<int>(m_entries.size()); }
    void clear();

private:
    struct Entry {
        QString key;
        std::unique_ptr<PlatformPlugin> plugin;
    };
    std::vector<Entry> m_entries;
};

} // namespace tavora
