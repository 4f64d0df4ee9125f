/*
 * Builds the study plan card, which shows either today's due sets or the month's calendar, and
 * keeps it up to date at little cost. A change in HomeState or the cache asks for a rebuild in a
 * later turn. That rebuild collects what the body depends on and compares it with what is shown.
 * If nothing differs it stops, if only counts differ it writes them into the tiles, and otherwise
 * it empties the body and fills it again. The header stays for the card's whole life, and a change
 * of tab rebuilds at once.
 */
#include "today_plan_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "due_set_tile.h"
#include "home_cache_view.h"
#include "home_look.h"
#include "monthly_calendar_grid.h"
#include "plan_sheets.h"
#include "src/core/clock.h"
#include "src/providers/home_state.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {

namespace {

QPushButton* makeToggleTab(QWidget* parent, const QString& name)
{
    auto* tab = new QPushButton(parent);
    tab->setObjectName(name);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setCheckable(true);
    return tab;
}

// The green "All caught up!" box shown instead of due sets.
QFrame* makeCaughtUpTile(QWidget* parent, bool narrow)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("caughtUpTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    homelook::style(tile, homelook::Sheet::caughtUpTile);
    auto* column = new QVBoxLayout(tile);
    const int vertical = narrow ? 16 : 24;
    column->setContentsMargins(16, vertical, 16, vertical);
    column->setSpacing(0);
    auto* party = new QLabel(QStringLiteral("🎉"), tile);
    QFont partyFont = party->font();
    partyFont.setPixelSize(narrow ? 24 : 30);
    party->setFont(partyFont);
    party->setAlignment(Qt::AlignCenter);
    column->addWidget(party);
    column->addSpacing(narrow ? 5 : 8);
    const auto texts = l10n(parent);
    auto* title = new QLabel(texts->allCaughtUp(), tile);
    title->setFont(Theme::of(parent).font(TextRole::Body, QFont::Bold));
    homelook::style(title, homelook::Sheet::caughtUpTitle);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(4);
    auto* body = new QLabel(texts->noCardsDueToday(), tile);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    setTextTone(body, TextTone::Muted);
    column->addWidget(body);
    return tile;
}

} // namespace

// The header is made once; only the contents of m_body are replaced later. The rebuild at the end
// is immediate, so a new card has its tiles before it is shown. The home state and the clock are
// kept as references and must outlive the card.
TodayPlanCard::TodayPlanCard(HomeState& home, Clock& clock, bool compact,
                             std::function<void()> onStartFocus, QWidget* parent,
                             HomeCacheView* cache)
    : QFrame(parent), m_home(home), m_cache(cache), m_clock(clock), m_compact(compact),
      m_onStartFocus(std::move(onStartFocus))
{
    setObjectName(QStringLiteral("todayPlanCard"));
    auto* column = new QVBoxLayout(this);
    const int inset = compact ? 16 : 24;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    m_toggle = new QWidget(this);
    m_toggle->setObjectName(QStringLiteral("planToggle"));
    m_toggle->setAttribute(Qt::WA_StyledBackground);
    auto* tabs = new QHBoxLayout(m_toggle);
    tabs->setContentsMargins(4, 4, 4, 4);
    tabs->setSpacing(4);
    m_todayTab = makeToggleTab(m_toggle, QStringLiteral("planTodayTab"));
    m_weeklyTab = makeToggleTab(m_toggle, QStringLiteral("planWeeklyTab"));
    tabs->addWidget(m_todayTab);
    tabs->addWidget(m_weeklyTab);
    connect(m_todayTab, &QPushButton::clicked, this, [this] { setViewMode(0); });
    connect(m_weeklyTab, &QPushButton::clicked, this, [this] { setViewMode(1); });
    header->addWidget(m_toggle);
    header->addStretch(1);
    m_viewAll = new QPushButton(this);
    m_viewAll->setObjectName(QStringLiteral("planViewAll"));
    m_viewAll->setFlat(true);
    m_viewAll->setCursor(Qt::PointingHandCursor);
    m_viewAll->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    m_viewAll->setIcon(makeIcon(u"arrow_forward", homelook::brand(), 16));
    homelook::style(m_viewAll, homelook::Sheet::viewAll);
    connect(m_viewAll, &QPushButton::clicked, this, &TodayPlanCard::openHeaderSheet);
    header->addWidget(m_viewAll);
    column->addLayout(header);
    column->addSpacing(compact ? 14 : 20);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("planBody"));
    // The layout installs itself on m_body. rebuild() casts it back to this type, so it must stay
    // a vertical box.
    new QVBoxLayout(m_body);
    m_body->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);

    // The plan counts the cards of every set: it is worked out again only when a change may
    // have moved a count, a set's name or colour, or the design.
    connect(&m_home, &HomeState::changed, this, [this](const HomeChange& change) {
        // What is due depends on the date as well, so once the day has turned, the next change of
        // any kind counts again, even one that touches no set.
        if (change.has(HomeChange::backdrop) ||
            change.touchesSets(LibraryChange::cards | LibraryChange::review |
                               LibraryChange::setsAdded | LibraryChange::setFields) ||
            m_clock.now().date() != m_day)
            rebuildSoon();
    });
    if (m_cache)
        connect(m_cache, &HomeCacheView::figuresChanged, this, &TodayPlanCard::rebuildSoon);
    rebuild();
}

// The cache answers as long as it has figures to show, and HomeState after that. rebuild() and the
// sheets both ask here, so they use the same source.
QList<SrsPlanEntry> TodayPlanCard::dueToday() const
{
    if (m_cache && m_cache->showsFigures())
        return m_cache->srsDueToday(m_clock.now().date());
    return m_home.srsDueToday();
}

SrsMonthlyPlan TodayPlanCard::monthlyPlan() const
{
    return m_cache && m_cache->showsFigures() ? m_cache->srsMonthlyPlan() : m_home.srsMonthlyPlan();
}

MonthlyCalendarGrid* TodayPlanCard::calendar() const
{
    return m_calendar;
}

// Anything but 1 means the today view. The rebuild is not put off, so the new view is in place
// when the click returns.
void TodayPlanCard::setViewMode(int mode)
{
    m_viewMode = mode == 1 ? 1 : 0;
    rebuild();
}

// The frosted pane is painted first so that the frame comes out on top of it.
void TodayPlanCard::paintEvent(QPaintEvent* event)
{
    if (frosted()) {
        QPainter painter(this);
        homelook::paintFrostedPlanCard(painter, rect(), m_frost.behind(*this));
    }
    QFrame::paintEvent(event);
}

// Asked anew from the current backdrop each time, so there is no stored flag to keep in step with
// the design.
bool TodayPlanCard::frosted() const
{
    return !DashboardLook::forBackdrop(m_home.backdrop().id).warm();
}

void TodayPlanCard::prepareFrost()
{
    if (frosted())
        m_frost.prepare(*this);
}

void TodayPlanCard::prepareFrostSoon()
{
    // Not from inside the layout or a paint that moved the card: the backdrop is drawn for it.
    if (std::exchange(m_frostSoon, true))
        return;
    // Any number of moves and resizes in one turn lead to one preparation. The card is the timer's
    // context, so the call is dropped if the card is deleted first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so a move that comes while the backdrop is prepared can ask for
        // another round.
        m_frostSoon = false;
        prepareFrost();
    });
}

void TodayPlanCard::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    prepareFrostSoon();
}

void TodayPlanCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    prepareFrostSoon();
    // The labels depend on the width of the window, not of the card. They are set only when they
    // differ, because a new text asks for a new layout, which may resize the card again.
    const auto labels = planToggleLabels(window()->width());
    if (m_todayTab->text() != labels.first) {
        m_todayTab->setText(labels.first);
        m_weeklyTab->setText(labels.second);
    }
}

void TodayPlanCard::styleToggle(const DashboardLook& look)
{
    const QColor accent = look.accent();
    QColor tint = accent;
    tint.setAlphaF(0.08f);
    homelook::applySheet(m_toggle, homelook::planToggleSheet(tint, look.flat()));
    const QString tabStyle = homelook::planTabSheet(accent);
    homelook::applySheet(m_todayTab, tabStyle);
    homelook::applySheet(m_weeklyTab, tabStyle);
    // A click flips a checkable button by itself, so clicking the tab already chosen would leave
    // it unchecked. Setting both from the view mode on each rebuild puts that right.
    m_todayTab->setChecked(m_viewMode == 0);
    m_weeklyTab->setChecked(m_viewMode == 1);
    const auto labels = planToggleLabels(window()->width());
    m_todayTab->setText(labels.first);
    m_weeklyTab->setText(labels.second);
}

void TodayPlanCard::rebuildSoon()
{
    // In a turn of its own: counting a large library's due cards and making the tiles would
    // otherwise join the turn of the change, which already rebuilt the window's snapshots.
    // Changes until then are all counted by that one rebuild.
    if (std::exchange(m_rebuildSoon, true))
        return;
    // While the card still shows the cache's figures, the recount waits kRecountAfterCacheMs;
    // otherwise it runs in the next turn.
    QTimer::singleShot(m_fromCache ? kRecountAfterCacheMs : 0, this, [this] {
        // A rebuild made directly in the meantime, by a tab for instance, has cleared the flag and
        // counted everything, so this one has nothing left to do.
        if (m_rebuildSoon)
            rebuild();
    });
}

// The styles, the tabs and the header text are set on each run, before the comparison, so they are
// right even when the body is left as it is.
void TodayPlanCard::rebuild()
{
    m_rebuildSoon = false;
    const DashboardLook look = DashboardLook::forBackdrop(m_home.backdrop().id);
    homelook::applySheet(this, homelook::planCardSheet(look.warm()));
    setAttribute(Qt::WA_StyledBackground);
    styleToggle(look);
    m_viewAll->setText(m_viewMode == 0 ? QStringLiteral("View all") : QStringLiteral("View list"));

    // Holds what the body is made from. Only the list of the current view is filled in, so a
    // change that matters to the other view alone causes no work here.
    Shown shown{.viewMode = m_viewMode,
                .style = look.style(),
                .narrow = window()->width() < 600,
                .due = {},
                .plan = {},
                .today = {}};
    // Noted even if the body turns out unchanged, or each later change would look like the first
    // one of a new day.
    m_day = m_clock.now().date();
    m_fromCache = m_cache && m_cache->showsFigures();
    if (m_viewMode == 0) {
        shown.due = dueToday();
    } else {
        shown.plan = monthlyPlan();
        shown.today = m_clock.now().date();
    }
    // The cheap ways out come in this order: nothing differs, then only the counts do. Past this
    // line the body is made anew.
    if (m_shown == shown || followCounts(shown))
        return;

    auto* column = static_cast<QVBoxLayout*>(m_body->layout());
    // takeAt hands over the layout item, which is deleted here, while its widget is deleted in a
    // later turn. Until then old tiles are still children of m_body beside the new ones. Spacings
    // have no widget.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_viewMode == 0)
        buildTodayView(column, look, shown.due);
    else
        buildWeeklyView(column, look, shown.plan, shown.today);
    m_shown = std::move(shown);
}

// Returns true when the tiles could take the new counts. It gives up on the calendar, on a new
// style or width, and when either list is empty, as the green tile then has to come or go.
bool TodayPlanCard::followCounts(const Shown& shown)
{
    // A rating changes the counts of a large library's plan; the tiles stay when they show
    // the same sets, so the card is not built, laid out and painted anew.
    if (!m_shown || shown.viewMode != 0 || m_shown->viewMode != 0 ||
        shown.style != m_shown->style || shown.narrow != m_shown->narrow || !m_summary ||
        shown.due.isEmpty() || m_shown->due.isEmpty())
        return false;
    // Only the tiles on the card are compared. With five sets due, a change to the fifth alters
    // just the summary.
    const qsizetype tiles = std::min<qsizetype>(3, shown.due.size());
    if (tiles != m_dueTiles.size())
        return false;
    for (qsizetype i = 0; i < tiles; ++i) {
        SrsPlanEntry before = m_shown->due[i];
        // With the new count put into the old entry, any difference left is in something else.
        // Verbs going from 1 to 2 cards compares equal, while a renamed set does not and gets a
        // new tile.
        before.dueCount = shown.due[i].dueCount;
        if (!m_dueTiles[i] || before != shown.due[i])
            return false;
    }
    // A loop of its own, run after all tiles have passed, so a refusal halfway leaves no tile
    // already changed.
    for (qsizetype i = 0; i < tiles; ++i)
        if (m_shown->due[i].dueCount != shown.due[i].dueCount)
            m_dueTiles[i]->setDueCount(shown.due[i].dueCount);
    // Made from the whole list, so sets beyond the third are included.
    m_summary->setText(planSummaryText(shown.due));
    m_shown = shown;
    return true;
}

void TodayPlanCard::buildTodayView(QVBoxLayout* column, const DashboardLook& look,
                                   const QList<SrsPlanEntry>& due)
{
    m_summary = new QLabel(planSummaryText(due), m_body);
    m_summary->setObjectName(QStringLiteral("planSummary"));
    setTextTone(m_summary, TextTone::Muted);
    column->addWidget(m_summary);
    column->addSpacing(14);
    // The old tiles are on their way out. followCounts() relies on this list matching the tiles
    // now on the card, in the same order.
    m_dueTiles.clear();
    for (qsizetype i = 0; i < std::min<qsizetype>(3, due.size()); ++i) {
        auto* tile = new SrsDueSetTile(due[i], look, m_body);
        m_dueTiles << tile;
        column->addWidget(tile);
        column->addSpacing(10);
    }
    if (due.isEmpty()) {
        column->addWidget(makeCaughtUpTile(m_body, window()->width() < 600));
        column->addSpacing(10);
    }
    column->addSpacing(14);
    m_focus = new QPushButton(makeIcon(u"play_arrow", homelook::onAccent(), 20),
                              QStringLiteral("Start focus session"), m_body);
    m_focus->setObjectName(QStringLiteral("startFocusButton"));
    m_focus->setCursor(Qt::PointingHandCursor);
    // With nothing due there is nothing to study, so the button is shown but can't be pressed.
    m_focus->setEnabled(!due.isEmpty());
    QColor disabled = look.accent();
    disabled.setAlphaF(0.3f);
    homelook::styleFocusButton(m_focus, look.accent(), disabled, look.flat());
    connect(m_focus, &QPushButton::clicked, this, [this] {
        // The callback may be empty; the button then does nothing.
        if (m_onStartFocus)
            m_onStartFocus();
    });
    column->addWidget(m_focus);
}

void TodayPlanCard::buildWeeklyView(QVBoxLayout* column, const DashboardLook& look,
                                    const SrsMonthlyPlan& plan, const QDate& today)
{
    m_calendar = new MonthlyCalendarGrid(plan, today, look, m_body);
    // The calendar's own button opens the same sheet as the one in the header.
    connect(m_calendar, &MonthlyCalendarGrid::viewListRequested, this,
            &TodayPlanCard::openHeaderSheet);
    column->addWidget(m_calendar);
}

// The data is fetched when the sheet opens and not taken from what the card shows, so a rebuild
// still waiting doesn't make the sheet old. The due list is passed whole, not cut to three.
void TodayPlanCard::openHeaderSheet()
{
    const DashboardLook look = DashboardLook::forBackdrop(m_home.backdrop().id);
    if (m_viewMode == 0)
        openAllDueSheet(this, dueToday(), look);
    else
        openScheduleSheet(this, monthlyPlan(), m_clock.now().date(), look);
}

} // namespace tavora::home
