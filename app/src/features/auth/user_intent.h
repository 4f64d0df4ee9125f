#pragma once

#include <QString>
#include <optional>

namespace tavora {
class Preferences;
} // namespace tavora

namespace tavora::auth {

// What the user mainly wants from the App; the games hub orders its tiles by it.
enum class UserIntent { student, brainHealth, productivity };

inline constexpr auto kUserIntentKey = "zendro_user_intent";

QString title(UserIntent intent);
QString subtitle(UserIntent intent);
// The stored form: the value's name.
QString nameOf(UserIntent intent);

// The stored intent; none when nothing was chosen. A stored text that names no value reads
// as student.
std::optional<UserIntent> loadUserIntent(const Preferences& preferences);

} // namespace tavora::auth
