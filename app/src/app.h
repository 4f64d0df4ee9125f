#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "src/routing/app_router.h"
#include "src/shell/capture_event_bus.h"
#include "src/shell/command_environment.h"

namespace tavora {

class AuthService;
class CommandPaletteDialog;
class EngineContext;
class HomeState;
class SnackBarHost;
class WindowActions;
class WindowTree;

// The root of a window's screens: theme, interface language, the router with its pages, the
// snack bars, the commands' keys (Ctrl+K: the palette over every page) and the capture
// requests.
class ZendroApp : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kTitle = "Tavora";

    ZendroApp(WindowTree& tree, QWidget* parent = nullptr);
    ~ZendroApp() override;

    AppRouterDelegate& routerDelegate() { return *m_routerDelegate; }
    AppRouterView* routerView() const { return m_routerView; }
    SnackBarHost* snackBars() const { return m_snackBars; }
    // The palette over the router's navigator; none while a page shows without it.
    CommandPaletteDialog* openPalette();
    // What the palette's commands reach in this window.
    CommandEnvironment commandEnvironment();
    // The window's commands with keys, one QAction each.
    WindowActions& windowActions() const { return *m_actions; }
    // Opens a screen on the router's navigator; nothing while a page shows without one.
    // Answers the pushed page, if any.
    QWidget* openScreen(ScreenRequest request);

    // The interface language from the system's preferred languages.
    void applySystemLocale();

signals:
    // After each sign-in change, once the router has reacted.
    void rebuilt();

protected:
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_themedWindow;
    void onAuthChanged();
    void onCaptureEvent(CaptureEvent event);
    void ask(const QString& text);

    WindowTree& m_tree;
    EngineContext& m_engine;
    AuthService& m_auth;
    HomeState& m_home;
    AppRouteInformationParser m_routeInformationParser;
    std::unique_ptr<AppRouterDelegate> m_routerDelegate;
    AppRouterView* m_routerView = nullptr;
    SnackBarHost* m_snackBars = nullptr;
    WindowActions* m_actions = nullptr;
};

} // namespace tavora
