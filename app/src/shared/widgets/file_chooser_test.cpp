/*
 * Drives the real dialogs over a live window. Each test starts a chooser, which gives back a task
 * at once, pumps events until the dialog is visible, answers it or deletes its window, and only
 * then awaits the task; awaiting first would wait for an answer nobody gives.
 */
#include "src/shared/widgets/file_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "tests/support/file_dialogs.h"

namespace tavora {
namespace {

TEST(DialogFileChooser, GivesTheChosenFileAndNothingWhenCancelled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.csv"));
    QFile file(path);
    // ExistingFile accepts only a file that is there, so one is made first.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("front,back\n");
    file.close();

    QWidget window;
    window.show();
    DialogFileChooser picker;
    auto picking = picker.chooseFile(&window, QStringLiteral("CSV"), QStringLiteral("*.csv"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(tavora::test::runUntil([&] {
        dialog = window.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    tavora::test::acceptFileDialog(dialog, path);
    const std::optional<QString> chosen = tavora::test::await(std::move(picking));
    ASSERT_TRUE(chosen.has_value());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    auto cancelled = picker.chooseFile(&window, QStringLiteral("CSV"), QStringLiteral("*.csv"));
    // The first dialog is only due for deletion and may still be found as a child; being hidden,
    // it fails the visibility test until the new one is found.
    ASSERT_TRUE(tavora::test::runUntil([&] {
        dialog = window.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_FALSE(tavora::test::await(std::move(cancelled)).has_value());
}

TEST(DialogFileChooser, GivesTheChosenFolderUnderItsAcceptLabel)
{
    QTemporaryDir dir;
    QWidget window;
    window.show();
    DialogFileChooser chooser;
    auto choosing = chooser.chooseFolder(&window, QStringLiteral("Select Unit folder"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(tavora::test::runUntil([&] {
        dialog = window.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Select Unit folder"));
    tavora::test::acceptFileDialog(dialog, dir.path());
    const std::optional<QString> chosen = tavora::test::await(std::move(choosing));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
}

TEST(DialogFileChooser, AMissingStartFolderOpensInItsNearestParentWithNoNameFilledIn)
{
    QTemporaryDir dir;
    QWidget window;
    window.show();
    // Neither Pictures nor Holidays exists, so the search climbs two levels, from
    // Pictures/Holidays to Pictures to the temporary folder.
    auto picking = chooseFilesToOpen(&window, QStringLiteral("Insert image"),
                                     dir.filePath(QStringLiteral("Pictures/Holidays")),
                                     QStringLiteral("Images (*.png)"), true);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(tavora::test::runUntil([&] {
        dialog = window.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(dialog->directory().canonicalPath(), QDir(dir.path()).canonicalPath());
    // fileNameEdit is the name Qt gives the line edit in its own dialog; a native dialog would
    // have no such child.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QString());
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_TRUE(tavora::test::await(std::move(picking)).isEmpty());
}

TEST(DialogFileChooser, AWindowClosedUnderTheDialogChoosesNothing)
{
    DialogFileChooser chooser;
    // On the heap, since the test itself destroys the window while the dialog is up.
    auto* window = new QWidget;
    window->show();
    auto picking = chooser.chooseFile(window, QStringLiteral("CSV"), QStringLiteral("*.csv"));
    ASSERT_TRUE(tavora::test::runUntil([&] {
        auto* dialog = window->findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    // The dialog is a child of the window and goes with it, which leaves the guard in
    // runFileDialog null and the list empty, so firstChosen gives nullopt.
    delete window;
    ASSERT_TRUE(tavora::test::runUntil([&] { return picking.isReady(); }));
    EXPECT_FALSE(tavora::test::await(std::move(picking)).has_value());
}

} // namespace
} // namespace tavora
