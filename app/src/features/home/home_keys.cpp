/*
 * Maps a key press to a home action without touching the page, so the rules can be tested without
 * a window.
 */
#include "src/features/home/home_keys.h"

namespace tavora::home {

HomeKeyAction homeKeyAction(int key, Qt::KeyboardModifiers modifiers, bool ready)
{
    if (!ready)
        return HomeKeyAction::none;
    const bool command = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = modifiers & Qt::ShiftModifier;
    if (!command) {
        // Only Shift is ruled out here, so Alt+F still opens the focus page.
        if (key == Qt::Key_F && !shift)
            return HomeKeyAction::openFocus;
        return HomeKeyAction::none;
    }
    // Shift is ignored in these cases but for N, so Ctrl+Shift+K also opens the palette.
    switch (key) {
    case Qt::Key_K:
        return HomeKeyAction::openPalette;
    case Qt::Key_1:
        return HomeKeyAction::selectToday;
    case Qt::Key_2:
        return HomeKeyAction::selectLibrary;
    // Two keys share the search: 3 by tab position, F as the usual find key.
    case Qt::Key_3:
    case Qt::Key_F:
        return HomeKeyAction::selectSearch;
    case Qt::Key_Comma:
        return HomeKeyAction::openProfileSettings;
    case Qt::Key_S:
        return HomeKeyAction::sync;
    case Qt::Key_N:
        return shift ? HomeKeyAction::createFolder : HomeKeyAction::none;
    default:
        return HomeKeyAction::none;
    }
}

} // namespace tavora::home
