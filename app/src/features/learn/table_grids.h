#pragma once

#include <QHash>
#include <QString>
#include <functional>

#include "src/shared/models/flash_entities.h"

class QWidget;

namespace tavora::learn {

// A horizontally scrolling grid of texts, "-" for an empty one.
QWidget* makeTextGrid(std::int64_t rows, std::int64_t cols,
                      const std::function<QString(const QString& key)>& textOf, bool dark,
                      bool attempt, QWidget* parent);
// The table's own values.
QWidget* makeReadOnlyTable(const FlashTable& table, bool dark, QWidget* parent);

} // namespace tavora::learn
