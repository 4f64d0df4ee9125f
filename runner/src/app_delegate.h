#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>
#include <vector>

#include "src/main_window.h"

namespace tavora::runner {

// The program's window manager: the main window, extra windows each with their own
// engine, the File menu item, the window channel and the launch set-up.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Options {
        AppPaths paths;
        QString mainEntryPoint = QStringLiteral("main");
        QString extraEntryPoint = QStringLiteral("secondaryWindowMain");
        // Ends the program; the default gives the windows' backend writes under way a moment
        // (kQuitGrace at most) and then quits the application's event loop.
        std::function<void()> quit;
        // Opens a file with its default application (the reminders channel's openFile).
        std::function<bool(const QString& path)> openFile;
    };

    static constexpr int kWindowWidth = 1280;
    static constexpr int kWindowHeight = 800;
    static constexpr int kMinWidth = 1100;
    static constexpr int kMinHeight = 700;
    // What is not sent by then waits in the outboxes for the next start.
    static constexpr std::chrono::milliseconds kQuitGrace{3000};

    explicit AppDelegate(Options options, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Creates the main window with its engine running the App's `main`.
    EngineWindow* createMainWindow();

    // The platform's "finished launching"; runs the launch set-up once.
    void applicationDidFinishLaunching();
    void runLaunchSetup();
    // Every activation re-checks the File menus.
    void applicationDidBecomeActive();

    // Opens an extra window whose own engine runs `secondaryWindowMain`. False when the
    // engine could not run; then no window opens.
    bool openNewWindow();
    // Raises the most recent window (a second start of the program asked for it).
    void activate();
    // Hands a link the system gave the program (the sign-in callback) to the engine that
    // waits for it, else to the main window's engine. Engines still starting are asked
    // again a little later.
    void openLink(const QUrl& url);

    EngineWindow* mainWindow() const { return m_mainWindow.get(); }
    Engine* mainWindowEngine() const { return m_mainWindowEngine; }
    const std::vector<std::unique_ptr<EngineWindow>>& extraWindowControllers() const
    {
        return m_extraWindowControllers;
    }
    // Windows the program has now, the main window included.
    int windowCount() const;

private:
    void clearSavedWindowState();
    void ensureFileMenus();
    void installFileMenu(EngineWindow& window);
    void installWindowChannel();
    void wireEngine(EngineWindow& window);
    void onWindowClosing(EngineWindow* window);
    QCoro::Task<> deliverLink(QUrl url);
    QCoro::Task<> quitAfterWrites();

    Options m_options;
    std::shared_ptr<ProcessServices> m_process = std::make_shared<ProcessServices>();
    std::unique_ptr<EngineWindow> m_mainWindow;
    QPointer<Engine> m_mainWindowEngine;
    std::vector<std::unique_ptr<EngineWindow>> m_extraWindowControllers;
    bool m_didRunLaunchSetup = false;
    bool m_quitting = false;
};

} // namespace tavora::runner
