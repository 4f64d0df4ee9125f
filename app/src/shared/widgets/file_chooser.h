#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora {

// The system's open-file and folder dialogs, awaited without a nested event loop; tests
// stand in their own.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // `filter` as Qt writes it: "CSV files (*.csv)". None when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFile(QWidget* anchor, QString title,
                                                           QString filter) = 0;
    // Empty when cancelled.
    virtual QCoro::Task<QStringList> chooseFiles(QWidget* anchor, QString title,
                                                 QString filter) = 0;
    // The chosen folder, none when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(QWidget* anchor,
                                                             QString acceptLabel) = 0;
};

// Qt's own open dialog for one file or several, window-modal over the anchor's window, which
// it belongs to, and starting in `folder`; awaited without a nested event loop. Empty when
// cancelled or gone with its window. `objectName` names the dialog for a caller's tests.
QCoro::Task<QStringList> chooseFilesToOpen(QWidget* anchor, QString title, QString folder,
                                           QString filter, bool several,
                                           QString objectName = QString());

// Qt's own dialog, opened window-modal over the anchor's window. Nothing is chosen when the
// window closes under it.
class DialogFileChooser : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseFile(QWidget* anchor, QString title,
                                                   QString filter) override;
    QCoro::Task<QStringList> chooseFiles(QWidget* anchor, QString title, QString filter) override;
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget* anchor, QString acceptLabel) override;
};

} // namespace tavora
