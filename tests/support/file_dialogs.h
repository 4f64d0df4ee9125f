#pragma once

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>

namespace tavora::test {

// Answers a shown file dialog with `path`, as a user typing it would. QFileDialog::selectFile()
// leaves the name field alone once that field has focus, and when it gets focus depends on how
// fast the window is activated: so the field is filled directly.
inline void acceptFileDialog(QFileDialog* dialog, const QString& path)
{
    const QFileInfo chosen(path);
    if (chosen.isAbsolute())
        dialog->setDirectory(chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath());
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(chosen.isAbsolute() && !chosen.isDir() ? chosen.fileName() : path);
    else
        dialog->selectFile(path);
    QMetaObject::invokeMethod(dialog, "accept");
}

} // namespace tavora::test
