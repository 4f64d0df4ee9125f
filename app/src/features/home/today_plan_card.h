#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <optional>

#include "backdrop_frost.h"
#include "dashboard_look.h"
#include "today_rules.h"

class QVBoxLayout;

namespace tavora {
class Clock;
class HomeState;
} // namespace tavora

namespace tavora::home {

class HomeCacheView;
class MonthlyCalendarGrid;
class SrsDueSetTile;

// The study plan of the Today tab: today's due sets with the focus button, or the month's
// calendar, chosen by the toggle in its header. Follows the changes of HomeState that may
// move what it shows, and any change once the day has turned since it was worked out, so it
// turns over at midnight with the next change.
class TodayPlanCard : public QFrame {
    Q_OBJECT
public:
    // The blur of the backdrop behind the frosted card (a Gaussian of sigma 14).
    static constexpr int kFrostBlur = 14;
    // Figures from the home cache are counted again from the library this long after it
    // arrives, so that its arrival and the count are not one block of the event loop.
    static constexpr int kRecountAfterCacheMs = 16;

    // `onStartFocus` runs the focus launch; it is offered only while cards are due. Until the
    // library is in, `cache` (may be null) gives the figures it has.
    TodayPlanCard(HomeState& home, Clock& clock, bool compact, std::function<void()> onStartFocus,
                  QWidget* parent = nullptr, HomeCacheView* cache = nullptr);

    int viewMode() const { return m_viewMode; }
    void setViewMode(int mode);

    QPushButton* todayTab() const { return m_todayTab; }
    QPushButton* weeklyTab() const { return m_weeklyTab; }
    QPushButton* viewAllButton() const { return m_viewAll; }
    QLabel* summary() const { return m_summary; }
    QPushButton* focusButton() const { return m_focus; }
    MonthlyCalendarGrid* calendar() const; // in the weekly view only
    // A change of the library is shown in the next turn of the event loop.
    bool rebuildPending() const { return m_rebuildSoon; }
    // Blurs what lies behind the card where it is now on the pool, for its next paint.
    void prepareFrost();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void rebuildSoon();
    void buildTodayView(QVBoxLayout* column, const DashboardLook& look,
                        const QList<SrsPlanEntry>& due);
    void buildWeeklyView(QVBoxLayout* column, const DashboardLook& look, const SrsMonthlyPlan& plan,
                         const QDate& today);
    void styleToggle(const DashboardLook& look);
    void openHeaderSheet();
    bool frosted() const;
    void prepareFrostSoon();
    QList<SrsPlanEntry> dueToday() const;
    SrsMonthlyPlan monthlyPlan() const;

    // What the body shows; a change of the library that leaves it alike leaves the body.
    struct Shown {
        int viewMode = -1;
        DashboardStyle style = DashboardStyle::glass;
        bool narrow = false;
        QList<SrsPlanEntry> due; // today: the summary's entries
        SrsMonthlyPlan plan;     // weekly
        QDate today;

        bool operator==(const Shown&) const = default;
    };
    // When `shown` differs from the body only in due counts, updates them in place.
    bool followCounts(const Shown& shown);

    HomeState& m_home;
    QPointer<HomeCacheView> m_cache;
    Clock& m_clock;
    BackdropFrost m_frost{kFrostBlur};
    bool m_compact;
    std::function<void()> m_onStartFocus;
    int m_viewMode = 0;

    QPushButton* m_todayTab = nullptr;
    QPushButton* m_weeklyTab = nullptr;
    QWidget* m_toggle = nullptr;
    QPushButton* m_viewAll = nullptr;
    QWidget* m_body = nullptr;
    QPointer<QLabel> m_summary;
    QList<QPointer<SrsDueSetTile>> m_dueTiles; // today: the first due sets
    QPointer<QPushButton> m_focus;
    QPointer<MonthlyCalendarGrid> m_calendar;
    std::optional<Shown> m_shown;
    QDate m_day; // when the plan was last worked out
    bool m_frostSoon = false;
    bool m_rebuildSoon = false;
    bool m_fromCache = false; // the body shows the home cache's figures
};

} // namespace tavora::home
