#pragma once

#include <QString>
#include <chrono>

namespace tavora::focus {

// "mm:ss" in whole seconds, the minutes counted in full: a 60-minute focus reads "60:00".
// Anything below a second reads "00:00".
QString formatTime(std::chrono::milliseconds duration);

// The texts a phase ("work", "shortBreak", anything else a long break) shows.
QString phaseTitle(const QString& phase); // "FOCUS", "SHORT BREAK", "LONG BREAK"
QString phaseLabel(const QString& phase); // "Focus", "Short break", "Long break"
QString phaseEmoji(const QString& phase);
QString skipLabel(const QString& phase); // "Skip to break →", "Skip to focus →"
bool isWorkPhase(const QString& phase);
bool isShortBreakPhase(const QString& phase);

} // namespace tavora::focus
