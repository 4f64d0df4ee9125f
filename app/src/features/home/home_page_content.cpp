/*
 * Builds the visible home page and keeps it in step with HomeState. The constructor stacks a stage
 * from overlapping layers (backdrop, scrolling body, top bar, chat button) and hands it to the
 * navigation overlay. From then on a state change runs follow(), which recolours the controls and
 * swaps the backdrop or tab body when its choice has changed. Clicks take the other direction:
 * they go through once(), which may hold them until the library is ready, and then change
 * HomeState or open something in the app. Geometry is set by hand in relayout() whenever the stage
 * is resized.
 */
#include "home_page_content.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app_backdrop.h"
#include "assistant_chat_button.h"
#include "cloud_timeout_banner.h"
#include "home_bolt_button.h"
#include "home_cache_view.h"
#include "home_look.h"
#include "home_tabs.h"
#include "src/app.h"
#include "src/features/onboarding/zendro_tutorial_service.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/widgets/cross_fade.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/theme.h"
#include "src/shell/adaptive_navigation.h"
#include "src/shell/feature_registry.h"
#include "today_dashboard.h"
#include "tutorial_button.h"

namespace tavora::home {

namespace {

namespace targets = onboarding::targets;

#ifdef Q_OS_MACOS
constexpr bool kMacKeys = true;
#else
constexpr bool kMacKeys = false;
#endif

constexpr int kChatMargin = 16;

// A light card for pages that are only a title so far, readable over every backdrop.
QFrame* makePlaceholderCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("homePlaceholderCard"));
    homelook::style(card, homelook::Sheet::placeholderCard);
    card->setMinimumHeight(320);
    // This must stay a QVBoxLayout: makeComingSoon() casts card->layout() back to that type
    // without a check, and makeTabBody() adds its placeholder through it.
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    return card;
}

} // namespace

HomePageContent::HomePageContent(WindowTree& window, onboarding::ZendroTutorialService* tour,
                                 QWidget* parent)
    : QWidget(parent), m_window(window), m_home(window.homeState()), m_cache(homeCacheOf(window)),
      m_tour(tour)
{
    setObjectName(QStringLiteral("homePageContent"));
    const bool light = m_home.prefersLightForeground();

    m_stage = new QWidget;
    m_stage->setObjectName(QStringLiteral("homeStage"));
    // relayout() uses the backdrop fade, scroll area, body host, top bar and chat button without
    // null checks, so the stage must not receive a resize until all of them are made.
    m_stage->installEventFilter(this);

    m_backdropFade = new CrossFade(m_stage);
    m_backdropFade->setObjectName(QStringLiteral("homeBackdropFade"));
    m_backdropFade->setDuration(kBackdropFadeMs);
    m_backdropFade->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The body: a centred column that scrolls under the top bar.
    m_scroll = new QScrollArea(m_stage);
    m_scroll->setObjectName(QStringLiteral("homeBody"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    homelook::style(m_scroll, homelook::Sheet::homeBody);
    // The viewport and the body host leave their backgrounds unpainted, or they would cover the
    // backdrop, which lies beneath them as an earlier sibling.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_bodyHost = new QWidget;
    m_bodyHost->setObjectName(QStringLiteral("homeBodyHost"));
    m_bodyHost->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(m_bodyHost);
    centring->setSpacing(0);
    m_column = new QWidget(m_bodyHost);
    m_column->setObjectName(QStringLiteral("homeBodyColumn"));
    m_column->setMaximumWidth(kHomeBodyMaxWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column has the only non-zero stretch, so it takes the width first. Once it reaches
    // kHomeBodyMaxWidth, the two empty stretches share what is left and centre it.
    centring->addStretch(0);
    centring->addWidget(m_column, 1);
    centring->addStretch(0);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This band is part of the scrolled column, so it clears the top bar at rest and moves away as
    // the content scrolls beneath the bar.
    column->addSpacing(kHomeTopBand);
    m_banner = new CloudTimeoutBanner(m_column);
    connect(m_banner, &CloudTimeoutBanner::closeRequested, this,
            [this] { m_home.dismissCloudTimeout(); });
    column->addWidget(m_banner);
    // A widget instead of layout spacing, because follow() hides it along with the banner and a
    // hidden widget takes no room in the layout.
    m_bannerGap = new QWidget(m_column);
    m_bannerGap->setFixedHeight(12);
    column->addWidget(m_bannerGap);
    m_tabFade = new CrossFade(m_column);
    m_tabFade->setObjectName(QStringLiteral("homeTabFade"));
    m_tabFade->setDuration(kTabFadeMs);
    column->addWidget(m_tabFade, 1);
    m_scroll->setWidget(m_bodyHost);

    // The top bar over the body's empty band.
    m_topBar = new QWidget(m_stage);
    m_topBar->setObjectName(QStringLiteral("homeTopBar"));
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    m_navToggle = new AdaptiveNavToggleButton(homelook::navToggle(light), m_topBar);
    m_navToggle->setObjectName(QStringLiteral("homeNavMenu"));
    m_tutorial = new TutorialButton(light, m_topBar);
    m_bolt = new HomeBoltButton(light, kMacKeys, m_topBar);
    bar->addWidget(m_navToggle);
    bar->addStretch(1);
    bar->addWidget(m_tutorial);
    bar->addSpacing(8);
    bar->addWidget(m_bolt);
    // The action may run well after the click, so it holds a guarded pointer and does nothing if
    // the window has gone by then.
    const QPointer<WindowTree> tree(&window);
    connect(m_bolt, &QAbstractButton::clicked, this, [this, tree] {
        once([tree] {
            if (tree && tree->app())
                tree->app()->openPalette();
        });
    });
    if (m_tour) {
        connect(m_tutorial, &QAbstractButton::clicked, this, [this] {
            once([tour = m_tour] {
                if (tour)
                    tour->start();
            });
        });
        // These two targets last as long as the page and are set once. Those inside the tab body
        // are set again as bodies and tiles are replaced.
        m_tour->setTarget(QString::fromLatin1(targets::kNavMenu), m_navToggle);
        m_tour->setTarget(QString::fromLatin1(targets::kCommandPalette), m_bolt);
    } else {
        m_tutorial->hide();
    }

    m_chat = new AssistantChatButton(m_stage);
    connect(m_chat, &QAbstractButton::clicked, this, [this] {
        once([self = QPointer(this)] {
            if (self)
                self->openScreen(screenRequest(
                    QString::fromLatin1(screens::kAssistant), QStringLiteral("Ask Mirel"),
                    {{QStringLiteral("scope"), QStringLiteral("everything")}}));
        });
    });

    // The callback only records the tab in HomeState; the body itself is swapped by showTab() when
    // follow() runs.
    m_navigation = new AdaptiveNavigationOverlay(
        m_home.selectedTab(), light,
        [this](int index) {
            once([self = QPointer(this), index] {
                if (self)
                    self->m_home.selectTab(index);
            });
        },
        m_stage, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigation);

    // The library shows in the tabs' own views.
    connect(&m_home, &HomeState::changed, this, [this](const HomeChange& change) {
        if (!change.onlyLibrary())
            follow();
    });
    // The first call makes the initial backdrop and tab body. HomePage reads backdrop() to find
    // the first frame, so it has to exist once construction ends.
    follow();
}

// Can be run for any change: the setters simply take the current values, and showBackdrop() and
// showTab() return early when their choice is the same.
void HomePageContent::follow()
{
    const bool light = m_home.prefersLightForeground();
    m_navToggle->setColor(homelook::navToggle(light));
    m_tutorial->setLightForeground(light);
    m_bolt->setLightForeground(light);
    m_navigation->setSelection(m_home.selectedTab(), light);
    const bool offline = m_home.cloudLoadTimedOut();
    m_banner->setVisible(offline);
    m_bannerGap->setVisible(offline);
    showBackdrop();
    showTab(m_home.selectedTab());
}

void HomePageContent::showBackdrop()
{
    const HomeBackdropOption& option = m_home.backdrop();
    if (m_backdrop && m_backdrop->option().id == option.id)
        return;
    QPointer<AppBackdrop> old = m_backdrop;
    m_backdrop = new AppBackdrop(m_home.look(), option);
    m_backdropFade->setCurrentWidget(m_backdrop);
    // Deferred deletion keeps the old backdrop alive throughout the switch to the new one.
    if (old)
        old->deleteLater();
}

void HomePageContent::showTab(int tab)
{
    // The second test makes the body again if it was destroyed elsewhere, since the guarded
    // pointer is then null although the tab number still matches.
    if (tab == m_shownTab && m_tabBody)
        return;
    m_shownTab = tab;
    QPointer<QWidget> old = m_tabBody;
    m_tabBody = makeTabBody(tab);
    m_tabFade->setCurrentWidget(m_tabBody);
    if (old)
        old->deleteLater();
    if (m_tour && tab == 0)
        m_tour->setTarget(QString::fromLatin1(targets::kTodaySection), m_tabBody);
}

// Gives one of three bodies: the "coming soon" card when the tab has no request, the bare page
// when its screen is registered, or else the registry's placeholder inside a light card.
QWidget* HomePageContent::makeTabBody(int tab)
{
    const std::optional<ScreenRequest> request = homeTabRequest(tab);
    if (!request)
        return makeComingSoon(tab);
    const FeatureRegistry& features = m_window.features();
    if (features.hasScreen(request->screen)) {
        QWidget* page = features.makePageOrPlaceholder(m_window, *request);
        if (auto* today = qobject_cast<TodayDashboard*>(page))
            pointTourAtCreateTile(today);
        return page;
    }
    QFrame* card = makePlaceholderCard(nullptr);
    card->layout()->addWidget(features.makePageOrPlaceholder(m_window, *request));
    return card;
}

// The dashboard makes its tiles anew on every rebuild; the tour follows the new one.
void HomePageContent::pointTourAtCreateTile(TodayDashboard* today)
{
    if (!m_tour)
        return;
    const QPointer<onboarding::ZendroTutorialService> tour(m_tour);
    // Holding `today` as a plain pointer works because it is also the connection's context, so the
    // connection ends with it. The tour has its own lifetime and is guarded.
    const auto point = [tour, today] {
        if (tour && today->createTile())
            tour->setTarget(QString::fromLatin1(targets::kCreateTile), today->createTile());
    };
    // Tiles may already exist before the first rebuilt signal, so point once now.
    point();
    connect(today, &TodayDashboard::rebuilt, today, point);
}

QWidget* HomePageContent::makeComingSoon(int tab)
{
    QFrame* card = makePlaceholderCard(nullptr);
    card->setProperty("homeTab", QStringLiteral("placeholder-%1").arg(tab));
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    const Theme& theme = Theme::of(this);
    // The stretches of 1 above and 2 below set the text higher than the middle: 90 spare pixels
    // become 30 above and 60 below.
    column->addStretch(1);
    auto* icon = new QLabel(card);
    icon->setPixmap(makeIcon(u"search", theme.palette.primary, 40).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Coming soon"), card);
    title->setObjectName(QStringLiteral("comingSoonTitle"));
    title->setFont(theme.font(TextRole::Headline, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text =
        new QLabel(QStringLiteral("We are polishing this view for the next update."), card);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    setTextTone(text, TextTone::Muted);
    column->addWidget(text);
    column->addStretch(2);
    return card;
}

bool HomePageContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stage && event->type() == QEvent::Resize)
        relayout();
    // The resize is only observed; the event still goes on to the stage.
    return QWidget::eventFilter(watched, event);
}

void HomePageContent::relayout()
{
    const QRect area = m_stage->rect();
    // The insets follow the stage's width, whereas widthClass() measures the whole page.
    const HomeInsets insets = homeInsets(homeWidthClass(area.width()));
    m_backdropFade->setGeometry(area);
    m_scroll->setGeometry(area);
    // The vertical inset adds to the kHomeTopBand spacing already at the head of the column.
    m_bodyHost->layout()->setContentsMargins(insets.bodyHorizontal, insets.bodyVertical,
                                             insets.bodyHorizontal, insets.bodyVertical);
    const int barHeight = m_topBar->sizeHint().height();
    // The width is held at zero on a very narrow stage: with a side inset of 24, a 300 px stage
    // gives 252, while 40 px would give -8.
    m_topBar->setGeometry(insets.topBarSide, kHomeTopBarTop,
                          std::max(0, area.width() - 2 * insets.topBarSide), barHeight);
    // Anchored to the bottom right corner: a 56 px square button on an 800 by 600 stage lands at
    // 728, 528.
    m_chat->move(area.width() - m_chat->width() - kChatMargin,
                 area.height() - m_chat->height() - kChatMargin);
    m_topBar->raise();
    m_chat->raise();
}

// The action can outlive this call, and even the page, so callers capture guarded pointers in it
// instead of a bare `this`.
void HomePageContent::once(std::function<void()> action)
{
    whenLibraryReady(m_cache, std::move(action));
}

void HomePageContent::openScreen(ScreenRequest request)
{
    // Without an app the request is dropped silently.
    if (ZendroApp* app = m_window.app())
        app->openScreen(std::move(request));
}

} // namespace tavora::home
