#pragma once

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QSystemTrayIcon;

namespace tavora {
class CaptureEventBus;
}

namespace tavora::focus {

class FocusSessionProvider;

// What the tray shows of a session, worked out from the session alone.
struct FocusTrayState {
    bool active = false;
    bool running = false;
    QString header; // "Focus — 24:59"; empty without a session
    // The item's title, "🍅 24:59", empty without a session. The desktop's trays here have no
    // text beside the icon: the icon shows it as the minutes left on the phase's colour.
    QString title;
    QString tooltip; // the header, or "Tavora"
    QString pauseText;
    // The icon's text: the minutes left ("25", "1"), or the seconds under a minute ("45s").
    QString iconText;
    QString phase;

    bool operator==(const FocusTrayState&) const = default;
};
FocusTrayState focusTrayStateOf(const FocusSessionProvider& provider);

// The tray's picture, drawn in memory: a stopwatch without a session, else the time left on
// the phase's colour.
QImage focusTrayImage(const FocusTrayState& state, int size = 64);

// The desktop's tray item that mirrors the main window's session: its phase and time in the
// tooltip, the time left in the icon, and a menu to pause, skip or end it, capture a card or a
// note, and quit. The menu is made once; its texts change in place, so an open menu stays open.
class FocusTrayManager : public QObject {
    Q_OBJECT
public:
    struct Options {
        // Ends the program; the default closes every window as a user would (editors save
        // on the way) and quits once none is left open.
        std::function<void()> quit;
        // Show the item in the desktop's tray; without one the menu still works (tests).
        bool showIcon = true;
    };

    FocusTrayManager(FocusSessionProvider& provider, CaptureEventBus& capture, Options options,
                     QObject* parent = nullptr);
    ~FocusTrayManager() override;

    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* trayIcon() const { return m_icon; }
    const FocusTrayState& state() const { return m_state; }
    // How often the picture was redrawn (it changes once a minute during a session).
    int iconUpdates() const { return m_iconUpdates; }

    QAction* headerAction() const { return m_header; }
    QAction* idleAction() const { return m_idle; }
    QAction* pauseAction() const { return m_pause; }
    QAction* skipAction() const { return m_skip; }
    QAction* endAction() const { return m_end; }
    QAction* captureAction() const { return m_capture; }
    QAction* noteAction() const { return m_note; }
    QAction* quitAction() const { return m_quit; }

    // Whether this desktop has a tray to show the item in.
    static bool desktopHasTray();
    // Closes every window normally, then quits when all of them closed.
    static void closeWindowsAndQuit();

private:
    void refresh();

    QPointer<FocusSessionProvider> m_provider;
    Options m_options;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_icon = nullptr;
    FocusTrayState m_state;
    QString m_iconKey;
    int m_iconUpdates = 0;
    bool m_shown = false;
    QAction* m_header = nullptr;
    QAction* m_sessionSeparator = nullptr;
    QAction* m_idle = nullptr;
    QAction* m_pause = nullptr;
    QAction* m_skip = nullptr;
    QAction* m_end = nullptr;
    QAction* m_capture = nullptr;
    QAction* m_note = nullptr;
    QAction* m_quit = nullptr;
};

} // namespace tavora::focus
