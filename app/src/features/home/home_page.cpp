#include "home_page.h"

#include <QAction>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "design_check_in.h"
#include "font_warmup.h"
#include "home_cache_view.h"
#include "home_page_content.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/features/ai/ai_feature.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/tour_once.h"
#include "src/features/onboarding/zendro_tutorial_layer.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/window_actions.h"
#include "src/shell/window_states.h"
#include "today_plan_card.h"

namespace tavora::home {

namespace {

// One check-in per window, made with the window's first home page.
DesignCheckIn& checkInOf(WindowTree& window)
{
    if (auto* checkIn = window.states().find<DesignCheckIn>())
        return *checkIn;
    return window.states().own(std::make_unique<DesignCheckIn>(
        window.homeState(), window.engine().service<DesignPreferenceService>()));
}

// Opaque for the page made, shown and laid out under it while the library loads; clear over
// a page that waits for the library.
QWidget* makeSpinner(QWidget* parent, const QString& name, bool opaque)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    page->setAutoFillBackground(opaque);
    auto* column = new QVBoxLayout(page);
    auto* busy = new QProgressBar(page);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(120, 6);
    column->addWidget(busy, 0, Qt::AlignCenter);
    return page;
}

} // namespace

HomePage::HomePage(WindowTree& window, QWidget* parent)
    : QWidget(parent), m_window(window), m_home(window.homeState()), m_checkIn(checkInOf(window)),
      m_consent(window.engine().service<AiDataConsentService>()), m_cache(homeCacheOf(window)),
      m_layers(new QStackedLayout(this)),
      m_spinner(makeSpinner(this, QStringLiteral("homeSpinner"), true))
{
    setObjectName(QStringLiteral("homePage"));
    setFocusPolicy(Qt::StrongFocus);
    m_layers->setStackingMode(QStackedLayout::StackAll);
    m_layers->addWidget(m_spinner);
    connect(&m_home, &HomeState::changed, this, &HomePage::follow);
    connect(&m_checkIn, &DesignCheckIn::finished, this, &HomePage::offerTour);
    if (m_cache) {
        connect(m_cache, &HomeCacheView::figuresChanged, this, &HomePage::follow);
        connect(m_cache, &HomeCacheView::waitingChanged, this, &HomePage::showWaiting);
    }
    follow();
    // While the library loads on its thread the window's thread is free to make the page and
    // to load the fonts it will draw with.
    if (!m_content && !m_revealing)
        QTimer::singleShot(0, this, [this] {
            if (m_content || m_revealing)
                return;
            build();
            m_warmup = new FontWarmup(this);
            m_warmup->start();
        });
}

void HomePage::build()
{
    if (m_built)
        return;
    onboarding::ZendroTutorialService* tour = onboarding::tutorialOf(m_window);
    m_built = new HomePageContent(m_window, tour);
    QWidget* layer = m_built;
    if (tour)
        layer = new onboarding::ZendroTutorialLayer(*tour, m_built, false);
    m_builtLayer = layer;
    m_layers->addWidget(layer);
    m_layers->setCurrentWidget(m_spinner);
}

bool HomePage::showsSpinner() const
{
    return m_layers->currentWidget() == m_spinner;
}

void HomePage::follow()
{
    if (m_content && m_home.isReady())
        takeKeys();
    if (m_content || m_revealing)
        return;
    if (!m_home.isReady() && !(m_cache && m_cache->showsFigures()))
        return;
    if (m_warmup)
        m_warmup->stop();
    build();
    // The library's arrival fills the snapshots; the plan is counted in the next turn, its
    // tiles are shown and laid out in the one after, and the page is painted after that, so
    // that no single turn does it all.
    m_revealing = true;
    revealAfter(kRevealTurns);
}

void HomePage::revealAfter(int turns)
{
    QTimer::singleShot(0, this, [this, turns] {
        if (turns > 1)
            revealAfter(turns - 1);
        else
            reveal();
    });
}

void HomePage::reveal()
{
    // Laid out now: the frosted cards' blurs are made on the pool while the frame begins.
    for (TodayPlanCard* card : m_built->findChildren<TodayPlanCard*>())
        card->prepareFrost();
    m_content = m_built;
    m_layers->setCurrentWidget(m_builtLayer);
    m_layers->removeWidget(m_spinner);
    m_spinner->deleteLater();
    m_spinner = nullptr;
    if (m_home.isReady())
        takeKeys();
    if (isVisible()) {
        setFocus();
        startPromptsOnce();
    }
}

void HomePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_content) {
        setFocus();
        startPromptsOnce();
    }
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_waiting)
        m_waiting->setGeometry(rect());
}

void HomePage::showWaiting(bool waiting)
{
    if (!waiting) {
        if (m_waiting)
            m_waiting->deleteLater();
        m_waiting = nullptr;
        return;
    }
    if (m_waiting)
        return;
    // Over the page, taking its clicks until the action goes on.
    QWidget* layer = makeSpinner(this, QStringLiteral("homeWaiting"), false);
    layer->setGeometry(rect());
    layer->show();
    layer->raise();
    m_waiting = layer;
}

void HomePage::startPromptsOnce()
{
    if (m_promptsStarted)
        return;
    m_promptsStarted = true;
    // After the page's first frame, in a turn of their own, so that the dialogs land over a
    // drawn page and their making is not added to that frame. A page that is never painted
    // (covered by another) asks a second later.
    m_firstFrame = m_built->backdrop();
    if (m_firstFrame)
        m_firstFrame->installEventFilter(this);
    QTimer::singleShot(kPromptsLatestMs, this, &HomePage::offerPrompts);
}

bool HomePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_firstFrame && event->type() == QEvent::Paint && !m_promptsOffered) {
        m_firstFrame->removeEventFilter(this);
        QTimer::singleShot(kPromptsAfterFrameMs, this, &HomePage::offerPrompts);
    }
    return QWidget::eventFilter(watched, event);
}

void HomePage::offerPrompts()
{
    if (m_promptsOffered)
        return;
    m_promptsOffered = true;
    if (m_firstFrame)
        m_firstFrame->removeEventFilter(this);
    const QPointer<HomePage> self(this);
    offerAiConsentThen([self] {
        if (self)
            self->m_checkIn.offer(self);
    });
}

void HomePage::offerAiConsentThen(std::function<void()> next)
{
    ai::offerAiConsentChoice(this, m_consent, [next](QWidget*) -> QCoro::Task<> {
        next();
        co_return;
    });
}

// A new user meets the tour once, after the check-in.
void HomePage::offerTour()
{
    if (!m_promptsOffered || !isVisible())
        return;
    if (onboarding::TourOnce* once = onboarding::tourOnceOf(m_window))
        once->offer();
}

void HomePage::takeKeys()
{
    if (std::exchange(m_keysTaken, true))
        return;
    if (ZendroApp* app = m_window.app())
        addActions(app->windowActions().actions(KeyScope::home));
    // Ctrl+N alone is the new window's.
    auto* newFolder = new QAction(QStringLiteral("New folder"), this);
    newFolder->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_N),
                             QKeySequence(Qt::MetaModifier | Qt::ShiftModifier | Qt::Key_N)});
    newFolder->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(newFolder, &QAction::triggered, this, &HomePage::createFolder);
    addAction(newFolder);
}

// A key's action must not let the store's refusal escape onto the event loop.
void HomePage::createFolder()
{
    try {
        m_home.createFolder();
    } catch (const std::exception& e) {
        const QString message =
            QStringLiteral("Could not create the folder: ") + QString::fromUtf8(e.what());
        logLine(LogKind::Failure, message);
        if (SnackBarHost* snackBars = SnackBarHost::of(this))
            snackBars->showMessage(message);
    }
}

} // namespace tavora::home
