#include "app.h"

#include <QEvent>
#include <QGridLayout>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/keyboard/global_commands.h"
#include "src/core/keyboard/nav_commands.h"
#include "src/core/keyboard/palette_context.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/routing/placeholder_page.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/widgets/design_choice_dialog.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/widgets/gallery.h"
#include "src/shared/widgets/mirel_owl_scatter.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/theme.h"

namespace tavora {

namespace {

// The shell's look: seed blue, dark navy text, a pale blue page.
Theme appTheme()
{
    Theme theme = Theme::light();
    theme.palette.primary = QColor(0x3A, 0x6D, 0xFF);
    theme.palette.text = QColor(0x1E, 0x27, 0x42);
    theme.palette.background = QColor(0xF4, 0xF7, 0xFF);
    return theme;
}

// The home screen is not built yet: its placeholder, over the design's owls.
QWidget* makeHomePlaceholder(HomeState& home)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("homePage"));
    auto* layers = new QGridLayout(page);
    layers->setContentsMargins(0, 0, 0, 0);
    // Both in one cell: the later one lies on top.
    layers->addWidget(new MirelOwlScatter(home, 0, 10, page), 0, 0);
    layers->addWidget(makePlaceholderPage(QStringLiteral("Home"), {}, page), 0, 0);
    return page;
}

// Runs `action` on the event loop's turn after `page` first shows, so that what it opens
// lands over a drawn page.
class FirstShowWatcher final : public QObject {
public:
    FirstShowWatcher(QWidget* page, std::function<void()> action)
        : QObject(page), m_page(page), m_action(std::move(action))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && event->type() == QEvent::Show) {
            m_page->removeEventFilter(this);
            QTimer::singleShot(0, m_page, std::move(m_action));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_page;
    std::function<void()> m_action;
};

// The router only needs to know whether the invitation gave a set.
QCoro::Task<bool> acceptInvitation(QPointer<SupabaseSync> sync, QString token)
{
    if (!sync)
        co_return false;
    auto accepting = sync->acceptShareInvitation(token);
    const std::optional<FlashSet> set = co_await accepting;
    co_return set.has_value();
}

} // namespace

ZendroApp::ZendroApp(WindowTree& tree, QWidget* parent)
    : QWidget(parent), m_tree(tree), m_engine(tree.engine()), m_auth(tree.authService()),
      m_home(tree.homeState()), m_routeInformationParser(m_engine.service<PlatformStorage>())
{
    setObjectName(QStringLiteral("zendroApp"));
    setWindowTitle(QString::fromLatin1(kTitle));
    appTheme().applyTo(this);
    setAutoFillBackground(true);
    applySystemLocale();

    RouterServices services;
    services.isSignedIn = [this] { return m_auth.isSignedIn(); };
    services.isPasswordRecovery = [this] { return m_auth.passwordRecoveryMode(); };
    services.selectTab = [this](int tab) { m_home.selectTab(tab); };
    services.loadSharedSets = [this] { return m_home.loadSharedSets(); };
    services.acceptShareInvitation = [this](QString token) {
        return acceptInvitation(&m_engine.service<SupabaseSync>(), std::move(token));
    };
    m_routerDelegate = std::make_unique<AppRouterDelegate>(services,
                                                           m_engine.service<PlatformStorage>());
    // The router reacts to a sign-in change before the root rebuilds.
    connect(&m_auth, &AuthService::changed, m_routerDelegate.get(),
            &AppRouterDelegate::handleAuthChanged);
    connect(&m_auth, &AuthService::changed, this, &ZendroApp::onAuthChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_routerView = new AppRouterView(*m_routerDelegate, pageFactories(), this);
    layout->addWidget(m_routerView);
    m_snackBars = new SnackBarHost(this, m_engine.clock());

    bindPaletteShortcut(this, [this] { openPalette(); });
    connect(&m_engine.service<CaptureEventBus>(), &CaptureEventBus::events, this,
            &ZendroApp::onCaptureEvent);

    // A desktop window starts at the root route.
    const AppRouteInformation start =
        m_routeInformationParser.parseRouteInformation(QUrl(QStringLiteral("/")));
    detach(m_routerDelegate->setNewRoutePath(start), QStringLiteral("first route"));

    // Developers look at the widget kit with TAVORA_WIDGET_GALLERY=1.
    if (qEnvironmentVariableIntValue("TAVORA_WIDGET_GALLERY") == 1) {
        auto* gallery = new WidgetGallery(m_engine.clock(), this);
        gallery->setObjectName(QStringLiteral("widgetGallery"));
        layout->replaceWidget(m_routerView, gallery);
        m_routerView->hide();
    }
}

ZendroApp::~ZendroApp() = default;

void ZendroApp::applySystemLocale()
{
    QList<AppLocale> preferred;
    for (const QString& tag : QLocale::system().uiLanguages())
        preferred.append(AppLocale::fromTag(tag));
    m_engine.service<AppLocalizationsScope>().setLocale(resolveAppLocale(preferred));
}

RouterPageFactories ZendroApp::pageFactories()
{
    // Screens of later work show as titled placeholders until they exist; the router makes
    // those itself for every factory left empty.
    RouterPageFactories factories;
    factories.home = [this] {
        QWidget* page = makeHomePlaceholder(m_home);
        // The home page asks for a design once it is on screen.
        new FirstShowWatcher(page, [this, page] { offerDesignCheckIn(page); });
        return page;
    };
    return factories;
}

void ZendroApp::offerDesignCheckIn(QWidget* homePage)
{
    // A home page made again while the check-in is open does not ask a second time.
    if (m_designCheckInOpen)
        return;
    m_designCheckInOpen = true;
    detach(runDesignCheckIn(homePage), QStringLiteral("offerDesignChoiceIfDue"));
}

QCoro::Task<> ZendroApp::runDesignCheckIn(QPointer<QWidget> homePage)
{
    const ObjectGuard alive(this);
    std::exception_ptr failure;
    try {
        auto offering = offerDesignChoiceIfDue(homePage, m_home,
                                               m_engine.service<DesignPreferenceService>());
        co_await std::move(offering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        m_designCheckInOpen = false;
    if (failure)
        std::rethrow_exception(failure);
}

void ZendroApp::onAuthChanged()
{
    emit rebuilt();
    detach(warmUpNavIndexes(commandEnvironment()), QStringLiteral("navigation indexes"));
}

CommandEnvironment ZendroApp::commandEnvironment()
{
    CommandEnvironment env;
    env.useRepository(m_engine.service<FlashRepository>());
    PaletteContextService& screens = m_engine.service<PaletteContextService>();
    env.screenCommands = [&screens] { return screens.current(); };
    env.selectTab = [this](int tab) { m_home.selectTab(tab); };
    env.createSet = [this](const QString& name) { return m_home.createSet(name)->id; };
    env.createFolder = [this](const QString& name) {
        NewFolderFields fields;
        fields.name = name;
        return m_home.createFolder(fields)->id;
    };
    return env;
}

CommandPaletteDialog* ZendroApp::openPalette()
{
    PageStack* navigator = m_routerView->navigator();
    if (!navigator)
        return nullptr;
    return openGlobalPalette(navigator, commandEnvironment(),
                             [this](const QString& text) { ask(text); });
}

void ZendroApp::ask(const QString& text)
{
    Q_UNUSED(text);
    // The assistant is not part of the program yet: its page says so.
    if (PageStack* navigator = m_routerView->navigator())
        navigator->push(makePlaceholderPage(QStringLiteral("Ask Mirel"),
                                            [navigator] { navigator->pop(); }));
}

void ZendroApp::onCaptureEvent(CaptureEvent event)
{
    PageStack* navigator = m_routerView->navigator();
    if (!navigator)
        return;
    // The capture sheet is not part of the program yet; it would report the saved card here.
    navigator->push(makePlaceholderPage(event.quickNote ? QStringLiteral("Quick note")
                                                        : QStringLiteral("Vocabulary card"),
                                        [navigator] { navigator->pop(); }));
}

} // namespace tavora
