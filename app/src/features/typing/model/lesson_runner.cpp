/*
 * Runs one lesson: it owns the engine of the current exercise and the input that feeds it, and
 * decides when keys count. Keys pass through LessonInput to the engine; the engine's changed
 * signal comes back to onEngineChanged, which stores and records a result on finishing, then
 * notifies listeners. Countdown, result and dialog state together block the input, so code that
 * alters one of them has to call updateBlocked afterwards. Retrying reuses the engine, while
 * moving on builds a new one through makeEngine.
 */
#include "lesson_runner.h"

#include "progress_store.h"

namespace tavora::typing {

LessonRunner::LessonRunner(Course course, int unitIndex, int lessonIndex, OsVariant variant,
                           ProgressStore& progress, Clock& clock,
                           std::function<void(double)> onSession, QObject* parent)
    : QObject(parent), m_course(std::move(course)), m_unit(unitIndex), m_lesson(lessonIndex),
      m_shown(m_course.layoutFor(variant)), m_progress(progress), m_clock(clock),
      m_onSession(std::move(onSession))
{
    // Both layouts are read from m_course, because the course parameter has been moved from by
    // now. m_course must stay declared before m_shown, since members are initialised in
    // declaration order.
    m_input = std::make_unique<LessonInput>(m_course.layout(), m_shown);
    makeEngine();
}

LessonRunner::~LessonRunner()
{
    if (m_countdownTimer)
        m_clock.cancel(*m_countdownTimer);
    if (m_engine)
        m_engine->dispose();
}

const Unit& LessonRunner::unit() const
{
    return m_course.curriculum->units[m_unit];
}

const Lesson& LessonRunner::lesson() const
{
    return unit().lessons[m_lesson];
}

void LessonRunner::makeEngine()
{
    const Lesson& l = lesson();
    std::optional<std::chrono::milliseconds> limit;
    if (l.timeLimitSeconds)
        limit = std::chrono::seconds(*l.timeLimitSeconds);
    if (m_engine)
        m_engine->dispose();
    m_engine = std::make_unique<TypingEngine>(l.exercises.value(m_index), l.targetWpm, limit,
                                              m_clock);
    connect(m_engine.get(), &TypingEngine::changed, this, &LessonRunner::onEngineChanged);
    // When an engine has been replaced, the input still points at the destroyed one until this
    // call, so no key may be handled in between.
    m_input->setEngine(m_engine.get());
    if (!m_focused)
        m_engine->pause();
}

void LessonRunner::start()
{
    if (lesson().timeLimitSeconds)
        startCountdown();
    updateBlocked();
    emit changed();
}

void LessonRunner::startCountdown()
{
    if (m_countdownTimer)
        m_clock.cancel(*m_countdownTimer);
    m_countdown = 3;
    m_countdownTimer = m_clock.schedule(kCountdownStep, this, [this] { countdownTick(); });
    updateBlocked();
}

void LessonRunner::countdownTick()
{
    m_countdownTimer.reset();
    // A countdown stands still while the window is away, so the learner sees all of it.
    if (m_focused)
        --m_countdown;
    // From 3, three focused ticks reach 0 and no further timer is set. While unfocused the count
    // stays at 1 or more, so the ticks go on rescheduling themselves.
    if (m_countdown >= 1)
        m_countdownTimer = m_clock.schedule(kCountdownStep, this, [this] { countdownTick(); });
    else
        m_countdown = 0;
    updateBlocked();
    emit changed();
}

void LessonRunner::updateBlocked()
{
    m_input->setBlocked(m_countdown > 0 || m_result.has_value() || m_dialogOpen);
}

LessonInput::Outcome LessonRunner::onKey(const KeyEvent& event)
{
    const LessonInput::Outcome outcome = m_input->onKey(event);
    if (outcome == LessonInput::Outcome::armed)
        emit changed();
    return outcome;
}

LessonInput::Outcome LessonRunner::type(const QString& text)
{
    return m_input->type(text);
}

void LessonRunner::armCompose()
{
    // LessonInput::armCompose sets its flag without looking at the blocked state, so the three
    // conditions of updateBlocked are repeated here and must be kept in step with it.
    if (m_countdown > 0 || m_result || m_dialogOpen)
        return;
    m_input->armCompose();
    emit changed();
}

void LessonRunner::onEngineChanged()
{
    if (m_engine->isFinished() && !m_result)
        completeExercise();
    emit changed();
}

void LessonRunner::completeExercise()
{
    m_result = m_engine->buildResult();
    updateBlocked();
    const QString exerciseId = m_engine->exercise().id;
    m_saved = m_progress.record(m_course.id, exerciseId, *m_result);
    if (m_saved && m_onSession)
        m_onSession(m_result->wpm);
}

void LessonRunner::retry()
{
    // The old result is still set during the restart, so a changed signal sent from it cannot
    // record the exercise a second time.
    m_engine->restart();
    m_result.reset();
    m_input->disarm();
    if (lesson().timeLimitSeconds)
        startCountdown();
    updateBlocked();
    emit changed();
}

void LessonRunner::next()
{
    // With two exercises and index 1, 2 < 2 fails: index and result stay as they are and only the
    // signal goes out.
    if (!hasNext()) {
        emit closeRequested();
        return;
    }
    ++m_index;
    m_result.reset();
    makeEngine();
    if (lesson().timeLimitSeconds)
        startCountdown();
    updateBlocked();
    emit changed();
}

void LessonRunner::setFocused(bool focused)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    if (focused)
        m_engine->resume();
    else
        m_engine->pause();
    emit changed();
}

void LessonRunner::setDialogOpen(bool open)
{
    m_dialogOpen = open;
    updateBlocked();
}

std::optional<ComposeSeq> LessonRunner::pendingCompose() const
{
    const std::optional<QChar> expected = m_engine->expectedChar();
    if (!expected)
        return std::nullopt;
    return m_shown.composeFor(QString(*expected));
}

} // namespace tavora::typing
