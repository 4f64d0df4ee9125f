#include "src/features/home/home_page.h"

#include <QKeyEvent>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/features/account/account_screens.h"
#include "src/features/ai/ai_feature.h"
#include "src/features/focus/focus_screens.h"
#include "src/features/home/design_check_in.h"
#include "src/features/home/home_page_content.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/tour_once.h"
#include "src/features/onboarding/zendro_tutorial_layer.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/window_states.h"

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

QWidget* makeSpinner(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("homeSpinner"));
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
    : QWidget(parent), m_window(window), m_home(window.homeState()),
      m_repository(window.engine().service<FlashRepository>()), m_checkIn(checkInOf(window)),
      m_consent(window.engine().service<AiDataConsentService>()),
      m_layers(new QStackedLayout(this)), m_spinner(makeSpinner(this))
{
    setObjectName(QStringLiteral("homePage"));
    setFocusPolicy(Qt::StrongFocus);
    m_layers->addWidget(m_spinner);
    connect(&m_home, &HomeState::changed, this, &HomePage::follow);
    connect(&m_checkIn, &DesignCheckIn::finished, this, &HomePage::offerTour);
    follow();
}

bool HomePage::showsSpinner() const
{
    return m_layers->currentWidget() == m_spinner;
}

void HomePage::follow()
{
    if (m_content || !m_home.isReady())
        return;
    onboarding::ZendroTutorialService* tour = onboarding::tutorialOf(m_window);
    m_content = new HomePageContent(m_window, tour);
    QWidget* shown = m_content;
    if (tour)
        shown = new onboarding::ZendroTutorialLayer(*tour, m_content, false);
    m_layers->addWidget(shown);
    m_layers->setCurrentWidget(shown);
    m_layers->removeWidget(m_spinner);
    m_spinner->deleteLater();
    m_spinner = nullptr;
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

void HomePage::startPromptsOnce()
{
    if (m_promptsStarted)
        return;
    m_promptsStarted = true;
    // After the first frame, so that the dialogs land over a drawn page.
    const QPointer<HomePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->offerAiConsentThen([self] {
            if (self)
                self->m_checkIn.offer(self);
        });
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
    if (!m_promptsStarted || !isVisible())
        return;
    if (onboarding::TourOnce* once = onboarding::tourOnceOf(m_window))
        once->offer();
}

void HomePage::keyPressEvent(QKeyEvent* event)
{
    const HomeKeyAction action = homeKeyAction(event->key(), event->modifiers(), m_home.isReady());
    if (runKeyAction(action))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool HomePage::runKeyAction(HomeKeyAction action)
{
    switch (action) {
    case HomeKeyAction::none:
        return false;
    case HomeKeyAction::openFocus:
        openScreen(QString::fromLatin1(focus::kFocusScreen), QStringLiteral("Focus"));
        break;
    case HomeKeyAction::openPalette:
        if (ZendroApp* app = m_window.app())
            app->openPalette();
        break;
    case HomeKeyAction::selectToday:
        m_home.selectTab(0);
        break;
    case HomeKeyAction::selectLibrary:
        m_home.selectTab(1);
        break;
    case HomeKeyAction::selectSearch:
        m_home.selectTab(2);
        break;
    case HomeKeyAction::openProfileSettings:
        openScreen(QString::fromLatin1(account::kProfileSettingsScreen),
                   QStringLiteral("Profile and settings"));
        break;
    case HomeKeyAction::sync:
        m_repository.requestSync();
        break;
    case HomeKeyAction::createFolder:
        createFolder();
        break;
    }
    return true;
}

void HomePage::openScreen(const QString& screen, const QString& title)
{
    if (ZendroApp* app = m_window.app())
        app->openScreen(screenRequest(screen, title));
}

// A key handler must not let the store's refusal escape onto the event loop.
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
