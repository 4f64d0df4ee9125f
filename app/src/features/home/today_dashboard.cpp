/*
 * Lays out the home page's dashboard as two blocks in one column: the hero actions with the plan
 * card on top, the recent and shared sets below. Library and backdrop changes, new cache figures
 * and window width changes all lead to rebuild(), which compares the current arrangement with the
 * m_built* values and remakes only what has to change. Where it can, it hands new lists to the
 * existing carousels instead. The sharing guide is a separate dialog, opened from the placeholder
 * that stands in for an empty shared list.
 */
#include "today_dashboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "deck_carousel.h"
#include "hero_actions.h"
#include "home_cache_view.h"
#include "home_look.h"
#include "src/providers/home_state.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "today_plan_card.h"

namespace tavora::home {

namespace {

// Exclusive limit on the window's width: 599 is narrow, 600 is not. It is checked separately from
// the width class.
constexpr int kNarrowFrom = 600;

// Text of one guide step, held as UTF-8 literals. The number is plain text and the steps appear in
// array order, so inserting one means renumbering those after it.
struct HowToStep {
    const char* number;
    const char* title;
    const char* body;
};

const HowToStep kHowToSteps[] = {
    {"1", "Open a set", "Go to your library and tap any set to open it."},
    {"2", "Tap the share icon", "Inside the set, tap the share icon (↗) in the top-right corner."},
    {"3", "Choose a share mode",
     "Pick how you want to share:\n• View — friend can study but not edit\n• Collaborate — "
     "friend can add and edit cards\n• Test — friend gets a randomised quiz\n• Share a copy — "
     "friend gets their own independent copy"},
    {"4", "Send the invite link",
     "Copy the invite link and send it to your friend via any messaging app. Once they open it "
     "and accept, the set appears in their \"Shared with you\" section."},
};

} // namespace

// The cache may be null, in which case home alone supplies the lists. The last step builds the
// content at once, so the getters have widgets to return as soon as construction ends.
TodayDashboard::TodayDashboard(HomeState& home, Clock& clock, Actions actions, QWidget* parent,
                               HomeCacheView* cache)
    : QWidget(parent), m_home(home), m_cache(cache), m_clock(clock), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("todayDashboard"));
    setProperty("homeTab", QStringLiteral("today"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The carousels follow the library, the look the design; the tab and the banner are not
    // the dashboard's.
    connect(&m_home, &HomeState::changed, this, [this](const HomeChange& change) {
        if (change.has(HomeChange::library) || change.has(HomeChange::backdrop))
            rebuild();
    });
    if (m_cache)
        connect(m_cache, &HomeCacheView::figuresChanged, this, &TodayDashboard::rebuild);
    rebuild();
}

// Cached decks are used only while the cache says it shows figures. sharedDecks() tests the same
// condition, so both carousels draw on the same source.
const QList<DeckInfo>& TodayDashboard::recentDecks() const
{
    return m_cache && m_cache->showsFigures() ? m_cache->recentDecks() : m_home.recentDecks();
}

const QList<DeckInfo>& TodayDashboard::sharedDecks() const
{
    return m_cache && m_cache->showsFigures() ? m_cache->sharedDecks() : m_home.sharedDecks();
}

// The widgets behind this and the following getters can be replaced by rebuild(), so a caller
// should fetch them again after rebuilt() rather than keep the pointers.
HeroGlassActions* TodayDashboard::hero() const
{
    return m_hero;
}

TodayPlanCard* TodayDashboard::planCard() const
{
    return m_plan;
}

DeckCarousel* TodayDashboard::recentCarousel() const
{
    return m_recent;
}

DeckCarousel* TodayDashboard::sharedCarousel() const
{
    return m_shared;
}

QWidget* TodayDashboard::createTile() const
{
    return m_hero ? m_hero->createTile() : nullptr;
}

// Measures the top-level window, not this widget, so the arrangement does not depend on how much
// room the dashboard itself gets.
HomeWidthClass TodayDashboard::widthClass() const
{
    return homeWidthClass(window()->width());
}

void TodayDashboard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Either limit can be crossed without the other, so both are compared. Going from 640 to 590
    // px flips the narrow flag and rebuilds; going from 640 to 620 px rebuilds only if the width
    // class differs. Other resizes are left to the layouts.
    if (widthClass() != m_builtClass || (window()->width() < kNarrowFrom) != m_builtNarrow)
        rebuild();
}

void TodayDashboard::rebuild()
{
    const DashboardLook look = DashboardLook::forBackdrop(m_home.backdrop().id);
    const HomeWidthClass widthNow = widthClass();
    const bool narrowNow = window()->width() < kNarrowFrom;
    const bool wide = widthNow == HomeWidthClass::wide;
    const bool compact = widthNow == HomeWidthClass::narrow;
    // The plan card follows the library itself and keeps its view; it is made anew only when
    // the arrangement or the style changes.
    const bool newTop = !m_top || widthNow != m_builtClass || narrowNow != m_builtNarrow ||
                        look.style() != m_builtStyle;
    // Stored only after the comparison above, which needs the old values, and before
    // makeSection(), which reads m_builtNarrow for its header font.
    m_builtClass = widthNow;
    m_builtNarrow = narrowNow;
    m_builtStyle = look.style();

    if (newTop) {
        // Read from the old card before m_plan is overwritten, so the view the user chose carries
        // over to the new card; the first build starts with 0.
        const int viewMode = m_plan ? m_plan->viewMode() : 0;
        auto* top = new QWidget(this);
        m_hero = new HeroGlassActions(look, compact, m_actions.join, m_actions.create, top);
        m_plan = new TodayPlanCard(m_home, m_clock, compact, m_actions.startFocus, top, m_cache);
        m_plan->setViewMode(viewMode);
        if (wide) {
            auto* row = new QHBoxLayout(top);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(24);
            // Equal stretch splits the row in half, and top alignment lets the two differ in
            // height.
            row->addWidget(m_hero, 1, Qt::AlignTop);
            row->addWidget(m_plan, 1, Qt::AlignTop);
        } else {
            auto* stack = new QVBoxLayout(top);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(18);
            stack->addWidget(m_hero);
            stack->addWidget(m_plan);
        }
        if (m_top) {
            // Replacing in place keeps the block above the lower one. Deletion waits for the event
            // loop, so a child of the old block whose signal led here is not destroyed while still
            // running.
            m_column->replaceWidget(m_top, top);
            m_top->deleteLater();
        } else {
            m_column->insertWidget(0, top);
        }
        m_top = top;
    }

    // The carousels keep their cards and take the new lists as changes; they are made anew
    // only with the arrangement, or when the shared sets come or go.
    const bool sharedNow = !sharedDecks().isEmpty();
    // The light path needs an unchanged top and the same kind of shared section as before. If the
    // shared list goes from empty to one set, sharedNow is true while m_shared is null, so the
    // lower block is remade. A backdrop change that keeps the style can end here too.
    if (!newTop && m_lower && m_recent && sharedNow == bool(m_shared)) {
        m_recent->setDecks(recentDecks());
        if (m_shared)
            m_shared->setDecks(sharedDecks());
        // Leaves without rebuilt(), since no widget was replaced. A new top never gets here, so
        // that signal also covers a replaced hero or plan card.
        return;
    }

    const int gap = compact ? 22 : 32;
    auto* lower = new QWidget(this);
    auto* column = new QVBoxLayout(lower);
    column->setContentsMargins(0, gap, 0, 0);
    column->setSpacing(0);
    m_recent =
        new DeckCarousel(recentDecks(), true, look, narrowNow, m_actions.create, m_actions.openSet);
    column->addWidget(makeSection(QStringLiteral("Continue learning"), m_recent, look, compact));
    column->addSpacing(gap);
    QWidget* shared = nullptr;
    if (!sharedNow) {
        // The old carousel goes away with the old lower block, so the pointer must not outlive it.
        // Its null value also tells the next rebuild() that the placeholder is showing.
        m_shared = nullptr;
        shared = makeSharedPlaceholder(look, narrowNow);
    } else {
        m_shared = new DeckCarousel(sharedDecks(), false, look, narrowNow, {}, m_actions.openSet);
        shared = m_shared;
    }
    column->addWidget(makeSection(QStringLiteral("Shared with you"), shared, look, compact));
    column->addStretch(1);
    if (m_lower) {
        m_column->replaceWidget(m_lower, lower);
        m_lower->deleteLater();
    } else {
        m_column->addWidget(lower, 1);
    }
    m_lower = lower;
    emit rebuilt();
}

// Puts a header over the content and takes the content over as a child. The section itself has no
// parent until the caller adds it to a layout. Only the warm look gets a styled panel, with an
// inset of 16 or 20 px; otherwise the content runs to the edges.
QWidget* TodayDashboard::makeSection(const QString& title, QWidget* content,
                                     const DashboardLook& look, bool compact)
{
    auto* section = new QFrame;
    auto* column = new QVBoxLayout(section);
    if (look.warm()) {
        section->setObjectName(QStringLiteral("warmSection"));
        section->setAttribute(Qt::WA_StyledBackground);
        homelook::style(section, homelook::TodaySheet::warmSection);
        const int inset = compact ? 16 : 20;
        column->setContentsMargins(inset, inset, inset, inset);
    } else {
        column->setContentsMargins(0, 0, 0, 0);
    }
    column->setSpacing(0);
    auto* header = new QLabel(title, section);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setFont(Theme::of(this).font(m_builtNarrow ? TextRole::Title : TextRole::Headline,
                                         QFont::DemiBold));
    column->addWidget(header);
    column->addSpacing(look.warm() ? 14 : 16);
    content->setParent(section);
    column->addWidget(content);
    return section;
}

QWidget* TodayDashboard::makeSharedPlaceholder(const DashboardLook& look, bool narrow)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("sharedWithYouPlaceholder"));
    box->setAttribute(Qt::WA_StyledBackground);
    const QColor accent = homelook::sharedAccent(look.warm());
    homelook::style(box, look.warm() ? homelook::TodaySheet::sharedPlaceholderWarm
                                     : homelook::TodaySheet::sharedPlaceholder);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(narrow ? 20 : 28, narrow ? 18 : 24, narrow ? 20 : 28,
                               narrow ? 18 : 24);
    column->setSpacing(0);
    // A copy is faded to 70 %, because the button below still needs the accent at full strength.
    QColor iconColor = accent;
    iconColor.setAlphaF(0.7f);
    const int iconSize = narrow ? 32 : 40;
    auto* icon = new QLabel(box);
    icon->setPixmap(makeIcon(u"groups", iconColor, iconSize).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addSpacing(narrow ? 10 : 14);
    auto* text = new QLabel(
        QStringLiteral("Ask friends to share their sets with you\nand they will appear here."),
        box);
    text->setAlignment(Qt::AlignCenter);
    homelook::style(text, look.warm() ? homelook::TodaySheet::sharedTextWarm
                                      : homelook::TodaySheet::sharedText);
    column->addWidget(text);
    column->addSpacing(narrow ? 12 : 16);
    auto* how = new QPushButton(QStringLiteral("How to share →"), box);
    how->setObjectName(QStringLiteral("howToShareButton"));
    how->setFlat(true);
    how->setCursor(Qt::PointingHandCursor);
    homelook::styleHowToShare(how, accent);
    // The dialog is anchored to the dashboard, which stays, whereas this box is deleted once
    // shared sets arrive and the lower block is remade.
    connect(how, &QPushButton::clicked, this, [this] { showHowToShareDialog(this); });
    column->addWidget(how, 0, Qt::AlignHCenter);
    return box;
}

void showHowToShareDialog(QWidget* anchor)
{
    auto* dialog = new DialogCard(anchor, QStringLiteral("How to share a set"), QString());
    dialog->setObjectName(QStringLiteral("howToShareDialog"));
    for (const HowToStep& step : kHowToSteps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // The texts hold arrows, bullets and dashes outside ASCII, so they are decoded explicitly
        // as UTF-8.
        auto* number = new QLabel(QString::fromUtf8(step.number), dialog->card());
        number->setFixedSize(26, 26);
        number->setAlignment(Qt::AlignCenter);
        homelook::style(number, homelook::TodaySheet::howToNumber);
        // Top alignment keeps the number beside the title when the wrapped body runs over several
        // lines.
        row->addWidget(number, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* title = new QLabel(QString::fromUtf8(step.title), dialog->card());
        homelook::style(title, homelook::TodaySheet::howToTitle);
        texts->addWidget(title);
        auto* body = new QLabel(QString::fromUtf8(step.body), dialog->card());
        body->setWordWrap(true);
        homelook::style(body, homelook::TodaySheet::howToBody);
        texts->addWidget(body);
        row->addLayout(texts, 1);
        // The row was made without a parent; the dialog's body layout takes it over here, while
        // its labels already belong to the card.
        dialog->body()->addLayout(row);
        dialog->body()->addSpacing(16);
    }
    dialog->addButton(QStringLiteral("Got it"), true, true);
    dialog->open();
}

} // namespace tavora::home
