#include "home_page.h"

#include <QAction>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "design_check_in.h"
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
    // Opaque: the page is made, shown and laid out under it while the library loads.
    page->setAutoFillBackground(true);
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
      m_consent(window.engine().service<AiDataConsentService>()),
      m_layers(new QStackedLayout(this)), m_spinner(makeSpinner(this))
{
    setObjectName(QStringLiteral("homePage"));
    setFocusPolicy(Qt::StrongFocus);
    m_layers->setStackingMode(QStackedLayout::StackAll);
    m_layers->addWidget(m_spinner);
    connect(&m_home, &HomeState::changed, this, &HomePage::follow);
    connect(&m_checkIn, &DesignCheckIn::finished, this, &HomePage::offerTour);
    follow();
    // While the library loads on its thread the window's thread is free to make the page.
    if (!m_content)
        QTimer::singleShot(0, this, [this] {
            if (!m_content)
                build();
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
    if (m_content || !m_home.isReady())
        return;
    build();
    m_content = m_built;
    m_layers->setCurrentWidget(m_builtLayer);
    m_layers->removeWidget(m_spinner);
    m_spinner->deleteLater();
    m_spinner = nullptr;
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

void HomePage::takeKeys()
{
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
