/*
 * Shows one of three stacked pages: a busy bar, an error page, or the trainer's own navigator. The
 * constructor builds the first two and queues boot(), which creates the stores, courses, state,
 * sounds and session in the order they depend on one another, then pushes the home screen. A
 * failed boot leaves no session, so Retry can run the same method again. Later settings changes
 * come back through a signal that updates the sound switch and the look.
 */
#include "typing_practice.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "home_screen.h"
#include "model/course_catalogue.h"
#include "src/core/log.h"
#include "src/shared/widgets/page_stack.h"
#include "trainer_app_bar.h"

namespace tavora::typing {

TypingPractice::TypingPractice(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("typingPractice"));
    setAccessibleName(QStringLiteral("Typing trainer"));
    setAttribute(Qt::WA_StyledBackground);
    m_stack = new QStackedLayout(this);

    m_loading = new QWidget(this);
    auto* l = new QVBoxLayout(m_loading);
    l->addStretch(1);
    auto* busy = new QProgressBar(m_loading);
    // A range of 0 to 0 is Qt's busy state: the bar moves without claiming a percentage.
    busy->setRange(0, 0);
    busy->setMaximumWidth(160);
    busy->setTextVisible(false);
    l->addWidget(busy, 0, Qt::AlignHCenter);
    l->addStretch(1);
    m_stack->addWidget(m_loading);

    m_failed = new QWidget(this);
    auto* f = new QVBoxLayout(m_failed);
    f->addStretch(1);
    auto* title = trainerLabel(QStringLiteral("The typing trainer could not start."), 18,
                               QFont::Bold, m_failed);
    title->setAlignment(Qt::AlignCenter);
    f->addWidget(title);
    m_errorText = trainerLabel(QString(), 13, QFont::Normal, m_failed, "subtle");
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    f->addWidget(m_errorText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_back = new QPushButton(QStringLiteral("Back"), m_failed);
    m_back->setObjectName(QStringLiteral("typingOutlined"));
    m_retry = new QPushButton(QStringLiteral("Retry"), m_failed);
    m_retry->setObjectName(QStringLiteral("typingFilled"));
    buttons->addWidget(m_back);
    buttons->addWidget(m_retry);
    buttons->addStretch(1);
    f->addLayout(buttons);
    f->addStretch(1);
    m_stack->addWidget(m_failed);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        m_stack->setCurrentWidget(m_loading);
        // Queued, so the click handler returns to the event loop before the boot occupies this
        // thread. With this view as context, the call is dropped if the view is deleted first.
        QTimer::singleShot(0, this, &TypingPractice::boot);
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_options.onBack)
            m_options.onBack();
    });
    // No settings are loaded yet, so the light look holds until boot() applies the stored one.
    trainerlook::applyTrainerTheme(this, false);
    QTimer::singleShot(0, this, &TypingPractice::boot);
}

TypingPractice::~TypingPractice()
{
    // The screens hold references into the session: they go first.
    delete m_navigator;
    m_navigator = nullptr;
    m_session.reset();
}

QString TypingPractice::bootError() const
{
    // The label keeps its old text after Retry, so the visible page decides whether there is an
    // error to report.
    return m_stack->currentWidget() == m_failed ? m_errorText->text() : QString();
}

HomeScreen* TypingPractice::home() const
{
    // Home is the bottom page, so it is found even while a lesson lies on top of it.
    return m_navigator && !m_navigator->pages().isEmpty()
               ? qobject_cast<HomeScreen*>(m_navigator->pages().first())
               : nullptr;
}

void TypingPractice::boot()
{
    // A direct call may come before the queued one; whichever is second finds the session and does
    // nothing.
    if (m_session || m_booting)
        return;
    m_booting = true;
    try {
        if (!m_options.preferences || !m_options.clock)
            throw std::runtime_error("The trainer has no place to keep its progress.");
        // Built in locals first: a throw up to the empty-list check leaves the members as they
        // were.
        auto progress = std::make_unique<ProgressStore>(*m_options.preferences);
        auto settings = std::make_unique<SettingsStore>(*m_options.preferences);
        auto catalogue = std::make_unique<CourseCatalogue>();
        QList<Course> courses = m_options.buildCourses ? m_options.buildCourses(*catalogue)
                                                       : catalogue->buildCourses();
        if (courses.isEmpty())
            throw std::runtime_error("No course could be built.");
        m_catalogue = std::move(catalogue);
        m_progress = std::move(progress);
        m_settings = std::move(settings);
        // The state is built on the progress store, which is therefore already in its member.
        m_state = std::make_unique<AppState>(std::move(courses), *m_progress);
    } catch (const std::exception& error) {
        // Cleared first, or the guard above would turn Retry away.
        m_booting = false;
        logLine(LogKind::Warning,
                QStringLiteral("typing trainer boot failed: ") + QString::fromUtf8(error.what()));
        m_errorText->setText(QString::fromUtf8(error.what()));
        m_stack->setCurrentWidget(m_failed);
        emit bootFinished(false);
        return;
    }
    m_sound = new SoundService(m_options.sounds ? SoundService::keySoundUrl() : QUrl(),
                               m_options.sounds ? SoundService::errorSoundUrl() : QUrl(), this);
    m_sound->setEnabled(m_settings->soundEnabled());
    m_sound->init();
    connect(m_settings.get(), &SettingsStore::changed, this, [this] {
        m_sound->setEnabled(m_settings->soundEnabled());
        applyTheme();
    });
    m_navigator = new PageStack(this);
    m_navigator->setObjectName(QStringLiteral("typingNavigator"));
    m_stack->addWidget(m_navigator);
    // The session refers to the stores, state, sounds and navigator, so those must exist before
    // it.
    m_session = std::make_unique<TrainerSession>(TrainerSession{
        *m_options.clock, *m_progress, *m_settings, *m_state, *m_sound, m_options.hooks,
        m_navigator, m_options.onBack});
    m_navigator->push(new HomeScreen(*m_session), TransitionKind::None);
    m_stack->setCurrentWidget(m_navigator);
    applyTheme();
    m_booting = false;
    emit bootFinished(true);
}

void TypingPractice::applyTheme()
{
    trainerlook::applyTrainerTheme(this, m_settings && m_settings->darkMode());
}

} // namespace tavora::typing
