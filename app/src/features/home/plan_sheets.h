#pragma once

#include <QDate>
#include <QList>

#include "dashboard_look.h"
#include "src/providers/home_state.h"

class QWidget;

namespace tavora {
class Sheet;
}

namespace tavora::home {

// The plan card's two sheets. Each shows the data it is given and does not follow the
// library afterwards.

// Every set due today; opens at 55 % and drags between 30 and 90 %.
Sheet* openAllDueSheet(QWidget* anchor, const QList<SrsPlanEntry>& due, const DashboardLook& look);
// The reviews from today on, grouped by day; opens at 70 % and drags between 30 and 95 %.
Sheet* openScheduleSheet(QWidget* anchor, const SrsMonthlyPlan& plan, const QDate& today,
                         const DashboardLook& look);

} // namespace tavora::home
