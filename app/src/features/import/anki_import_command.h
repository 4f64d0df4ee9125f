#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {
class FileChooser;
class FlashRepository;
class HomeState;
} // namespace tavora

namespace tavora::import {

// What the Anki import command works with. `anchor` is the screen it runs over: its snack
// bars show there, and the command stops quietly once it is gone.
struct AnkiImportCommandContext {
    QWidget* anchor = nullptr;
    HomeState& home;
    FlashRepository& repository;
    FileChooser& chooser;
    QString tempRoot;
    std::function<void(const QString& setId)> openSet;
};

// Lets the user pick a package and puts its cards into `presetSetId`, or into a new set named
// after the file, then opens that set. Failures end in a snack bar.
QCoro::Task<> importAnkiCommand(AnkiImportCommandContext context,
                                std::optional<QString> presetSetId = std::nullopt);

} // namespace tavora::import
