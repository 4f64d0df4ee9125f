/*
 * Holds the colour table of the study-site themes, picked by a switch on the theme id.
 */
#include "site_theme.h"

namespace tavora::sites {

StudySiteThemeSpec studySiteTheme(studysite::StudySiteThemeId id)
{
    using studysite::StudySiteThemeId;
    switch (id) {
    case StudySiteThemeId::paper:
        // The values fill StudySiteThemeSpec by position, from background to heroEnd, so
        // reordering its fields would silently swap colours.
        return {0xFFF8F5EF, 0xFFFFFCF8, 0xFFF0EAE0, 0xFF25201A, 0xFF74695C,
                0xFFB85C38, 0xFFF3D3C5, 0xFF3C2A25, 0xFFB85C38};
    case StudySiteThemeId::ocean:
        return {0xFFF1F7FA, 0xFFFFFFFF, 0xFFE1F0F5, 0xFF113242, 0xFF5A7480,
                0xFF087E8B, 0xFFCDEBED, 0xFF0B3954, 0xFF087E8B};
    case StudySiteThemeId::midnight:
        return {0xFF0E152B, 0xFF17213F, 0xFF202B4B, 0xFFF4F6FF, 0xFFB9C4E6,
                0xFFA7B5FF, 0xFF303A66, 0xFF10183A, 0xFF4D5FE8};
    // Leaves the switch to share the return below with ids outside the enumeration.
    case StudySiteThemeId::aurora:
        break;
    }
    return {0xFFF4F6FF, 0xFFFFFFFF, 0xFFE9EDFF, 0xFF121A35, 0xFF526081,
            0xFF4D5FE8, 0xFFDCE1FF, 0xFF17213F, 0xFF4D5FE8};
}

} // namespace tavora::sites
