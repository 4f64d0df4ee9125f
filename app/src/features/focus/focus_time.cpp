/*
 * Turns a remaining time and a phase name into the texts the focus views show. Phases are compared
 * as exact, case-sensitive strings, and a name that matches neither test, even an empty one, gets
 * the long break texts.
 */
#include "focus_time.h"

namespace tavora::focus {

QString formatTime(std::chrono::milliseconds duration)
{
    // The cast drops the fraction, so 59999 ms counts as 59 s, and a negative time is held at 0.
    const long long total =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    // Two digits are a minimum, not a limit: 605 s gives "10:05" and 6000 s gives "100:00".
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

bool isWorkPhase(const QString& phase)
{
    return phase == u"work";
}

bool isShortBreakPhase(const QString& phase)
{
    return phase == u"shortBreak";
}

QString phaseTitle(const QString& phase)
{
    if (isWorkPhase(phase))
        return QStringLiteral("FOCUS");
    if (isShortBreakPhase(phase))
        return QStringLiteral("SHORT BREAK");
    return QStringLiteral("LONG BREAK");
}

QString phaseLabel(const QString& phase)
{
    if (isWorkPhase(phase))
        return QStringLiteral("Focus");
    if (isShortBreakPhase(phase))
        return QStringLiteral("Short break");
    return QStringLiteral("Long break");
}

QString phaseEmoji(const QString& phase)
{
    if (isWorkPhase(phase))
        return QStringLiteral("🍅");
    if (isShortBreakPhase(phase))
        return QStringLiteral("☕");
    return QStringLiteral("🌿");
}

QString skipLabel(const QString& phase)
{
    return isWorkPhase(phase) ? QStringLiteral("Skip to break →")
                              : QStringLiteral("Skip to focus →");
}

} // namespace tavora::focus
