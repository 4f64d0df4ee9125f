/*
 * Plugs the account screens into the app: registration hands the registry one factory per page, a
 * searchable entry for account deletion and a provider for the palette's account command. Nothing
 * is built at registration; the factories and the provider run later, with the window, request or
 * environment they are then given. The account command is either sign-in or sign-out, chosen from
 * the auth service's state when the provider runs.
 */
#include "auth_feature.h"

#include <QDesktopServices>
#include <QPointer>

#include "delete_account_page.h"
#include "liquid_glass_login_page.h"
#include "password_recovery_page.h"
#include "src/app.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/l10n_ext.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_order.h"

namespace tavora::auth {

namespace {

QWidget* makeSignInPage(WindowTree& window)
{
    // The callback is kept by the page and may run after the window is gone; QPointer then reads
    // as null and the call does nothing, where a plain reference would dangle.
    const QPointer<WindowTree> tree(&window);
    auto enterApp = [tree] {
        if (tree && tree->app())
            tree->app()->routerDelegate().skipTutorial();
    };
    return new LiquidGlassLoginPage(window.authService(), l10n(&window), std::move(enterApp),
                                    [](const QUrl& url) { QDesktopServices::openUrl(url); });
}

// Builds one command for the state at the time of the call. A command already built doesn't change
// when the user signs in or out, so a fresh one has to be asked for.
PaletteCommand accountCommand(AuthService& auth, const CommandEnvironment& env)
{
    PaletteCommand command;
    if (auth.isSignedIn()) {
        command.title = QStringLiteral("Sign out");
        command.icon = QStringLiteral("logout");
        command.keywords = {QStringLiteral("log out"), QStringLiteral("account")};
        // Holds the service by reference, so the service must outlive the command. The sign-out is
        // started and not waited for.
        command.action = [&auth] { detach(auth.signOut(), QStringLiteral("sign-out")); };
    } else {
        command.title = QStringLiteral("Sign in");
        command.icon = QStringLiteral("person");
        command.keywords = {QStringLiteral("log in"), QStringLiteral("account"),
                            QStringLiteral("create account")};
        // Copies the environment, because the action runs after this function has returned and the
        // caller's reference may have ended.
        command.action = [env] {
            const ScreenRequest request = screens::signInRequest();
            openScreen(env, request.screen, request.title);
        };
    }
    command.primary = true;
    command.priority = palette::kAccount;
    return command;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(
        QString::fromLatin1(screens::kSignIn),
        [](WindowTree& window, const ScreenRequest&) { return makeSignInPage(window); });
    // The return type is spelled out because the lambda would otherwise deduce
    // PasswordRecoveryPage* instead of QWidget*; the sign-in factory gets QWidget* from
    // makeSignInPage.
    registry.addPage(QString::fromLatin1(screens::kPasswordRecovery),
                     [](WindowTree& window, const ScreenRequest&) -> QWidget* {
                         return new PasswordRecoveryPage(window.authService(),
                                                         window.engine().preferences());
                     });
    registry.addPage(QString::fromLatin1(screens::kDeleteAccount),
                     [](WindowTree&, const ScreenRequest& request) -> QWidget* {
                         return new DeleteAccountPage(request.onBack);
                     });
    // The desktop App never starts at a web route, so the page is also found by searching.
    registry.addSearchableScreen(
        {QStringLiteral("How to delete your account"),
         QStringLiteral("delete"),
         {QStringLiteral("delete account"), QStringLiteral("remove account")},
         screenRequest(QString::fromLatin1(screens::kDeleteAccount),
                       QStringLiteral("Delete account"))});
    EngineContext& engine = registry.engine();
    // The service is looked up inside the provider, not at registration, and the engine is held by
    // reference, so it must outlive the registered provider.
    registry.addCommands([&engine](const CommandEnvironment& env) {
        return QList<PaletteCommand>{accountCommand(engine.service<AuthService>(), env)};
    });
}

} // namespace tavora::auth
