#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tavora {

// Stands in for a screen that is not part of the program yet: its title, a short note and,
// when `onBack` is given, a way back.
QWidget* makePlaceholderPage(const QString& title, std::function<void()> onBack = {},
                             QWidget* parent = nullptr);

} // namespace tavora
