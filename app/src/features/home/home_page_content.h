#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "app_backdrop.h"
#include "home_layout.h"
#include "src/shell/screen_request.h"

class QScrollArea;

namespace tavora {
class AdaptiveNavToggleButton;
class AdaptiveNavigationOverlay;
class CrossFade;
class HomeState;
class WindowTree;
} // namespace tavora

namespace tavora::onboarding {
class ZendroTutorialService;
}

namespace tavora::home {

class AssistantChatButton;
class CloudTimeoutBanner;
class HomeBoltButton;
class HomeCacheView;
class TodayDashboard;
class TutorialButton;

// The home page once the library is loaded: the backdrop, the body column with the offline
// banner and the selected tab's page, the top bar and the assistant's button, inside the
// navigation overlay. Follows the window's HomeState.
class HomePageContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBackdropFadeMs = 420;
    static constexpr int kTabFadeMs = 260;

    // `tour` may be null (no tour in this engine).
    HomePageContent(WindowTree& window, onboarding::ZendroTutorialService* tour,
                    QWidget* parent = nullptr);

    HomeWidthClass widthClass() const { return homeWidthClass(width()); }
    AppBackdrop* backdrop() const { return m_backdrop; }
    CrossFade* backdropFade() const { return m_backdropFade; }
    CrossFade* tabFade() const { return m_tabFade; }
    // The selected tab's page and the tab it shows.
    QWidget* tabBody() const { return m_tabBody; }
    int shownTab() const { return m_shownTab; }
    CloudTimeoutBanner* banner() const { return m_banner; }
    QScrollArea* body() const { return m_scroll; }
    QWidget* bodyColumn() const { return m_column; }
    QWidget* topBar() const { return m_topBar; }
    AdaptiveNavigationOverlay* navigation() const { return m_navigation; }
    AdaptiveNavToggleButton* navToggle() const { return m_navToggle; }
    TutorialButton* tutorialButton() const { return m_tutorial; }
    HomeBoltButton* boltButton() const { return m_bolt; }
    AssistantChatButton* chatButton() const { return m_chat; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void showBackdrop();
    void showTab(int tab);
    QWidget* makeTabBody(int tab);
    void pointTourAtCreateTile(TodayDashboard* today);
    QWidget* makeComingSoon(int tab);
    void relayout();
    void openScreen(ScreenRequest request);
    // Now, or once the library is in while the page shows the home cache's figures.
    void once(std::function<void()> action);

    WindowTree& m_window;
    HomeState& m_home;
    QPointer<HomeCacheView> m_cache;
    QPointer<onboarding::ZendroTutorialService> m_tour;

    AdaptiveNavigationOverlay* m_navigation = nullptr;
    QWidget* m_stage = nullptr;
    CrossFade* m_backdropFade = nullptr;
    QPointer<AppBackdrop> m_backdrop;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_bodyHost = nullptr;
    QWidget* m_column = nullptr;
    CloudTimeoutBanner* m_banner = nullptr;
    QWidget* m_bannerGap = nullptr;
    CrossFade* m_tabFade = nullptr;
    QPointer<QWidget> m_tabBody;
    int m_shownTab = -1;
    QWidget* m_topBar = nullptr;
    AdaptiveNavToggleButton* m_navToggle = nullptr;
    TutorialButton* m_tutorial = nullptr;
    HomeBoltButton* m_bolt = nullptr;
    AssistantChatButton* m_chat = nullptr;
};

} // namespace tavora::home
