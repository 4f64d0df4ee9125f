/*
 * Connects the landing screens to the app's registry. registerFeature stores one factory per
 * screen name, and each factory turns a ScreenRequest into a widget by handing the request's
 * callbacks and exits to the page. The pages themselves therefore need no knowledge of the router.
 */
#include "landing_feature.h"

#include <QDesktopServices>

#include "download_page.h"
#include "landing_page_c6.h"
#include "mobile_app_download_prompt.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shell/feature_registry.h"

namespace tavora::landing {

namespace {

QWidget* makeLandingPage(WindowTree& window, const ScreenRequest& request)
{
    LandingPageC6::Callbacks callbacks;
    // The sign-in page goes over the story on the window's navigator.
    callbacks.openSignIn = [&window] {
        if (ZendroApp* app = window.app())
            app->openScreen(screens::signInRequest());
    };
    callbacks.onDownload = request.exits.value(QString::fromLatin1(screen_exits::kDownload));
    callbacks.onClose = request.onBack;
    return new LandingPageC6(window.engine().clock(), std::move(callbacks));
}

QWidget* makeDownloadPage(const ScreenRequest& request)
{
    // DownloadPage calls onBack without checking it, so a request that has none gets a function
    // that does nothing.
    auto onBack = request.onBack ? request.onBack : [] {};
    return new DownloadPage(onBack, [](const QUrl& url) { QDesktopServices::openUrl(url); });
}

// The router's navigator inside the download prompt, whose download leads to the download page.
QWidget* makePageStackFrame(WindowTree& window, const ScreenRequest& request)
{
    // The stack travels as a QObject pointer in the arguments. If it is missing or not a widget
    // the cast gives null, and no frame is made.
    auto* stack =
        qobject_cast<QWidget*>(request.args.value(QStringLiteral("stack")).value<QObject*>());
    if (!stack)
        return nullptr;
    EngineContext& engine = window.engine();
    return new MobileAppDownloadPrompt(
        stack, request.exits.value(QString::fromLatin1(screen_exits::kDownload)),
        engine.preferences(), engine.clock());
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kLanding), makeLandingPage);
    registry.addPage(
        QString::fromLatin1(screens::kDownload),
        [](WindowTree&, const ScreenRequest& request) { return makeDownloadPage(request); });
    registry.addPage(QString::fromLatin1(screens::kPageStackFrame), makePageStackFrame);
}

} // namespace tavora::landing
