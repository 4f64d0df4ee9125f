#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tavora::sets {

// The system's open-file dialogs, awaited without a nested event loop.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // `filter` as Qt writes it: "CSV files (*.csv)". None when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* anchor, QString title,
                                                         QString filter) = 0;
    // Empty when cancelled.
    virtual QCoro::Task<QStringList> pickFiles(QWidget* anchor, QString title, QString filter) = 0;
};

// Qt's own dialog, opened window-modal over the anchor's window.
class DialogFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(QWidget* anchor, QString title,
                                                 QString filter) override;
    QCoro::Task<QStringList> pickFiles(QWidget* anchor, QString title, QString filter) override;
};

} // namespace tavora::sets
