/*
 * Registers the account screens and the settings command with the shell, and connects each widget
 * to the services of the window it is made for. registerFeature() hands over functions that build
 * the profile tab, the legal page and the settings dialog from a given window. The command does
 * not build the dialog itself: it requests the settings screen, whose opener calls openSettings().
 * Callbacks that need the window later hold it through a QPointer and do nothing once it is gone.
 */
#include "account_feature.h"

#include <QDesktopServices>
#include <QPointer>

#include "account_screens.h"
#include "legal_support_page.h"
#include "profile_creator_panel.h"
#include "profile_settings_dialog.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/features/ai/ai_feature.h"
#include "src/features/auth/site_links.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/zendro_tutorial_service.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/data/school_service.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"
#include "src/shell/screen_request.h"
#include "src/shell/study_reminders.h"

namespace tavora::account {

namespace {

// The window is held weakly and its app is looked up on each call, so a widget may keep this
// callback longer than the window lives.
std::function<void(ScreenRequest)> screenOpener(WindowTree& window)
{
    const QPointer<WindowTree> tree(&window);
    return [tree](ScreenRequest request) {
        if (tree && tree->app())
            tree->app()->openScreen(std::move(request));
    };
}

QWidget* makeProfileTab(WindowTree& window)
{
    EngineContext& engine = window.engine();
    const QPointer<WindowTree> tree(&window);
    ProfileCreatorPanel::Actions actions;
    actions.openScreen = screenOpener(window);
    // The home tour points at the Today tab: it is selected first.
    actions.startTour = [tree] {
        if (!tree)
            return;
        // Not every window need have a tour, and without one the selected tab is left alone.
        if (onboarding::ZendroTutorialService* tour = onboarding::tutorialOf(*tree)) {
            tree->homeState().selectTab(0);
            tour->start();
        }
    };
    // StudyReminders is fetched with optionalService(), unlike the other services here, so the
    // panel has to cope without it.
    return new ProfileCreatorPanel(
        ProfileCreatorPanel::Services{window.homeState(), window.authService(),
                                      engine.service<FlashRepository>(),
                                      engine.optionalService<StudyReminders>()},
        ProfileDetailsStore(engine.service<BackendClient>(), engine.clock()), std::move(actions));
}

// The path is joined to the domain as it stands, so it must begin with a slash.
QUrl siteUrl(const QString& path)
{
    return QUrl(QStringLiteral("https://") + auth::productSiteDomain() + path);
}

QWidget* makeLegalPage(WindowTree& window, const ScreenRequest& request)
{
    LegalSupportPage::Links links{
        .support = siteUrl(QStringLiteral("/support/")),
        .privacy = auth::legalDocumentUrl(QStringLiteral("privacy-policy")),
        .terms = auth::legalDocumentUrl(QStringLiteral("terms-of-use")),
        .impressum = siteUrl(QStringLiteral("/impressum/")),
    };
    // The result of openUrl() is returned, so the page can learn whether the system took the link.
    // The way back comes from the request and belongs to whoever opened the screen.
    return new LegalSupportPage(
        window.engine().service<AiDataConsentService>(), links,
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
        [](QWidget* anchor) { return ai::showAiDataConsentDialog(anchor, true); }, request.onBack);
}

void openSettings(WindowTree& window, PageStack& navigator)
{
    EngineContext& engine = window.engine();
    QList<ProfileSettingsDialog::ExtraSection> sections;
    const QPointer<WindowTree> tree(&window);
    // Each section keeps its own copy of make, because the loop reference is gone once this
    // function returns. If the window no longer exists the section yields null instead of a
    // widget.
    for (const SettingsSection& section : window.features().settingsSections())
        sections << ProfileSettingsDialog::ExtraSection{
            section.title, [tree, make = section.make](QWidget* parent) -> QWidget* {
                return tree ? make(*tree, parent) : nullptr;
            }};
    auto* dialog = new ProfileSettingsDialog(
        &navigator,
        ProfileSettingsDialog::Services{engine.service<AiService>(), engine.preferences(),
                                        engine.service<ProfileService>(), window.authService(),
                                        engine.service<SchoolService>(), engine.clock()},
        screenOpener(window), std::move(sections));
    dialog->setAccessibleName(QStringLiteral("Profile and settings"));
    // open() does not block, so this function returns while the dialog is still showing. Whatever
    // the dialog's callbacks need must therefore be copied or moved into them, not captured by
    // reference from here.
    dialog->open();
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    // The profile tab uses nothing from the request, so a small lambda drops it; makeLegalPage
    // needs the request's onBack and is registered directly.
    registry.addPage(
        QString::fromLatin1(kProfileTabScreen),
        [](WindowTree& window, const ScreenRequest&) { return makeProfileTab(window); });
    registry.addPage(QString::fromLatin1(kLegalSupportScreen), makeLegalPage);
    CommandAction settings;
    settings.id = QStringLiteral("account.settings");
    // The shortcut in this entry is only text for the palette. The key itself is set in
    // settings.keys below, so the two must be changed together.
    settings.entry = palette::placed(
        palette::leaf(QStringLiteral("Profile & settings"), QStringLiteral("person"),
                      palette::words({"account", "preferences", "tier"}), {}, true,
                      QStringLiteral(u"\u2318,")),
        palette::kPages + 20);
    settings.keys = commandKeys(Qt::Key_Comma, true);
    settings.scope = KeyScope::home;
    // palette::opens() returns a function, which the second pair of parentheses calls at once with
    // the environment of this run.
    settings.run = [](const CommandEnvironment& env) {
        palette::opens(env, profileSettingsRequest())();
    };
    registry.addAction(std::move(settings));
    // Registered as an opener and not as a page, because settings is a dialog shown over the
    // navigator and there is no page widget to return.
    registry.addOpener(QString::fromLatin1(kProfileSettingsScreen),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest&) {
                           openSettings(window, navigator);
                       });
}

} // namespace tavora::account
