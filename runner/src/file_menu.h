#pragma once

#include <functional>

class QAction;
class QMenuBar;
class QObject;

namespace tavora::runner {

// Makes sure the menu bar has File > "New Window" (Ctrl+N) at the top of the File menu,
// installing it at most once. Returns true when it added the item.
bool ensureFileMenu(QMenuBar* menuBar, QObject* context, const std::function<void()>& onNewWindow);

} // namespace tavora::runner
