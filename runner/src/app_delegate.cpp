/*
 * Owns the program's windows and decides when it ends. Each window has an engine of its own, which
 * is run and then wired with plugins and a calendar channel. The launch set-up must follow the
 * creation of the main window, since it puts the window channel on that engine and menus on the
 * windows that exist; windows opened later get their menu as they open. A closed main window is
 * kept hidden, while a closed extra window is destroyed with its engine. The Quit item and the
 * last window's closing both end in the quit callback, which by default waits for writes under
 * way.
 */
#include "src/app_delegate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QUrl>

#include "src/calendar_plugin.h"
#include <qcoro/qcorotimer.h>

#include "src/core/async.h"
#include "src/core/log.h"
#include "src/core/method_channel.h"
#include "src/core/writes_in_flight.h"
#include "src/file_menu.h"
#include "src/plugin_registrant.h"

namespace tavora::runner {

namespace {
constexpr const char* kWindowChannel = channel_names::kWindow;
constexpr char kExtraEngineName[] = "TavoraExtraWindow";
constexpr char kMainEngineName[] = "main";
constexpr char kBundleIdentifier[] = "co.zendro.app";
} // namespace

AppDelegate::AppDelegate(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    // Only callbacks left empty get a default, so a caller can replace either one.
    if (!m_options.quit)
        m_options.quit = [this]() {
            // The menu and the last closing window can both ask to quit; the exchange lets just
            // the first request start the wait.
            if (!std::exchange(m_quitting, true))
                detach(quitAfterWrites(), QStringLiteral("quit"));
        };
    if (!m_options.openFile)
        m_options.openFile = [](const QString& path) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        };
    logRunner(QStringLiteral("AppDelegate.init — registering launch observers"));
}

AppDelegate::~AppDelegate()
{
    // Extra windows first: the main engine outlives them, as it does at run time.
    while (!m_extraWindowControllers.empty())
        m_extraWindowControllers.pop_back();
    m_mainWindow.reset();
}

// Used for the main and the extra windows alike, after run() and before control returns to the
// event loop, so the channels are in place when the App's entry point runs. The calendar plugin
// may open files from the temp and application support folders.
void AppDelegate::wireEngine(EngineWindow& window)
{
    EngineContext* context = window.engine()->context();
    registerPlugins(*context);
    registerCalendarChannel(context->channels(),
                            std::make_shared<CalendarPlugin>(
                                context->paths().appSupport + QStringLiteral("/reminders"),
                                m_options.openFile,
                                QStringList{context->paths().temp, context->paths().appSupport}));
}

EngineWindow* AppDelegate::createMainWindow()
{
    // A second call hands back the same window and starts no second engine.
    if (m_mainWindow)
        return m_mainWindow.get();
    m_mainWindow = std::make_unique<EngineWindow>(QString::fromLatin1(kMainEngineName),
                                                  m_options.paths, m_process);
    EngineWindow& window = *m_mainWindow;
    if (!window.engine()->run(m_options.mainEntryPoint))
        logRunner(QStringLiteral("main engine failed to run"));
    m_mainWindowEngine = window.engine();
    window.setWindowTitle(QStringLiteral("Tavora"));
    window.resize(kWindowWidth, kWindowHeight);
    window.setMinimumSize(kMinWidth, kMinHeight);
    wireEngine(window);
    connect(&window, &EngineWindow::closing, this, &AppDelegate::onWindowClosing);
    return &window;
}

void AppDelegate::applicationDidFinishLaunching()
{
    logRunner(QStringLiteral("applicationDidFinishLaunching override fired"));
    runLaunchSetup();
}

// Needs the main window to exist: without its engine the window channel is not installed, and the
// flag keeps a later call from trying again. The same flag tells applicationDidBecomeActive and
// openNewWindow that menus may be installed.
void AppDelegate::runLaunchSetup()
{
    if (m_didRunLaunchSetup)
        return;
    m_didRunLaunchSetup = true;
    clearSavedWindowState();
    ensureFileMenus();
    installWindowChannel();
}

// An activation can arrive before the launch timer has fired; the menus are then left to the
// launch set-up.
void AppDelegate::applicationDidBecomeActive()
{
    if (m_didRunLaunchSetup)
        ensureFileMenus();
}

void AppDelegate::clearSavedWindowState()
{
    // No window state is ever restored; whatever an earlier run left is dropped.
    const QString path = m_options.paths.appSupport + QStringLiteral("/Saved Application State/") +
                         QString::fromLatin1(kBundleIdentifier) + QStringLiteral(".savedState");
    // A folder that does not exist counts as removed, so a first start needs no check.
    QDir(path).removeRecursively();
}

// Also covers a main window that is hidden. It runs on each activation, so it relies on the menu
// helpers adding nothing that is already there.
void AppDelegate::ensureFileMenus()
{
    const auto install = [this](EngineWindow* window) { installFileMenu(*window); };
    if (m_mainWindow)
        install(m_mainWindow.get());
    for (const auto& window : m_extraWindowControllers)
        install(window.get());
}

void AppDelegate::installFileMenu(EngineWindow& window)
{
    ensureFileMenu(window.menuBar(), this, [this]() { openNewWindow(); });
    // The menu action holds a guarded pointer, because an extra window is deleted after it closes.
    const QPointer<EngineWindow> guarded(&window);
    ensureQuitItems(
        window.menuBar(), this,
        [guarded]() {
            if (guarded)
                guarded->close();
        },
        [this]() { m_options.quit(); });
}

// The default way to quit. It collects the engines' contexts, starts a settle for each that has a
// WritesInFlight service, waits for them all and then ends the event loop. With three windows that
// each use the full 3000 ms, the wait is about 3 seconds, not 9, because a QCoro task starts
// running when it is called.
QCoro::Task<> AppDelegate::quitAfterWrites()
{
    const QPointer<AppDelegate> self(this);
    std::vector<EngineContext*> contexts;
    if (m_mainWindowEngine && m_mainWindowEngine->context())
        contexts.push_back(m_mainWindowEngine->context());
    for (const auto& window : m_extraWindowControllers)
        if (window && window->engine() && window->engine()->context())
            contexts.push_back(window->engine()->context());
    // Started together, so the windows share one grace.
    std::vector<QCoro::Task<>> settling;
    for (EngineContext* context : contexts)
        if (WritesInFlight* writes = context->findService<WritesInFlight>())
            settling.push_back(writes->settle(context->clock(), kQuitGrace));
    for (QCoro::Task<>& each : settling) {
        co_await std::move(each);
        // The delegate may be gone after a wait; the coroutine then ends without touching it.
        if (!self)
            co_return;
    }
    QCoreApplication::quit();
}

void AppDelegate::openLink(const QUrl& url)
{
    detach(deliverLink(url), QStringLiteral("link delivery"));
}

// Offers the link in rounds, up to 20 of them with 500 ms between, so engines still starting get
// about ten seconds. In each round the main engine and then the extra ones are asked with fallback
// false; if none takes the link, the main engine alone is asked again with fallback true. The url
// is taken by value because the coroutine outlives the call that started it.
QCoro::Task<> AppDelegate::deliverLink(QUrl url)
{
    const QPointer<AppDelegate> self(this);
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool anyListener = false;
        // First the engine that started a sign-in; else the main window takes it.
        for (const bool fallback : {false, true}) {
            // Rebuilt for each pass and held as guarded pointers: a window can close while a reply
            // is awaited, and its engine is then skipped.
            std::vector<QPointer<Engine>> engines{m_mainWindowEngine};
            if (!fallback)
                for (const auto& window : m_extraWindowControllers)
                    engines.emplace_back(window->engine());
            for (const QPointer<Engine>& engine : engines) {
                if (!engine || !engine->context())
                    continue;
                const QVariantMap arguments{{QStringLiteral("url"), url.toString()},
                                            {QStringLiteral("fallback"), fallback}};
                auto call =
                    engine->context()->channels().invoke(QString::fromLatin1(channel_names::kLinks),
                                                         QStringLiteral("openLink"), arguments);
                const MethodResult result = co_await call;
                if (!self)
                    co_return;
                // MissingHandler means the engine has no link handler yet. Another kind of answer,
                // a refusal included, shows that someone was listening.
                if (result.kind != MethodResult::Kind::MissingHandler)
                    anyListener = true;
                // A link counts as taken only on success with the value true; on false or an error
                // the next engine is asked.
                if (result.isSuccess() && result.value.toBool()) {
                    logRunner(QStringLiteral("a link was taken by a window"));
                    co_return;
                }
            }
        }
        // Asking again helps only while no engine listens, so a round in which one answered and
        // none took the link is the last.
        if (anyListener)
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(500));
        if (!self)
            co_return;
    }
    // The link itself carries a one-time code: never logged.
    logRunner(QStringLiteral("a link reached no window"));
}

// Only the main engine gets this channel, so extra windows cannot open further windows through it.
void AppDelegate::installWindowChannel()
{
    if (!m_mainWindowEngine || !m_mainWindowEngine->context())
        return;
    QPointer<AppDelegate> self(this);
    m_mainWindowEngine->context()->channels().setHandler(
        QString::fromLatin1(kWindowChannel), [self](const MethodCall& call, MethodReply reply) {
            if (call.method != u"openNewWindow") {
                reply(MethodResult::notImplemented());
                return;
            }
            // The caller learns whether the window really opened.
            if (self && self->openNewWindow())
                reply(MethodResult::success());
            else
                reply(MethodResult::error(QStringLiteral("window_failed"),
                                          QStringLiteral("Could not open a new window")));
        });
}

// Builds the window completely before it joins the list. If the engine does not run, the local
// pointer destroys the window and the list stays as it was.
bool AppDelegate::openNewWindow()
{
    logRunner(QStringLiteral("openNewWindow invoked"));
    auto window = std::make_unique<EngineWindow>(QString::fromLatin1(kExtraEngineName),
                                                 m_options.paths, m_process);
    if (!window->engine()->run(m_options.extraEntryPoint)) {
        logRunner(QStringLiteral("openNewWindow aborted — engine failed to run"));
        return false;
    }
    wireEngine(*window);
    window->resize(kWindowWidth, kWindowHeight);
    window->setWindowTitle(QStringLiteral("Tavora"));
    window->setMinimumSize(kMinWidth, kMinHeight);
    // Before the launch set-up the menu is left out here; ensureFileMenus adds it later, as it
    // goes over the extra windows too.
    if (m_didRunLaunchSetup)
        installFileMenu(*window);
    connect(window.get(), &EngineWindow::closing, this, &AppDelegate::onWindowClosing);

    // Taken before the move empties the smart pointer. The address stays valid when the vector
    // grows, since the vector holds pointers and not windows.
    EngineWindow* raw = window.get();
    m_extraWindowControllers.push_back(std::move(window));
    // Centres the window: on a free area of 1920 by 1080 at the origin, the centre (959, 539) less
    // the window's own (639, 399) puts its corner at (320, 140).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        raw->move(screen->availableGeometry().center() - raw->rect().center());
    raw->show();
    raw->raise();
    raw->activateWindow();
    logRunner(QStringLiteral("new window opened — total app windows: %1").arg(windowCount()));
    return true;
}

// The most recent window is the newest extra one, else the main window, which show() brings back
// if closing had hidden it.
void AppDelegate::activate()
{
    EngineWindow* target = m_extraWindowControllers.empty() ? m_mainWindow.get()
                                                            : m_extraWindowControllers.back().get();
    if (!target)
        return;
    target->show();
    target->raise();
    target->activateWindow();
}

// Counts the main window even while it is hidden, unlike the count in onWindowClosing.
int AppDelegate::windowCount() const
{
    return (m_mainWindow ? 1 : 0) + static_cast<int>(m_extraWindowControllers.size());
}

// Works out how many windows stay open and quits at zero. Closing the only extra window while the
// main one is hidden gives 0 + 0, so the program ends; with the main window visible it gives 0 + 1
// and goes on.
void AppDelegate::onWindowClosing(EngineWindow* window)
{
    int remaining = 0;
    if (window == m_mainWindow.get()) {
        // The main window keeps its engine: it is only hidden, as on every platform.
        remaining = static_cast<int>(m_extraWindowControllers.size());
    } else {
        auto it = std::find_if(m_extraWindowControllers.begin(), m_extraWindowControllers.end(),
                               [window](const auto& w) { return w.get() == window; });
        // A window no longer in the list was dealt with before and must not affect the count
        // again.
        if (it == m_extraWindowControllers.end())
            return;
        // Taken out of the list before the teardown, so the list never holds a window whose engine
        // is being torn down.
        std::unique_ptr<EngineWindow> closing = std::move(*it);
        m_extraWindowControllers.erase(it);
        closing->tearDown();
        // The window is still inside its own close event: delete it afterwards.
        closing.release()->deleteLater();
        remaining = static_cast<int>(m_extraWindowControllers.size()) +
                    (m_mainWindow && m_mainWindow->isVisible() ? 1 : 0);
    }
    if (remaining == 0)
        m_options.quit();
}

} // namespace tavora::runner
