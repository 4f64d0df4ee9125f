/*
 * Stores the backdrop id, the schedule's start time and the last answered stage as separate
 * preference entries. The due stage is not stored but worked out from them and the clock on each
 * query. Writes go through check(), so a failed one reaches the awaiting caller as an exception.
 */
#include "src/shared/services/design_preference_service.h"

#include <stdexcept>

#include "src/core/clock.h"
#include "src/core/preferences.h"

namespace tavora {

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

void check(bool written)
{
    if (!written)
        throw std::runtime_error("Could not store the design choice");
}

} // namespace

QCoro::Task<std::optional<QString>> DesignPreferenceService::loadBackdropId()
{
    co_return m_preferences.getString(key(kBackdropKey));
}

QCoro::Task<> DesignPreferenceService::saveBackdropId(QString id)
{
    check(m_preferences.setString(key(kBackdropKey), id));
    co_return;
}

QCoro::Task<std::optional<int>> DesignPreferenceService::promptStageDue()
{
    const auto backdrop = m_preferences.getString(key(kBackdropKey));
    const auto startedText = m_preferences.getString(key(kStartedAtKey));
    // Either entry missing, or a start time that cannot be parsed, counts as never having
    // answered.
    if (!backdrop || !startedText)
        co_return 0;
    const auto startedAt = Timestamp::parse(*startedText);
    if (!startedAt)
        co_return 0;

    const qint64 answered = m_preferences.getInt(key(kPromptStageKey)).value_or(0);
    // Negative when the clock was set back: then nothing later is due until it catches up.
    const std::chrono::microseconds elapsed(m_clock.nowUtc().microsecondsSinceEpoch() -
                                            startedAt->microsecondsSinceEpoch());
    // The latest stage passed wins; the ones it overtook are never asked.
    for (int stage = kLastStage; stage >= 1; --stage) {
        // On day 50 with nothing answered, stage 3 fails (50 < 90) and stage 2 is returned. Once 2
        // is recorded, stage 1 stays skipped because answered is no longer below it.
        if (answered < stage && elapsed >= kStageThresholds[stage - 1])
            co_return stage;
    }
    co_return std::nullopt;
}

QCoro::Task<> DesignPreferenceService::recordPromptChoice(QString id, int stage)
{
    check(m_preferences.setString(key(kBackdropKey), id));
    // A later stage keeps the original start time, so the thresholds go on counting from the first
    // answer.
    if (stage != 0 && m_preferences.getString(key(kStartedAtKey))) {
        check(m_preferences.setInt(key(kPromptStageKey), stage));
        co_return;
    }
    // Stage 0 also overwrites an unparsable start time here. If stage 2 arrives without a start
    // time, stage 3 follows 90 days from now.
    check(m_preferences.setString(key(kStartedAtKey), m_clock.nowUtc().toIsoText()));
    check(m_preferences.setInt(key(kPromptStageKey), stage));
}

QString DesignPreferenceService::stageTitle(int stage)
{
    switch (stage) {
    case 1:
        return QStringLiteral("Two-week design check-in");
    case 2:
        return QStringLiteral("Six-week design check-in");
    case 3:
        return QStringLiteral("Three-month design check-in");
    default:
        return QStringLiteral("Choose your Tavora design");
    }
}

QString DesignPreferenceService::stageText(int stage)
{
    if (stage == 0)
        return QStringLiteral("Pick the atmosphere that helps you focus. You can try another one "
                              "whenever you like.");
    return QStringLiteral("Does your current design still feel right? Choose the one you want "
                          "to use now.");
}

} // namespace tavora
