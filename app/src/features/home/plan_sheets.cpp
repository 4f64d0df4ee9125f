/*
 * Builds two bottom sheets from plan data that is passed in. Both openers follow the same path:
 * makeSheetFrame() lays out a title over a scroll area, the opener fills the returned column with
 * tiles or one line of muted text, and openSheet() wraps the content and shows it. The content is
 * filled completely before the sheet opens.
 */
#include "plan_sheets.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "due_set_tile.h"
#include "home_look.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

// Title over a scrolling list; answers the list's column.
QVBoxLayout* makeSheetFrame(QWidget* content, const QString& title)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* heading = new QLabel(title, content);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setFont(Theme::of(content).font(TextRole::Headline, QFont::Bold));
    heading->setContentsMargins(20, 12, 20, 8);
    column->addWidget(heading);
    auto* scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(16, 0, 16, 32);
    items->setSpacing(10);
    // The list has its layout before it is handed over, as QScrollArea needs in order to size it;
    // the area then owns the list.
    scroll->setWidget(list);
    // The stretch gives the list all height left under the title, so the title stays put while the
    // list scrolls.
    column->addWidget(scroll, 1);
    return items;
}

QLabel* centredText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sheetEmptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextTone(label, TextTone::Muted);
    return label;
}

Sheet* openSheet(QWidget* anchor, QWidget* content, double start, double low, double high)
{
    auto* sheet = new Sheet(anchor, content);
    // The starting height is itself a snap point, so a sheet dragged away can settle there again.
    // Snap points and fraction are both set before open().
    sheet->setSnapFractions({low, start, high});
    sheet->setFraction(start);
    sheet->open();
    return sheet;
}

} // namespace

Sheet* openAllDueSheet(QWidget* anchor, const QList<SrsPlanEntry>& due, const DashboardLook& look)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("allDueSheet"));
    QVBoxLayout* items = makeSheetFrame(content, QStringLiteral("All sets due today"));
    // Tiles are created without a parent; adding them to the layout makes them children of the
    // scrolled list, which then owns them.
    for (const SrsPlanEntry& entry : due)
        items->addWidget(new SrsDueSetTile(entry, look));
    if (due.isEmpty())
        items->addWidget(
            centredText(QStringLiteral("No cards due today — all caught up! 🎉"), content));
    // Takes up the spare height, so a short list stays at the top instead of spreading its tiles
    // over the resized area.
    items->addStretch(1);
    return openSheet(anchor, content, 0.55, 0.3, 0.9);
}

Sheet* openScheduleSheet(QWidget* anchor, const SrsMonthlyPlan& plan, const QDate& today,
                         const DashboardLook& look)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("scheduleSheet"));
    QVBoxLayout* items = makeSheetFrame(content, QStringLiteral("Upcoming reviews"));
    const QList<QDate> days = upcomingPlanDays(plan, today);
    for (const QDate& day : days) {
        auto* heading = new QLabel(scheduleDayHeading(day, today));
        heading->setObjectName(QStringLiteral("scheduleDayHeading"));
        heading->setContentsMargins(4, 14, 4, 6);
        // The heading has no parent until it is added below, so the theme is looked up through the
        // anchor.
        heading->setFont(Theme::of(anchor).font(TextRole::Body, QFont::Bold));
        homelook::style(heading, day == today ? homelook::Sheet::scheduleToday
                                              : homelook::Sheet::scheduleLater);
        items->addWidget(heading);
        for (const SrsPlanEntry& entry : plan.value(day))
            items->addWidget(new SrsDueSetTile(entry, look));
    }
    // Tests the days rather than the plan: a plan whose reviews yield no upcoming day still gets
    // the text.
    if (days.isEmpty())
        items->addWidget(centredText(l10n(anchor)->noReviewsScheduled(), content));
    items->addStretch(1);
    return openSheet(anchor, content, 0.7, 0.3, 0.95);
}

} // namespace tavora::home
