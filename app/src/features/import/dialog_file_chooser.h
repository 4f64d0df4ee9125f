#pragma once

#include "src/features/import/file_chooser.h"

namespace tavora::import {

// Qt's own file dialog, window-modal over the page that asks.
class DialogFileChooser : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseFile(QWidget* parent, QString title,
                                                   QString filter) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget* parent, QString acceptLabel) override;
};

} // namespace tavora::import
