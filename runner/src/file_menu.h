#pragma once

#include <functional>

class QAction;
class QMenuBar;
class QObject;

namespace tavora::runner {

// Makes sure the menu bar has File > "New Window" (Ctrl+N) at the top of the File menu,
// installing it at most once. Returns true when it added the item.
bool ensureFileMenu(QMenuBar* menuBar, QObject* context, const std::function<void()>& onNewWindow);

// Ends the File menu with "Close Window" (Ctrl+W) and "Quit Tavora" (Ctrl+Q), at most once:
// Linux has no application menu that would offer them, and without a tray nothing else quits.
// Returns true when it added them; false without a File menu or when they are there already.
bool ensureQuitItems(QMenuBar* menuBar, QObject* context, const std::function<void()>& onCloseWindow,
                     const std::function<void()>& onQuit);

} // namespace tavora::runner
