#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "src/shared/models/flash_entities.h"

class QWidget;

namespace tavora::sets {

// One entry of the set's AI menu: the screen it opens.
struct SetAiMenuEntry {
    QString icon;
    QString title;
    QString screen;
};

// The set's "AI tools" sheet; each entry closes it, then opens its screen for the set.
class SetAiMenu {
public:
    // The entries the set offers, in menu order.
    static QList<SetAiMenuEntry> entries(const FlashSet& set);
    static void show(QWidget* anchor, const FlashSet& set,
                     std::function<void(const SetAiMenuEntry&)> open);
};

} // namespace tavora::sets
