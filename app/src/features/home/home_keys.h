#pragma once

#include <Qt>

namespace tavora::home {

// What a key press on the home page asks for.
enum class HomeKeyAction {
    none,
    openFocus,
    openPalette,
    selectToday,
    selectLibrary,
    selectSearch,
    openProfileSettings,
    sync,
    createFolder,
};

// The home page's keys for a key press of `key` with `modifiers` (Ctrl, or the Meta key, is
// the command key here). Nothing before the library is ready. Shift changes nothing in the
// command combinations except that it is needed for the new folder; F alone is the focus page.
HomeKeyAction homeKeyAction(int key, Qt::KeyboardModifiers modifiers, bool ready);

} // namespace tavora::home
