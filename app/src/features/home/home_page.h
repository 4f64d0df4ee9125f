#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "home_page_content.h"

class QStackedLayout;

namespace tavora {
class AiDataConsentService;
class HomeState;
class WindowTree;
} // namespace tavora

namespace tavora::home {

class DesignCheckIn;
class FontWarmup;
class HomeCacheView;

// The window's main screen. A spinner until the window's library is loaded, or until the home
// cache's figures are read if they come first; then, once, the AI data-consent prompt and the
// design check-in, and the home page itself under the product tour's layer. The page is made
// under the spinner while the library loads, so that the library's arrival only fills it.
// While it shows the cache's figures, an action on it waits for the library under a spinner
// and then goes on. It takes the keyboard; once the library is loaded the window's home-page
// commands (the tabs, the sync, the focus page, the settings) and Ctrl+Shift+N for a new
// folder answer their keys here.
class HomePage : public QWidget {
    Q_OBJECT
public:
    // The turns of the event loop between the library's arrival and the page's first frame.
    static constexpr int kRevealTurns = 3;
    // The prompts come this long after the page's first frame, and at most this long after
    // the library's arrival when the page is not painted.
    static constexpr int kPromptsAfterFrameMs = 16;
    static constexpr int kPromptsLatestMs = 1000;

    explicit HomePage(WindowTree& window, QWidget* parent = nullptr);

    // Also for a turn or two after the library is ready, while the page takes its new size
    // under it.
    bool showsSpinner() const;
    // An action taken on the cache's figures waits for the library.
    bool showsWaiting() const { return m_waiting != nullptr; }
    // Shown when the library is first ready.
    HomePageContent* content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    // Makes the page, under the spinner until it is shown.
    void build();
    void revealAfter(int turns);
    void reveal();
    void startPromptsOnce();
    void offerPrompts();
    // The AI data-sharing question comes first, while the account has not answered it.
    void offerAiConsentThen(std::function<void()> next);
    void offerTour();
    void takeKeys();
    void showWaiting(bool waiting);
    void createFolder();

    WindowTree& m_window;
    HomeState& m_home;
    DesignCheckIn& m_checkIn;
    AiDataConsentService& m_consent;
    QPointer<HomeCacheView> m_cache;
    QStackedLayout* m_layers;
    QWidget* m_spinner;
    QPointer<HomePageContent> m_content;
    QPointer<HomePageContent> m_built; // made, maybe not shown yet
    QPointer<QWidget> m_builtLayer;    // the page or the tour's layer over it
    FontWarmup* m_warmup = nullptr;
    QPointer<QWidget> m_firstFrame; // painted first in each frame of the page
    bool m_revealing = false;
    bool m_promptsStarted = false;
    bool m_promptsOffered = false;
    bool m_keysTaken = false;
    QPointer<QWidget> m_waiting;
};

} // namespace tavora::home
