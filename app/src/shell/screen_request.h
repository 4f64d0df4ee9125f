#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace tavora {

// The screens the shell itself opens: the router's routes, the page-stack frame, and what the
// palette's question and a capture request open. Each feature publishes its other screens in
// its own `<name>_screens.h`; the shell never names a feature's page type.
namespace screens {
inline constexpr char kLanding[] = "landing";
inline constexpr char kHome[] = "home";
inline constexpr char kFolder[] = "folder";               // args: folderId, dark
inline constexpr char kSet[] = "set";                     // args: setId
inline constexpr char kPublicPreview[] = "publicPreview"; // args: id
inline constexpr char kSignIn[] = "signIn";               // pushed above the landing story or home
inline constexpr char kPasswordRecovery[] = "passwordRecovery";
inline constexpr char kDeleteAccount[] = "deleteAccount";
inline constexpr char kDownload[] = "download";
// Not a page: what the router shows its navigator in. args: stack (the navigator, as a
// QObject*), which the frame takes in; exits: download.
inline constexpr char kPageStackFrame[] = "pageStackFrame";
inline constexpr char kJoin[] = "join";           // args: code (absent when none)
inline constexpr char kAssistant[] = "assistant"; // args: query
inline constexpr char kCapture[] = "capture";     // args: quickNote, text
} // namespace screens

// Names of the ways out a screen's opener may offer besides going back.
namespace screen_exits {
inline constexpr char kDownload[] = "download"; // the landing page's way to the download page
} // namespace screen_exits

// What a screen is opened with: its id, the route's or the command's arguments, and the ways
// out its opener offers.
struct ScreenRequest {
    QString screen;
    QVariantMap args;
    // What the placeholder shows while no feature has registered the screen.
    QString title;
    // The opener's way back (pop, closing a preview); none: the page offers none.
    std::function<void()> onBack;
    QHash<QString, std::function<void()>> exits;

    QString text(const QString& key) const { return args.value(key).toString(); }
    bool has(const QString& key) const { return args.contains(key); }
};

// Builds a request: screen id, placeholder title and arguments.
ScreenRequest screenRequest(const QString& screen, const QString& title, QVariantMap args = {});

namespace screens {

inline ScreenRequest setRequest(const QString& setId)
{
    return screenRequest(QString::fromLatin1(kSet), QStringLiteral("Set"),
                         {{QStringLiteral("setId"), setId}});
}

inline ScreenRequest folderRequest(const QString& folderId, bool dark = false)
{
    return screenRequest(QString::fromLatin1(kFolder), QStringLiteral("Folder"),
                         {{QStringLiteral("folderId"), folderId}, {QStringLiteral("dark"), dark}});
}

inline ScreenRequest signInRequest()
{
    return screenRequest(QString::fromLatin1(kSignIn), QStringLiteral("Sign in"));
}

} // namespace screens

} // namespace tavora
