#pragma once

#include <array>

#include "src/shared/models/rich_text.h"

namespace tavora::notes {

// Chart series and graph functions from Markdown take these in turn.
inline constexpr std::array<Argb, 8> kMdSeriesPalette = {0xFF6366F1u, 0xFF10B981u, 0xFFF59E0Bu,
                                                         0xFFEF4444u, 0xFF3B82F6u, 0xFF8B5CF6u,
                                                         0xFFEC4899u, 0xFF14B8A6u};

// A callout "> [!kind]": its box colours and the emoji put before its text.
struct MarkdownCalloutLook {
    const char16_t* kind;
    Argb background;
    Argb accent;
    const char16_t* emoji;
};

inline constexpr std::array<MarkdownCalloutLook, 10> kMarkdownCallouts = {{
    {u"note", 0xFFE8F0FEu, 0xFF1A56DBu, u"\U0001F4D8"},
    {u"info", 0xFFE8F0FEu, 0xFF1A56DBu, u"\u2139\uFE0F"},
    {u"tip", 0xFFE6F4EAu, 0xFF137333u, u"\U0001F4A1"},
    {u"success", 0xFFE6F4EAu, 0xFF137333u, u"\u2705"},
    {u"key", 0xFFF3E8FDu, 0xFF7C3AEDu, u"\U0001F511"},
    {u"definition", 0xFFF3E8FDu, 0xFF7C3AEDu, u"\U0001F4D6"},
    {u"remember", 0xFFF3E8FDu, 0xFF7C3AEDu, u"\U0001F9E0"},
    {u"warning", 0xFFFEF3E0u, 0xFFB45309u, u"\u26A0\uFE0F"},
    {u"important", 0xFFFEF3E0u, 0xFFB45309u, u"\u2757"},
    {u"example", 0xFFE0F2F1u, 0xFF0F766Eu, u"\U0001F50E"},
}};

} // namespace tavora::notes
