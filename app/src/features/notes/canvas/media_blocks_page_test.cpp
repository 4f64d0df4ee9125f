/*
 * Runs the notes editor page over a note stored in a temporary folder and follows edits from the
 * widgets to disk and back. The note is written through the library and made current, then the
 * page is built on it and the picture is captioned and resized through its view. A fake clock
 * triggers the autosave, after which the note is loaded again, so the checks see what was stored
 * and not what the editor holds in memory. The file block of the same note shows that its view was
 * given the store's asset folder.
 */
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "block_chrome.h"
#include "canvas_area.h"
#include "src/core/clock.h"
#include "src/features/notes/blocks/file/file_block_views.h"
#include "src/features/notes/blocks/image/image_block_view.h"
#include "src/features/notes/editor/notes_editor_page.h"
#include "src/features/notes/editor/notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;

// The editor over a stored note with a picture and a file, as the window builds it.
class MediaBlocksPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Gives the first block whose view has the wanted type, or null. The note here has one picture
    // and one file, so the first is the only one.
    template <typename View>
    static View* find(NotesEditorPage& page)
    {
        for (canvas::BlockChrome* chrome : page.canvasArea()->chromes())
            if (auto* view = qobject_cast<View*>(chrome->view()))
                return view;
        return nullptr;
    }

    // Members are built in this order and destroyed in reverse: docs needs dir, the library needs
    // hub, clock and docs, and the temporary folder goes last. All of them exist before SetUp
    // creates the documents folder.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    ImageStore store{clock, docs};
};

TEST_F(MediaBlocksPageTest, ImageEditsAreSavedAndFilesKnowTheirFolder)
{
    // Twice as wide as high, which is the ratio of 2.0 expected from the view later.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    {
        // The buffer writes into bytes and is closed at the end of this scope, before they are
        // stored.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    const QString picture = store.storeBytes(bytes, QStringLiteral("png"));
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("img"),
                       std::make_unique<ImageContent>(QStringLiteral("c1"), picture));
    auto file = std::make_unique<FileContent>(QStringLiteral("c2"));
    file->fileName = QStringLiteral("script.sh");
    file->filePath = store.storeImportedAsset("echo hi\n", QStringLiteral("script.sh"));
    nodes.emplace_back(QStringLiteral("file"), std::move(file));
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("page-1"), QStringLiteral("Trip"), std::move(nodes));
    const DocumentMeta meta = await(library.create(std::nullopt, QStringLiteral("Trip"), pages));
    await(library.setCurrent(std::nullopt, meta.id));

    auto* state = new NotesEditorState(library, settings, clock, std::nullopt, std::nullopt);
    NotesEditorPage page(state, NotesEditorPage::Options{.onBack = [] {}, .imageStore = &store});
    page.resize(1000, 700);
    page.show();
    // Loading finishes through the event loop, so the views are looked up only once the page
    // reports ready and pending events have run.
    ASSERT_TRUE(runUntil([&] { return page.isReady(); }));
    QCoreApplication::processEvents();

    auto* imageView = find<canvas::ImageBlockView>(page);
    ASSERT_NE(imageView, nullptr);
    // A fatal check, since the next line dereferences the optional.
    ASSERT_TRUE(imageView->aspectRatio()); // read through the window's store
    EXPECT_DOUBLE_EQ(*imageView->aspectRatio(), 2.0);
    QTest::keyClicks(imageView->captionField(), QStringLiteral("Harbour"));
    // Typing in the caption selected the block; its handle now drags.
    imageView = find<canvas::ImageBlockView>(page);
    ASSERT_NE(imageView, nullptr);
    ASSERT_TRUE(imageView->isSelected());
    imageView->resizeStep(0, 300);
    imageView->endResize();

    // Moves the fake clock by the whole delay, so the save falls due without real waiting.
    clock.advance(EditorDocument::kAutosaveDelay);
    // Both conditions are needed: a document whose save hasn't started yet is not saving but is
    // still dirty.
    ASSERT_TRUE(
        runUntil([&] { return !state->document().isSaving() && !state->document().isDirty(); }));
    const auto stored = await(library.load(std::nullopt, meta.id));
    ASSERT_TRUE(stored.has_value());
    // Blocks keep the order they were added in, picture at 0 and file at 1. The cast gives null
    // for any other content, which the next check catches.
    const auto* saved = dynamic_cast<const ImageContent*>(stored->front().nodes[0].content.get());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->caption, QStringLiteral("Harbour"));
    EXPECT_DOUBLE_EQ(saved->height, 450);
    // Caption and height changed, but the picture must still point at the same stored file.
    EXPECT_EQ(saved->imagePath(), picture);

    auto* fileView = find<canvas::FileBlockView>(page);
    ASSERT_NE(fileView, nullptr);
    EXPECT_EQ(fileView->dataFolder(), store.assetsDir());
    const auto* script = dynamic_cast<const FileContent*>(stored->front().nodes[1].content.get());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(canvas::checkFileToOpen(script->filePath, fileView->dataFolder()),
              canvas::FileOpenCheck::refused);
}

} // namespace
} // namespace tavora::notes
