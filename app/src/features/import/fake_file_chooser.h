#pragma once

#include <QStringList>

#include "src/shared/widgets/file_chooser.h"

namespace tavora::test {

// Answers with what the test put in, as a user picking in the dialog would.
class FakeFileChooser : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseFile(QWidget*, QString, QString filter) override
    {
        filters.append(filter);
        // A copy: QCoro moves from what co_return names.
        co_return std::optional<QString>(file);
    }
    QCoro::Task<QStringList> chooseFiles(QWidget*, QString, QString filter) override
    {
        filters.append(filter);
        co_return file ? QStringList{*file} : QStringList{};
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QWidget*, QString acceptLabel) override
    {
        acceptLabels.append(acceptLabel);
        co_return std::optional<QString>(folder);
    }

    std::optional<QString> file;
    std::optional<QString> folder;
    QStringList filters;
    QStringList acceptLabels;
};

} // namespace tavora::test
