#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace tavora {

class Clock;
class Preferences;

// The user's chosen design (backdrop) and the design check-in schedule, kept in the
// preferences store. One per engine (ctx.service<DesignPreferenceService>()).
//
// The check-in asks for a design when none has been recorded (stage 0), then again 14, 42
// and 90 days after the first answer (stages 1 to 3). The schedule moves only through
// answers; a backdrop chosen elsewhere changes the id alone.
class DesignPreferenceService {
public:
    static constexpr auto kBackdropKey = "home_design_backdrop";
    static constexpr auto kStartedAtKey = "home_design_started_at";
    static constexpr auto kPromptStageKey = "home_design_prompt_stage";

    static constexpr int kLastStage = 3;
    // Time since the first answer after which stage 1, 2 and 3 fall due.
    static constexpr std::chrono::seconds kStageThresholds[] = {
        std::chrono::days(14), std::chrono::days(42), std::chrono::days(90)};

    DesignPreferenceService(Preferences& preferences, Clock& clock)
        : m_preferences(preferences), m_clock(clock)
    {
    }

    // The stored backdrop id, or none.
    QCoro::Task<std::optional<QString>> loadBackdropId();
    // Fails when the store cannot be written.
    QCoro::Task<> saveBackdropId(QString id);

    // The check-in stage due now (0 to 3), or none.
    QCoro::Task<std::optional<int>> promptStageDue();
    // Stores the answer `id` to check-in `stage`. Stage 0, or any stage once the start time
    // is lost, starts the schedule afresh from now. Fails when the store cannot be written.
    QCoro::Task<> recordPromptChoice(QString id, int stage);

    static QString stageTitle(int stage);
    static QString stageText(int stage);

private:
    Preferences& m_preferences;
    Clock& m_clock;
};

} // namespace tavora
