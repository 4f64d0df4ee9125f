/*
 * Runs the focus session as a small state machine that alternates work and break phases and
 * announces each change through changed(). A countdown is a run: _startTick() notes the start time
 * and the time left, and each tick works out the remainder from the time elapsed since then, so
 * timer delays do not add up. Pausing, skipping and new durations all end or restart that run.
 * Alongside it the class stores the display styles and drives an optional focus shield through
 * coroutines, which check after each wait that the provider still exists.
 */
#include "focus_session_provider.h"

#include <algorithm>

#include "src/core/async.h"

namespace tavora::focus {

namespace {

const QString kWork = QStringLiteral("work");
const QString kShortBreak = QStringLiteral("shortBreak");
const QString kLongBreak = QStringLiteral("longBreak");

const QString kAnimKey = QStringLiteral("focus_anim");
const QString kBreakStyleKey = QStringLiteral("focus_break_style");
const QString kShieldEnabledKey = QStringLiteral("focus_shield_enabled");

constexpr std::chrono::seconds kTickInterval(1);

} // namespace

FocusShieldClient::~FocusShieldClient() = default;

QCoro::Task<bool> UnsupportedFocusShield::isSupported()
{
    co_return false;
}

QCoro::Task<FocusShieldAuthorization> UnsupportedFocusShield::authorizationStatus()
{
    co_return FocusShieldAuthorization::unsupported;
}

QCoro::Task<FocusShieldAuthorization> UnsupportedFocusShield::requestIndividualAuthorization()
{
    co_return FocusShieldAuthorization::unsupported;
}

QCoro::Task<FocusShieldSelection> UnsupportedFocusShield::presentPicker()
{
    co_return FocusShieldSelection{};
}

QCoro::Task<FocusShieldSelection> UnsupportedFocusShield::currentSelection()
{
    co_return FocusShieldSelection{};
}

QCoro::Task<> UnsupportedFocusShield::start()
{
    co_return;
}

QCoro::Task<> UnsupportedFocusShield::stop()
{
    co_return;
}

FocusSessionProvider::FocusSessionProvider(Clock& clock, Preferences& preferences,
                                           FocusShieldClient* shield, QObject* parent)
    : QObject(parent), m_clock(clock), m_preferences(preferences)
{
    if (!shield) {
        m_ownShield = std::make_unique<UnsupportedFocusShield>();
        shield = m_ownShield.get();
    }
    m_shield = shield;
    // QCoro tasks start running when called, so the stored styles are in place before the
    // constructor returns. The shield state follows once the client has answered, and changed() is
    // emitted then.
    detach(_loadPrefs(), QStringLiteral("focus preferences"));
}

FocusSessionProvider::~FocusSessionProvider()
{
    _cancelTick();
}

double FocusSessionProvider::progress() const
{
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    const auto total = duration_cast<seconds>(_phaseDuration()).count();
    if (total == 0)
        return 0.0;
    const auto left = duration_cast<seconds>(m_remaining).count();
    const double share = static_cast<double>(total - left) / static_cast<double>(total);
    // With 1500 s in total and 1125 s left the share is 375 / 1500 = 0.25. configure() sets the
    // remaining time to the focus length even during a break, which can make it longer than the
    // phase; the clamp then gives 0 instead of a negative share.
    return std::clamp(share, 0.0, 1.0);
}

void FocusSessionProvider::configure(Duration focus, Duration shortBreak, Duration longBreak)
{
    m_focusLength = focus;
    m_shortBreakLength = shortBreak;
    m_longBreakLength = longBreak;
    // The plan card configures right before starting, so the focus length is what counts.
    m_remaining = m_focusLength;
    // A running countdown keeps its rhythm and goes on from the new length.
    m_runRemaining = m_remaining + std::chrono::seconds(m_countedSeconds);
    _notify();
}

void FocusSessionProvider::startSession(const QList<SrsPlanEntry>& entries)
{
    m_entries = entries;
    m_active = true;
    m_phase = kWork;
    m_completedFocusCount = 0;
    m_remaining = m_focusLength;
    m_running = true;
    // Must follow the assignment of m_remaining, which _startTick() copies as the base of the new
    // run. It also cancels a countdown left from an earlier session.
    _startTick();
    if (m_shieldEnabled)
        _startShield();
    _notify();
}

void FocusSessionProvider::togglePause()
{
    if (m_running) {
        // Only whole seconds count: the part of a second under way is not spent.
        if (m_ticker)
            m_remaining = std::min(m_remaining, Duration(m_runRemaining - std::chrono::seconds(
                                                                            _elapsedUs() / 1'000'000)));
        _cancelTick();
        m_running = false;
    } else {
        m_running = true;
        _startTick();
    }
    _notify();
}

void FocusSessionProvider::skipPhase()
{
    // A skipped work phase counts as completed, just like one that ran out. While paused, the next
    // phase is set to its full length but does not start.
    _advancePhase();
}

void FocusSessionProvider::endSession()
{
    _cancelTick();
    m_active = false;
    m_running = false;
    m_pageOpen = false;
    if (m_shieldEnabled)
        _stopShield();
    _notify();
}

void FocusSessionProvider::setPageOpen(bool open)
{
    if (open == m_pageOpen)
        return;
    m_pageOpen = open;
    _notify();
}

void FocusSessionProvider::updateDurations(Duration focus, Duration shortBreak, Duration longBreak)
{
    const Duration before = _phaseDuration();
    m_focusLength = focus;
    m_shortBreakLength = shortBreak;
    m_longBreakLength = longBreak;
    // Only a new length for the current phase restarts it. During work, changing the break from 5
    // to 10 minutes leaves the countdown alone, while changing focus from 25 to 30 starts it over
    // at 30:00.
    if (_phaseDuration() != before) {
        m_remaining = _phaseDuration();
        if (m_running)
            _startTick();
    }
    _notify();
}

QCoro::Task<> FocusSessionProvider::setAnimStyle(FocusAnim style)
{
    m_animStyle = style;
    _notify();
    m_preferences.setString(kAnimKey, focusAnimName(style));
    co_return;
}

QCoro::Task<> FocusSessionProvider::setBreakStyle(BreakStyle style)
{
    m_breakStyle = style;
    _notify();
    m_preferences.setString(kBreakStyleKey, breakStyleName(style));
    co_return;
}

// Answers a message to show when the shield could not be set up, or nothing on success and also
// when the provider was destroyed during a wait. The switch is stored only after access is granted
// and something is selected. The shield itself is not started here; startSession() and
// _advancePhase() do that.
QCoro::Task<std::optional<QString>> FocusSessionProvider::setUpShield()
{
    if (!m_shieldSupported)
        co_return QStringLiteral("Focus Shield is not available on this device.");
    const ObjectGuard alive(this);
    FocusShieldClient& shield = *m_shield;

    auto statusTask = shield.authorizationStatus();
    auto status = co_await std::move(statusTask);
    if (!alive)
        co_return std::nullopt;
    if (status != FocusShieldAuthorization::authorized) {
        auto requestTask = shield.requestIndividualAuthorization();
        status = co_await std::move(requestTask);
        if (!alive)
            co_return std::nullopt;
        if (status != FocusShieldAuthorization::authorized)
            co_return QStringLiteral(
                "Allow the requested Screen Time or Android access, then turn Focus Shield on "
                "again.");
    }

    auto pickerTask = shield.presentPicker();
    const FocusShieldSelection selection = co_await std::move(pickerTask);
    if (!alive)
        co_return std::nullopt;
    if (selection.isEmpty())
        co_return QStringLiteral("Choose at least one distracting app, category, or website.");

    m_shieldEnabled = true;
    m_shieldSelectionCount = selection.total();
    m_preferences.setBool(kShieldEnabledKey, true);
    _notify();
    co_return std::nullopt;
}

QCoro::Task<> FocusSessionProvider::disableShield()
{
    // Cleared before the wait, so that a phase change during stop() does not start the shield
    // again.
    m_shieldEnabled = false;
    m_preferences.setBool(kShieldEnabledKey, false);
    const ObjectGuard alive(this);
    auto stopTask = m_shield->stop();
    co_await std::move(stopTask);
    if (!alive)
        co_return;
    _notify();
}

// After this the object can still be read, but no tick is scheduled and no signal is emitted, even
// if a coroutine finishes later.
void FocusSessionProvider::dispose()
{
    _cancelTick();
    m_disposed = true;
    disconnect(this, nullptr, nullptr, nullptr);
}

FocusSessionProvider::Duration FocusSessionProvider::_phaseDuration() const
{
    if (m_phase == kWork)
        return m_focusLength;
    if (m_phase == kShortBreak)
        return m_shortBreakLength;
    return m_longBreakLength;
}

void FocusSessionProvider::_startTick()
{
    _cancelTick();
    if (m_disposed)
        return;
    m_runStart = m_clock.now();
    m_runRemaining = m_remaining;
    m_lastElapsedUs = 0;
    m_countedSeconds = 0;
    _schedule(kTickInterval);
}

// Overwrites m_ticker without cancelling, so callers must have emptied it: _startTick() cancels
// first and _onTicker() resets it.
void FocusSessionProvider::_schedule(std::chrono::microseconds delay)
{
    m_ticker = m_clock.schedule(delay, this, [this]() { _onTicker(); });
}

void FocusSessionProvider::_cancelTick()
{
    if (m_ticker)
        m_clock.cancel(*std::exchange(m_ticker, std::nullopt));
}

std::int64_t FocusSessionProvider::_elapsedUs()
{
    const std::int64_t now = m_clock.now().microsecondsSinceEpoch();
    std::int64_t elapsed = now - m_runStart.microsecondsSinceEpoch();
    // A clock set back gives no time back: the count holds where it was.
    if (elapsed < m_lastElapsedUs) {
        // Moves the start back so that the run continues from the last count. If the last count
        // was 30 s and the clock now gives -29, the start moves by -59 s and the result is 30
        // again; one second later it is 31.
        m_runStart = m_runStart.addMicroseconds(elapsed - m_lastElapsedUs);
        elapsed = m_lastElapsedUs;
    }
    m_lastElapsedUs = elapsed;
    return elapsed;
}

void FocusSessionProvider::_onTicker()
{
    m_ticker.reset();
    // Seconds since the run began, to the nearest: a timer a few milliseconds late still
    // lands on its own second, one that fired a minute late (a suspended machine) counts
    // the whole minute.
    const std::int64_t elapsed = _elapsedUs();
    const std::int64_t seconds = (elapsed + 500'000) / 1'000'000;
    const Duration before = m_remaining;
    m_countedSeconds = seconds;
    m_remaining = m_runRemaining - std::chrono::seconds(seconds);
    // Time beyond the end is not carried over: a machine suspended for an hour moves on by one
    // phase, which then starts at full length.
    if (m_remaining <= Duration::zero()) {
        // Listeners never see the zero: they see the next phase at its full length.
        _advancePhase();
        return;
    }
    // Aims at the next whole second of the run, not one second from now: at 4.003 s the delay is
    // 0.997 s. It is set before _notify(), so a listener that pauses finds a ticker to cancel.
    _schedule(std::chrono::microseconds((seconds + 1) * 1'000'000 - elapsed));
    if (m_remaining != before)
        _notify();
}

void FocusSessionProvider::_advancePhase()
{
    _cancelTick();
    if (m_phase == kWork) {
        ++m_completedFocusCount;
        // Counts 1, 2 and 3 lead to a short break, 4 to a long one, and the same again up to 8.
        if (m_completedFocusCount % 4 == 0) {
            m_phase = kLongBreak;
            m_remaining = m_longBreakLength;
        } else {
            m_phase = kShortBreak;
            m_remaining = m_shortBreakLength;
        }
    } else {
        m_phase = kWork;
        m_remaining = m_focusLength;
    }
    // Every phase change pushes the shield's expiry forward.
    if (m_shieldEnabled)
        _startShield();
    if (m_running)
        _startTick();
    _notify();
}

QCoro::Task<> FocusSessionProvider::_loadPrefs()
{
    if (const auto name = m_preferences.getString(kAnimKey))
        m_animStyle = focusAnimFromName(*name).value_or(FocusAnim::ring);
    if (const auto name = m_preferences.getString(kBreakStyleKey))
        m_breakStyle = breakStyleFromName(*name).value_or(BreakStyle::rings);

    const ObjectGuard alive(this);
    auto supportedTask = m_shield->isSupported();
    const bool supported = co_await std::move(supportedTask);
    if (!alive)
        co_return;
    m_shieldSupported = supported;
    m_shieldEnabled = m_preferences.getBool(kShieldEnabledKey).value_or(false);
    if (supported) {
        auto selectionTask = m_shield->currentSelection();
        const FocusShieldSelection selection = co_await std::move(selectionTask);
        if (!alive)
            co_return;
        m_shieldSelectionCount = selection.total();
    } else {
        // The stored switch stays as it is for a platform that has the shield.
        m_shieldEnabled = false;
    }
    _notify();
}

void FocusSessionProvider::_startShield()
{
    // The caller does not wait for the shield, so the countdown goes on however long the client
    // takes.
    detach(m_shield->start(), QStringLiteral("focus shield start"));
}

void FocusSessionProvider::_stopShield()
{
    detach(m_shield->stop(), QStringLiteral("focus shield stop"));
}

void FocusSessionProvider::_notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace tavora::focus
