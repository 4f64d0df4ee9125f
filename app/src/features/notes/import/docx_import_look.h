#pragma once

#include "src/shared/models/rich_text.h"

namespace tavora::notes::importing {

// Runs of a Word hyperlink are coloured so, beside any colour of their own.
inline constexpr Argb kDocxLinkColor = 0xFF1A56DBu;
// Text of a callout on a dark fill, unless a run has a colour of its own.
inline constexpr Argb kDocxCalloutLightText = 0xFFFFFFFFu;
// A highlight name Word knows but this table does not.
inline constexpr Argb kDocxDefaultHighlight = 0xFFFFFF00u;

struct DocxHighlight {
    const char16_t* name;
    Argb color;
};

inline constexpr DocxHighlight kDocxHighlights[] = {
    {u"yellow", 0xFFFFFF00u},    {u"green", 0xFF00FF00u},      {u"cyan", 0xFF00FFFFu},
    {u"magenta", 0xFFFF00FFu},   {u"blue", 0xFF0000FFu},       {u"red", 0xFFFF0000u},
    {u"black", 0xFF000000u},     {u"white", 0xFFFFFFFFu},      {u"darkBlue", 0xFF000080u},
    {u"darkCyan", 0xFF008080u},  {u"darkGreen", 0xFF008000u},  {u"darkMagenta", 0xFF800080u},
    {u"darkRed", 0xFF800000u},   {u"darkYellow", 0xFF808000u}, {u"darkGray", 0xFF808080u},
    {u"lightGray", 0xFFC0C0C0u},
};

} // namespace tavora::notes::importing
