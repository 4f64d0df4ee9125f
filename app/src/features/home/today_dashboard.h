#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "dashboard_look.h"
#include "home_layout.h"
#include "today_rules.h"

class QVBoxLayout;

namespace tavora {
class Clock;
class HomeState;
} // namespace tavora

namespace tavora::home {

class DeckCarousel;
class HeroGlassActions;
class HomeCacheView;
class TodayPlanCard;

// The Today tab: the join and create tiles, the study plan, "Continue learning" and "Shared
// with you". Follows HomeState; the window's width decides the arrangement.
class TodayDashboard : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> create;
        std::function<void(const QString& code)> join;
        std::function<void(const QString& setId)> openSet;
        std::function<void()> startFocus;
    };

    // Until the library is in, `cache` (may be null) gives the figures it has.
    TodayDashboard(HomeState& home, Clock& clock, Actions actions, QWidget* parent = nullptr,
                   HomeCacheView* cache = nullptr);

    HeroGlassActions* hero() const;
    TodayPlanCard* planCard() const;
    DeckCarousel* recentCarousel() const;
    DeckCarousel* sharedCarousel() const; // none while nothing is shared
    // The create tile the product tour points at.
    QWidget* createTile() const;

signals:
    // The tiles were made anew (a new backdrop or width class, shared sets come or gone).
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* makeSection(const QString& title, QWidget* content, const DashboardLook& look,
                         bool compact);
    QWidget* makeSharedPlaceholder(const DashboardLook& look, bool narrow);
    HomeWidthClass widthClass() const;
    const QList<DeckInfo>& recentDecks() const;
    const QList<DeckInfo>& sharedDecks() const;

    HomeState& m_home;
    QPointer<HomeCacheView> m_cache;
    Clock& m_clock;
    Actions m_actions;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_lower;
    QPointer<HeroGlassActions> m_hero;
    QPointer<TodayPlanCard> m_plan;
    QPointer<DeckCarousel> m_recent;
    QPointer<DeckCarousel> m_shared;
    HomeWidthClass m_builtClass = HomeWidthClass::wide;
    bool m_builtNarrow = false;
    DashboardStyle m_builtStyle = DashboardStyle::glass;
};

// "How to share a set": the four steps and "Got it".
void showHowToShareDialog(QWidget* anchor);

} // namespace tavora::home
