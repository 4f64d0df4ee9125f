#pragma once

#include <QDate>
#include <QWidget>

#include "dashboard_look.h"
#include "src/providers/home_state.h"

class QPushButton;

namespace tavora::home {

// The current month with the sets due on each day: two chips a day and "+n" for the rest.
// Past days keep their reviews; weeks start on Monday. Only this month; no paging.
class MonthlyCalendarGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellHeight = 72;
    static constexpr int kGap = 3;

    MonthlyCalendarGrid(SrsMonthlyPlan plan, QDate today, DashboardLook look,
                        QWidget* parent = nullptr);

    const MonthGrid& grid() const { return m_grid; }
    QPushButton* viewListButton() const { return m_viewList; }
    // The cell of day `day` (1-based) in widget coordinates.
    QRect cellRect(int day) const;

signals:
    void viewListRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rows() const;
    int gridTop() const;

    SrsMonthlyPlan m_plan;
    QDate m_today;
    DashboardLook m_look;
    MonthGrid m_grid;
    QPushButton* m_viewList;
};

} // namespace tavora::home
