/*
 * Works out the Today tab's texts, dates and choices from its arguments alone: nothing here keeps
 * state or reads the clock, so callers pass in today. The counted texts share one plural helper,
 * and the headings take month names from two fixed tables indexed by month minus one. The rest are
 * small decisions, such as a style, a grid or a tap action, returned as plain values.
 */
#include "today_rules.h"

#include <algorithm>

namespace tavora::home {

namespace {

// Adds a bare "s" for every count but 1, zero included, so it suits only nouns with a regular
// plural.
QString plural(int count, const QString& noun)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(noun,
                                                    count == 1 ? QString() : QStringLiteral("s"));
}

// Fixed English names, whatever the system's locale.
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

} // namespace

DashboardStyle dashboardStyleFor(const QString& backdropId)
{
    if (backdropId == u"mirel_pure")
        return DashboardStyle::warm;
    if (backdropId == u"mirel_minimal")
        return DashboardStyle::flat;
    return DashboardStyle::glass;
}

QString planSummaryText(const QList<SrsPlanEntry>& due)
{
    // Only an empty list is "caught up"; the set count is the number of entries, whatever their
    // counts. Entries of 2 and 3 give "5 cards due · 2 sets".
    if (due.isEmpty())
        return QStringLiteral("All caught up for today!");
    int total = 0;
    for (const SrsPlanEntry& entry : due)
        total += entry.dueCount;
    return plural(total, QStringLiteral("card")) + QStringLiteral(" due · ") +
           plural(int(due.size()), QStringLiteral("set"));
}

QString dueTodayText(int count)
{
    return plural(count, QStringLiteral("card")) + QStringLiteral(" due today");
}

std::pair<QString, QString> planToggleLabels(int windowWidth)
{
    if (windowWidth < 600)
        return {QStringLiteral("Today"), QStringLiteral("Weekly")};
    return {QStringLiteral("Today's plan"), QStringLiteral("Weekly plan")};
}

QList<QDate> upcomingPlanDays(const SrsMonthlyPlan& plan, const QDate& today)
{
    QList<QDate> days;
    for (const QDate& day : plan.keys())
        if (day >= today)
            days.append(day);
    // The order of the map's keys is not relied on; the sort gives the earliest-first order.
    std::sort(days.begin(), days.end());
    return days;
}

QString scheduleDayHeading(const QDate& day, const QDate& today)
{
    if (day == today)
        return QStringLiteral("Today");
    // The day must be valid: an invalid QDate has month 0, which would index before the table.
    return QStringLiteral("%1 %2, %3")
        .arg(QLatin1String(kShortMonths[day.month() - 1]))
        .arg(day.day())
        .arg(day.year(), 4, 10, QLatin1Char('0'));
}

QString monthHeading(const QDate& day)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(kLongMonths[day.month() - 1])).arg(day.year());
}

MonthGrid monthGridFor(const QDate& today)
{
    MonthGrid grid;
    grid.first = QDate(today.year(), today.month(), 1);
    // The day before the next month's first is this month's last: February 2024 goes to March 1,
    // then to the 29th.
    grid.days = grid.first.addMonths(1).addDays(-1).day();
    grid.leading = grid.first.dayOfWeek() - 1; // Qt: Monday 1 .. Sunday 7
    return grid;
}

QString dayChipText(const SrsPlanEntry& entry)
{
    return QStringLiteral("%1 %2  %3").arg(entry.emoji, entry.name).arg(entry.dueCount);
}

std::optional<QString> dayOverflowText(qsizetype entries)
{
    if (entries <= 2)
        return std::nullopt;
    return QStringLiteral("+%1").arg(entries - 2);
}

DeckTap deckTapAction(const DeckInfo& deck, bool canCreate)
{
    // An empty id counts as none, and canCreate matters only then.
    if (deck.setId && !deck.setId->isEmpty())
        return DeckTap::openSet;
    return canCreate ? DeckTap::create : DeckTap::nothing;
}

} // namespace tavora::home
