/*
 * Builds the root widget of one window and joins its parts: theme, locale, router, snack bars,
 * command keys and capture events. The services come by reference from the WindowTree, so the tree
 * has to outlive the widget. Sign-in changes reach the router delegate first and then the widget,
 * which announces them and reloads the navigation indexes. Palette commands, typed questions and
 * capture events all end in openScreen, which pushes a page on the router's navigator and does
 * nothing while there is none.
 */
#include "app.h"

#include <QLocale>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/keyboard/palette_context.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/widgets/gallery.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"
#include "src/shell/feature_registry.h"
#include "src/shell/global_commands.h"
#include "src/shell/shell_look.h"
#include "src/shell/window_actions.h"

namespace tavora {

namespace {

// The router only needs to know whether the invitation gave a set.
QCoro::Task<bool> acceptInvitation(QPointer<SupabaseSync> sync, QString token)
{
    // A QCoro task starts running at the call, so this check happens before any suspension; the
    // pointer is not used again after the await below.
    if (!sync)
        co_return false;
    auto accepting = sync->acceptShareInvitation(token);
    const std::optional<FlashSet> set = co_await accepting;
    co_return set.has_value();
}

} // namespace

// Members are initialised in the order of their declaration: m_engine has to stay declared before
// m_routeInformationParser, which gets its storage from it.
ZendroApp::ZendroApp(WindowTree& tree, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_engine(tree.engine()), m_auth(tree.authService()),
      m_home(tree.homeState()), m_routeInformationParser(m_engine.service<PlatformStorage>())
{
    setObjectName(QStringLiteral("zendroApp"));
    setWindowTitle(QString::fromLatin1(kTitle));
    // The window's look first, while this has no children yet: given once they are made, it
    // would polish every screen's widgets a second time before the first paint.
    if (window() != this) {
        // Remembered so that the first Show event does not apply the same look to this window
        // again.
        m_themedWindow = window();
        shelllook::appTheme().applyTo(window());
    }
    shelllook::appTheme().applyTo(this);
    setAutoFillBackground(true);
    applySystemLocale();

    // These callbacks hold a plain this, which works because the delegate that gets them is owned
    // by this widget.
    RouterServices services;
    services.isSignedIn = [this] { return m_auth.isSignedIn(); };
    services.isPasswordRecovery = [this] { return m_auth.passwordRecoveryMode(); };
    services.selectTab = [this](int tab) { m_home.selectTab(tab); };
    services.loadSharedSets = [this] { return m_home.loadSharedSets(); };
    services.acceptShareInvitation = [this](QString token) {
        return acceptInvitation(&m_engine.service<SupabaseSync>(), std::move(token));
    };
    m_routerDelegate =
        std::make_unique<AppRouterDelegate>(services, m_engine.service<PlatformStorage>());
    // The router reacts to a sign-in change before the root rebuilds.
    connect(&m_auth, &AuthService::changed, m_routerDelegate.get(),
            &AppRouterDelegate::handleAuthChanged);
    // Qt calls slots in the order of their connection, so this line has to stay below the
    // delegate's connection: rebuilt() promises that the router has already reacted.
    connect(&m_auth, &AuthService::changed, this, &ZendroApp::onAuthChanged);
    // A session restored before this window existed announced itself to nobody.
    if (m_auth.isSignedIn())
        detach(m_tree.features().loadIndexes(), QStringLiteral("navigation indexes"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_routerView = new AppRouterView(
        *m_routerDelegate,
        [this](const ScreenRequest& request) {
            return m_tree.features().makePage(m_tree, request);
        },
        this);
    layout->addWidget(m_routerView);
    m_snackBars = new SnackBarHost(this, m_engine.clock());

    // One QAction per command with keys: the shell's, the features' and the palette's own.
    QList<CommandAction> actions = shellActions() + m_tree.features().actions();
    actions.append(paletteAction([this] { openPalette(); }));
    // The environment is passed as a function and built when it is asked for. m_actions is still
    // null during this call, so an environment made right now would offer no window commands.
    m_actions = new WindowActions(
        std::move(actions), [this] { return commandEnvironment(); }, this);
    connect(&m_engine.service<CaptureEventBus>(), &CaptureEventBus::events, this,
            &ZendroApp::onCaptureEvent);

    // An invitation link opened while the App runs adds its set to this window's library.
    m_auth.setInvitationLinkHandler([this](const QUrl& url) {
        const AppRouteInformation route = m_routeInformationParser.parseRouteInformation(url);
        detach(m_routerDelegate->setNewRoutePath(route), QStringLiteral("invitation link"));
        return true;
    });

    // A desktop window starts at the root route.
    const AppRouteInformation start =
        m_routeInformationParser.parseRouteInformation(QUrl(QStringLiteral("/")));
    // The task runs up to its first suspension right here, so the delegate's view and the command
    // wiring are set up before the first route is handed over.
    detach(m_routerDelegate->setNewRoutePath(start), QStringLiteral("first route"));

    // Developers look at the widget kit with TAVORA_WIDGET_GALLERY=1.
    if (qEnvironmentVariableIntValue("TAVORA_WIDGET_GALLERY") == 1) {
        auto* gallery = new WidgetGallery(m_engine.clock(), this);
        gallery->setObjectName(QStringLiteral("widgetGallery"));
        layout->replaceWidget(m_routerView, gallery);
        // The router view is only hidden: it stays a child of this widget, so m_routerView remains
        // valid for openScreen and openPalette.
        m_routerView->hide();
    }
}

bool ZendroApp::event(QEvent* event)
{
    // Dialogs and sheets are anchored on the top-level window, above this widget: the window
    // needs the same look.
    if ((event->type() == QEvent::ParentChange || event->type() == QEvent::Show) &&
        window() != this && window() != m_themedWindow) {
        // Show can come many times, and the stored window limits the work to once per window. As a
        // QPointer it turns null when that window is destroyed, so a new window at the same
        // address still gets its look.
        m_themedWindow = window();
        shelllook::appTheme().applyTo(window());
    }
    return QWidget::event(event);
}

ZendroApp::~ZendroApp()
{
    // The handler captures this, while the AuthService is only borrowed and may live longer;
    // without the reset a later link would call into a destroyed widget.
    m_auth.setInvitationLinkHandler({});
}

void ZendroApp::applySystemLocale()
{
    // The system's language list is read anew at each call, so calling this again picks up a
    // changed preference.
    m_engine.service<AppLocalizationsScope>().setLocale(
        resolveAppLocale(systemPreferredLocales(QLocale::system().uiLanguages())));
}

void ZendroApp::onAuthChanged()
{
    // Directly connected listeners finish before the index load begins. This runs for a sign-out
    // as well as a sign-in, and a failed load ends as a log line.
    emit rebuilt();
    detach(m_tree.features().loadIndexes(), QStringLiteral("navigation indexes"));
}

CommandEnvironment ZendroApp::commandEnvironment()
{
    // Each call makes a fresh environment, but its closures refer to this widget and its services,
    // so it must not be used after the window is gone.
    CommandEnvironment env;
    env.useRepository(m_engine.service<FlashRepository>());
    PaletteContextService& screens = m_engine.service<PaletteContextService>();
    // Asked at each use rather than copied, so the list follows the screen commands current at
    // that moment.
    env.screenCommands = [&screens] { return screens.current(); };
    env.useFeatures(m_tree.features());
    // The QPointer is copied into the closure: once the WindowActions object is destroyed, the
    // list is simply empty.
    env.windowCommands = [actions = QPointer<WindowActions>(m_actions)] {
        return actions ? actions->paletteCommands() : QList<PaletteCommand>{};
    };
    env.openScreen = [this](ScreenRequest request) { return openScreen(std::move(request)); };
    env.showMessage = [this](const QString& text) { m_snackBars->showMessage(text); };
    env.selectTab = [this](int tab) { m_home.selectTab(tab); };
    env.createSet = [this](const QString& name) { return m_home.createSet(name)->id; };
    env.createFolder = [this](const QString& name) {
        NewFolderFields fields;
        fields.name = name;
        return m_home.createFolder(fields)->id;
    };
    env.createFirstFolder = [this] {
        const auto folder = m_home.createFirstFolder();
        // An empty id tells the caller that no folder came back.
        return folder ? folder->id : QString();
    };
    return env;
}

QWidget* ZendroApp::openScreen(ScreenRequest request)
{
    PageStack* navigator = m_routerView->navigator();
    if (!navigator)
        return nullptr;
    return m_tree.features().open(m_tree, *navigator, std::move(request));
}

CommandPaletteDialog* ZendroApp::openPalette()
{
    PageStack* navigator = m_routerView->navigator();
    if (!navigator)
        return nullptr;
    // The dialog gets the navigator as its place to open, and text handed to the callback goes on
    // to the assistant screen through ask().
    return openGlobalPalette(navigator, commandEnvironment(),
                             [this](const QString& text) { ask(text); });
}

void ZendroApp::ask(const QString& text)
{
    openScreen(screenRequest(QString::fromLatin1(screens::kAssistant), QStringLiteral("Ask Mirel"),
                             {{QStringLiteral("query"), text}}));
}

void ZendroApp::onCaptureEvent(CaptureEvent event)
{
    // Both kinds of capture open the same screen and differ in title and argument: quickNote =
    // false gives "Vocabulary card". Without a navigator the event is dropped, not kept for later.
    openScreen(screenRequest(QString::fromLatin1(screens::kCapture),
                             event.quickNote ? QStringLiteral("Quick note")
                                             : QStringLiteral("Vocabulary card"),
                             {{QStringLiteral("quickNote"), event.quickNote}}));
}

} // namespace tavora
