#pragma once

#include <QString>
#include <array>
#include <optional>

namespace tavora::focus {

// Stored by name (the enumerator's own spelling), so the order below may grow without
// breaking saved preferences.
enum class FocusAnim { ring, grok, funtree, southerntree, norsetree, owl, vault };

enum class BreakStyle { flower, rings, gradient };

inline constexpr std::array<FocusAnim, 7> kFocusAnims = {
    FocusAnim::ring,      FocusAnim::grok, FocusAnim::funtree, FocusAnim::southerntree,
    FocusAnim::norsetree, FocusAnim::owl,  FocusAnim::vault};

inline constexpr std::array<BreakStyle, 3> kBreakStyles = {BreakStyle::flower, BreakStyle::rings,
                                                           BreakStyle::gradient};

QString focusAnimName(FocusAnim anim);
// Nothing when no value has exactly this name.
std::optional<FocusAnim> focusAnimFromName(const QString& name);

QString breakStyleName(BreakStyle style);
std::optional<BreakStyle> breakStyleFromName(const QString& name);

} // namespace tavora::focus
