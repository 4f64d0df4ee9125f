#pragma once

#include <QString>

namespace tavora::home {

inline constexpr int kJoinCodeLength = 6;

// What the join field keeps of typed or pasted text: the ASCII letters and digits, at most
// six, upper-cased. Nothing is inserted.
QString normaliseJoinCode(const QString& text);
bool isCompleteJoinCode(const QString& code);

} // namespace tavora::home
