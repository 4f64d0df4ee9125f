#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "focus_anim.h"
#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/shared/models/models.h"

namespace tavora::focus {

struct FocusShieldSelection {
    int appCount = 0;
    int categoryCount = 0;
    int webDomainCount = 0;

    int total() const { return appCount + categoryCount + webDomainCount; }
    bool isEmpty() const { return total() == 0; }
};

enum class FocusShieldAuthorization { notDetermined, denied, authorized, unsupported };

// What the session needs of the focus-shield client. The client itself never lets a missing
// native handler or a platform error through, so these answer plain values.
class FocusShieldClient {
public:
    virtual ~FocusShieldClient();

    virtual QCoro::Task<bool> isSupported() = 0;
    virtual QCoro::Task<FocusShieldAuthorization> authorizationStatus() = 0;
    virtual QCoro::Task<FocusShieldAuthorization> requestIndividualAuthorization() = 0;
    virtual QCoro::Task<FocusShieldSelection> presentPicker() = 0;
    virtual QCoro::Task<FocusShieldSelection> currentSelection() = 0;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
};

// This platform's runner registers no shield handler: every call takes the missing-handler
// path.
class UnsupportedFocusShield final : public FocusShieldClient {
public:
    QCoro::Task<bool> isSupported() override;
    QCoro::Task<FocusShieldAuthorization> authorizationStatus() override;
    QCoro::Task<FocusShieldAuthorization> requestIndividualAuthorization() override;
    QCoro::Task<FocusShieldSelection> presentPicker() override;
    QCoro::Task<FocusShieldSelection> currentSelection() override;
    QCoro::Task<> start() override;
    QCoro::Task<> stop() override;
};

// One window's pomodoro session. Every change of state ends in exactly one changed().
class FocusSessionProvider : public QObject {
    Q_OBJECT
public:
    using Duration = std::chrono::milliseconds;

    static constexpr Duration kDefaultFocusLength = std::chrono::seconds(1500);
    static constexpr Duration kDefaultShortBreakLength = std::chrono::seconds(300);
    static constexpr Duration kDefaultLongBreakLength = std::chrono::seconds(900);

    // `clock`, `preferences` and `shield` must outlive the provider. Without a shield the
    // provider uses its own UnsupportedFocusShield. Starts loading the preferences without
    // waiting for them.
    FocusSessionProvider(Clock& clock, Preferences& preferences,
                         FocusShieldClient* shield = nullptr, QObject* parent = nullptr);
    ~FocusSessionProvider() override;

    Duration focusLength() const { return m_focusLength; }
    Duration shortBreakLength() const { return m_shortBreakLength; }
    Duration longBreakLength() const { return m_longBreakLength; }
    FocusAnim animStyle() const { return m_animStyle; }
    BreakStyle breakStyle() const { return m_breakStyle; }
    FocusShieldClient& shield() const { return *m_shield; }
    bool shieldSupported() const { return m_shieldSupported; }
    bool shieldEnabled() const { return m_shieldEnabled; }
    int shieldSelectionCount() const { return m_shieldSelectionCount; }
    bool active() const { return m_active; }
    bool pageOpen() const { return m_pageOpen; }
    bool running() const { return m_running; }
    const QString& phase() const { return m_phase; }
    int completedFocusCount() const { return m_completedFocusCount; }
    Duration remaining() const { return m_remaining; }
    bool hasTicker() const { return m_ticker.has_value(); }

    // Elapsed share of the current phase in whole seconds, within [0, 1].
    double progress() const;
    QList<SrsPlanEntry> entries() const { return m_entries; }

    void configure(Duration focus, Duration shortBreak, Duration longBreak);
    void startSession(const QList<SrsPlanEntry>& entries);
    // Also acts on an idle provider: it counts down the phase that is shown.
    void togglePause();
    void skipPhase();
    // Phase, remaining time, count and entries keep their values.
    void endSession();
    void setPageOpen(bool open);
    // Restarts the current phase from its new full length when that length changed; the
    // other lengths apply from their next phase on.
    void updateDurations(Duration focus, Duration shortBreak, Duration longBreak);
    QCoro::Task<> setAnimStyle(FocusAnim style);
    QCoro::Task<> setBreakStyle(BreakStyle style);
    // Nothing on success, else a message for the user.
    QCoro::Task<std::optional<QString>> setUpShield();
    QCoro::Task<> disableShield();

    // Stops the ticker and releases the listeners; the provider no longer ticks or notifies.
    void dispose();

signals:
    void changed();

private:
    Duration _phaseDuration() const;
    void _startTick();
    void _cancelTick();
    void _onTicker();
    void _schedule(std::chrono::microseconds delay);
    std::int64_t _elapsedUs();
    void _advancePhase();
    QCoro::Task<> _loadPrefs();
    void _startShield();
    void _stopShield();
    void _notify();

    Clock& m_clock;
    Preferences& m_preferences;
    std::unique_ptr<FocusShieldClient> m_ownShield;

    Duration m_focusLength = kDefaultFocusLength;
    Duration m_shortBreakLength = kDefaultShortBreakLength;
    Duration m_longBreakLength = kDefaultLongBreakLength;
    FocusAnim m_animStyle = FocusAnim::ring;
    BreakStyle m_breakStyle = BreakStyle::rings;
    FocusShieldClient* m_shield = nullptr;
    bool m_shieldSupported = false;
    bool m_shieldEnabled = false;
    int m_shieldSelectionCount = 0;
    QList<SrsPlanEntry> m_entries;
    bool m_active = false;
    bool m_pageOpen = false;
    bool m_running = false;
    QString m_phase = QStringLiteral("work");
    int m_completedFocusCount = 0;
    Duration m_remaining = kDefaultFocusLength;
    std::optional<Clock::TimerId> m_ticker;
    // While running, the countdown follows the clock from the moment it (re)started, so a
    // late timer (a busy window, a suspended machine) never stretches a phase.
    Timestamp m_runStart;
    Duration m_runRemaining{0};
    std::int64_t m_lastElapsedUs = 0;
    std::int64_t m_countedSeconds = 0;
    bool m_disposed = false;
};

} // namespace tavora::focus
