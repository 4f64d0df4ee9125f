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

// The ways to make cards that the wide page's "AI +" chip offers.
enum class SetAiTool { generate, ocr, excel };
struct SetAiToolEntry {
    SetAiTool tool;
    QString icon;
    QString title;
    QString subtitle;
};

// The set's AI sheets. The narrow page's "AI tools" lists every tool and opens its screen
// for the set; the wide page's sheet offers the three ways to make cards. Each entry first
// closes its sheet.
class SetAiMenu {
public:
    // The entries the set offers, in menu order.
    static QList<SetAiMenuEntry> entries(const FlashSet& set);
    static void show(QWidget* anchor, const FlashSet& set,
                     std::function<void(const SetAiMenuEntry&)> open);

    static QList<SetAiToolEntry> toolEntries();
    static void showTools(QWidget* anchor, std::function<void(SetAiTool)> start);
};

} // namespace tavora::sets
