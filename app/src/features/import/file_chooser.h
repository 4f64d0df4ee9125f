#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora::import {

// The platform's file and folder choosers; tests stand in their own.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file, none when the user cancels. `filter` as "Label (*.ext)".
    virtual QCoro::Task<std::optional<QString>> chooseFile(QWidget* parent, QString title,
                                                           QString filter) = 0;
    // The chosen folder, none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QWidget* parent,
                                                             QString acceptLabel) = 0;
};

} // namespace tavora::import
