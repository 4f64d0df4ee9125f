/*
 * Drives the picker's dialog through one accepted and one cancelled pick. Each pick is started
 * first, its dialog is found and closed once visible, and only then is the pick awaited, since it
 * cannot finish while the dialog is open.
 */
#include "src/features/sets/file_picker.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tavora::sets {
namespace {

TEST(DialogFilePicker, GivesTheChosenFileAndNothingWhenCancelled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.csv"));
    QFile file(path);
    // The file has to exist on disk, because the picker opens its dialog in ExistingFile mode.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("front,back\n");
    file.close();

    QWidget window;
    window.show();
    DialogFilePicker picker;
    auto picking = picker.pickFile(&window, QStringLiteral("CSV"), QStringLiteral("*.csv"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(tavora::test::runUntil([&] {
        dialog = window.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    dialog->selectFile(path);
    // accept() is protected in QFileDialog, so it is called by name as a slot.
    QMetaObject::invokeMethod(dialog, "accept");
    const std::optional<QString> chosen = tavora::test::await(std::move(picking));
    ASSERT_TRUE(chosen.has_value());
    // Canonical paths compare equal even if the temporary directory is reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    auto cancelled = picker.pickFile(&window, QStringLiteral("CSV"), QStringLiteral("*.csv"));
    ASSERT_TRUE(tavora::test::runUntil([&] {
        dialog = window.findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    QMetaObject::invokeMethod(dialog, "reject");
    EXPECT_FALSE(tavora::test::await(std::move(cancelled)).has_value());
}

} // namespace
} // namespace tavora::sets
