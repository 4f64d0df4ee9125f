#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace tavora {

// The symbol of a folder or set: the folder icon when there is none, a bundled picture for
// a "lib/assets/" name, otherwise the text itself (an emoji) at 0.85 of `size`.
QWidget* buildIconWidget(const std::optional<QString>& icon, const QColor& color, int size = 26,
                         QWidget* parent = nullptr);

// Where a "lib/assets/" name is looked up: inside the bundled resources only. Nothing for a
// name that would step outside them.
std::optional<QString> bundledAssetPath(const QString& icon);

} // namespace tavora
