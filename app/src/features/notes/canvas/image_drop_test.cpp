/*
 * Sends drag and drop events to a text block's editor and checks which drops reach the callback.
 * Local image files arrive as a list of paths with the text offset under the pointer; a mixed or
 * remote drop brings no report. The event loop has to run before the recorded list is checked.
 */
#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"
#include "text_block_view.h"

namespace tavora::notes::canvas {
namespace {

using namespace tavora::test;

TEST(TextImageDropTest, DroppedImageFilesAreReportedAtTheDropPositionOthersAreNot)
{
    QTemporaryDir dir;
    // The upper-case extension checks that file types are matched without regard to case.
    const QString png = dir.filePath("cat.PNG");
    const QString txt = dir.filePath("notes.txt");
    for (const QString& path : {png, txt}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The content and the drop list are declared before the view, so they outlive the pointer and
    // the reference handed to it.
    TextContent content(QStringLiteral("c"), QStringLiteral("Hello world"));
    std::vector<std::pair<QStringList, int>> drops;
    TextBlockView::Inputs in;
    in.content = &content;
    in.blockId = QStringLiteral("b");
    in.onImagesDropped = [&drops](const QStringList& paths, int offset) {
        drops.emplace_back(paths, offset);
    };
    TextBlockView view(std::move(in));
    view.resize(600, 120);
    view.show();

    const auto dropAt = [&](int position, const QList<QUrl>& urls) {
        QTextCursor cursor(view.editor()->document());
        cursor.setPosition(position);
        const QPoint point = view.editor()->cursorRect(cursor).center() + QPoint(1, 0);
        QMimeData mime;
        mime.setUrls(urls);
        // A drop arrives only after the drag entered the widget.
        QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.editor()->viewport(), &enter);
        QDropEvent drop(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.editor()->viewport(), &drop);
    };

    dropAt(5, {QUrl::fromLocalFile(png)});
    ASSERT_TRUE(runUntil([&] { return !drops.empty(); }));
    EXPECT_EQ(drops[0].first, QStringList{png});
    EXPECT_EQ(drops[0].second, 5);
    // The editor must not insert the dropped URL as text on its own.
    EXPECT_EQ(view.editor()->toPlainText(), "Hello world");

    // Anything but local image files is not an image drop.
    dropAt(2, {QUrl::fromLocalFile(png), QUrl::fromLocalFile(txt)});
    dropAt(2, {QUrl(QStringLiteral("https://example.com/a.png"))});
    // Gives a late report the chance to arrive, so the count below can't pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(drops.size(), 1u);
}

} // namespace
} // namespace tavora::notes::canvas
