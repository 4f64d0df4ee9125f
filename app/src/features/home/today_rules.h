#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "src/providers/home_state.h"
#include "src/shared/models/models.h"

// What the Today tab shows, worked out without widgets so the dates and plurals can be tested
// on any day.
namespace tavora::home {

enum class DashboardStyle { warm, flat, glass };

// "mirel_pure" is warm, "mirel_minimal" flat, every other backdrop glass.
DashboardStyle dashboardStyleFor(const QString& backdropId);

// "n card(s) due · m set(s)", or "All caught up for today!" with nothing due.
QString planSummaryText(const QList<SrsPlanEntry>& due);
// "n card(s) due today".
QString dueTodayText(int count);
// The toggle's two labels: short ones below 600 pixels.
std::pair<QString, QString> planToggleLabels(int windowWidth);

// The days of the schedule sheet: the plan's days from today on, earliest first.
QList<QDate> upcomingPlanDays(const SrsMonthlyPlan& plan, const QDate& today);
// "Today", else "Mar 5, 2026".
QString scheduleDayHeading(const QDate& day, const QDate& today);
// "March 2026".
QString monthHeading(const QDate& day);

// The current month's grid; weeks start on Monday.
struct MonthGrid {
    QDate first;
    int days = 0;
    int leading = 0; // empty cells before the 1st
};
MonthGrid monthGridFor(const QDate& today);

// A calendar chip: emoji, space, name, two spaces, count.
QString dayChipText(const SrsPlanEntry& entry);
// "+n" for the entries beyond the two chips, none when all fit.
std::optional<QString> dayOverflowText(qsizetype entries);

// What tapping a carousel card does. The placeholder card is the one without a set id,
// whatever its title says.
enum class DeckTap { create, openSet, nothing };
DeckTap deckTapAction(const DeckInfo& deck, bool canCreate);

} // namespace tavora::home
