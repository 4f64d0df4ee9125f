/*
 * Runs the editor's media commands against a library, settings and image store in a temporary
 * folder, with a fake clock, a fake recorder and a stubbed AI function. A test opens a state over
 * a freshly created document, sets the caret or active block, calls a command on `media()`, then
 * reads the page's nodes, the messages sent through `snackRequested` and, for saving, the stored
 * document. New block ids carry the fake clock's milliseconds, so they can be predicted. The last
 * test starts the picker's coroutines, finds the dialogs they open over a shown window, answers
 * them and awaits the tasks.
 */
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "notes_editor_media_picker.h"
#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/features/notes/model/test_documents.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/services/ai_service_fixture.h"
#include "tests/support/file_dialogs.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;
using samples::mediaSamplePages;

// The page's order is kept, so comparing two of these lists catches an added, a removed and a
// moved block alike.
QStringList mediaBlockIds(const DocumentPageData& page)
{
    QStringList ids;
    for (const BlockNode& node : page.nodes)
        ids << node.id;
    return ids;
}

// Both ends are inclusive: 3 to 4 marks two characters, 0 to 0 marks one.
std::vector<AttributionSpan> boldSpans(int start, int end)
{
    return {AttributionSpan{NamedAttribution{kBold}, start, end}};
}

// Plays the microphone without touching a device. Tests hand it to `media()` in a unique_ptr and
// keep a raw pointer to steer it, which is valid only as long as its new owner keeps it.
class FakeAudioRecorder : public AudioRecorder {
public:
    bool hasInput() const override { return input; }
    QString extension() const override { return QStringLiteral("m4a"); }
    // Success is nullopt and a failure is its message. The path is only remembered, never written
    // to, so a finished recording has no file behind it.
    std::optional<QString> start(const QString& path) override
    {
        // A refused start returns before the path is noted, so `recording` stays empty.
        if (startError)
            return startError;
        recording = path;
        return std::nullopt;
    }
    // Hands the path over and clears it in one step, so a second stop in a row returns nullopt;
    // `stops` still counts it.
    std::optional<QString> stop() override
    {
        ++stops;
        return std::exchange(recording, std::nullopt);
    }

    // Tests set this and `startError` before toggling, to choose which way a start fails.
    bool input = true;
    std::optional<QString> startError;
    std::optional<QString> recording;
    // Lets the closing test tell one stop from none or several.
    int stops = 0;
};

// Keeps the library's folder and the folder of picked files apart, so a path inside the assets
// folder proves that a copy was made.
class NotesEditorMediaTest : public ::testing::Test {
protected:
    // QFile does not create missing folders, so `picks` has to exist before pick() writes into it.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(docs));
        ASSERT_TRUE(QDir().mkpath(picks));
    }

    // The id is wanted only by tests that later read the document back with stored().
    std::unique_ptr<NotesEditorState> open(QString* idOut = nullptr)
    {
        return openWith(mediaSamplePages(), idOut);
    }
    // Creates the document first, then opens a state on its id, as the editor does with an
    // existing note. The state is a local of the calling test, so it is gone before the fixture's
    // library, settings and clock.
    std::unique_ptr<NotesEditorState> openWith(const DocumentPages& pages, QString* idOut = nullptr)
    {
        const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Doc"), pages));
        if (idOut)
            *idOut = made.id;
        auto state =
            std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt, made.id);
        // Awaited so that the document's pages are in place before a test sets a caret or counts
        // blocks.
        await(state->start());
        return state;
    }
    // Makes a file to pick and returns its path. The default bytes are no real picture, and the
    // picture commands accept them, so these tests depend on names and paths rather than on
    // decoding. The local QFile closes on return, which flushes the bytes before the caller uses
    // the path.
    QString pick(const QString& name, const QByteArray& bytes = "picture")
    {
        const QString path = picks + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Focuses the block, then reports a collapsed selection: base and extent are the same node and
    // offset. The block must hold text, since the result of TextContent::of() is used unchecked.
    static void caretAt(NotesEditorState& state, const QString& blockId, int offset)
    {
        state.onBlockFocused(blockId);
        const QString node = TextContent::of(*state.findBlockById(blockId))->paragraphNode().id;
        state.onSelectionChanged(TextSelection{blockId, node, offset, node, offset});
    }
    // Canonical paths resolve symbolic links on both sides, which a temporary folder may contain.
    // For a file that does not exist canonicalPath() is empty, so with the assets folder in place
    // a missing copy is not counted as inside.
    bool insideAssets(const QString& path) const
    {
        const QString dir = QFileInfo(store.assetsDir()).canonicalFilePath();
        return QFileInfo(path).canonicalPath() == dir;
    }
    // The reference points into the page's node vector, so fetch it again after a command that
    // inserts blocks.
    static const BlockNode& at(NotesEditorState& state, int index)
    {
        return state.currentPage()->nodes.at(std::size_t(index));
    }
    // Reads through the library and not from the open state, so it shows what has really been
    // saved. A document that cannot be loaded gives no pages.
    DocumentPages stored(const QString& id)
    {
        auto pages = await(library.load(std::nullopt, id));
        return pages ? std::move(*pages) : DocumentPages{};
    }

    // Members are built in this order and the later ones use the earlier: `dir` before the two
    // paths, the clock and hub before the library, `docs` before everything that stores under it.
    // Moving `dir` down would build the paths from an object not yet constructed.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    QString picks = dir.path() + QStringLiteral("/picked");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
    ImageStore store{clock, docs};
};

TEST_F(NotesEditorMediaTest, PickedImagesSplitTheTextAtTheCaretKeepingItsSpansOnBothSides)
{
    QString id;
    auto state = open(&id);
    caretAt(*state, "b0", 5);
    // Three files picked together make one image block. The sample page has three blocks, so the
    // image and the split-off text bring it to 3 + 1 + 1 = 5.
    state->media().insertPickedImages(store, {pick("a.png"), pick("b.jpg"), pick("c.webp")});

    // The fake clock stands still during the command, so the same milliseconds appear in the ids
    // of the image, the new text block and its content.
    const qint64 ms = clock.now().millisecondsSinceEpoch();
    const QString imageId = QStringLiteral("pg-image-%1").arg(ms);
    const auto& page = *state->currentPage();
    ASSERT_EQ(page.nodes.size(), 5u);
    EXPECT_EQ(page.nodes[1].id, imageId);
    EXPECT_EQ(page.nodes[2].id, QStringLiteral("b0-after-%1").arg(ms));
    EXPECT_EQ(page.nodes[2].content->id(), QStringLiteral("b0-after-data-%1").arg(ms));
    // The split-off text becomes active, so typing goes on after the pictures.
    EXPECT_EQ(state->activeBlockId(), page.nodes[2].id);

    // "Hello" keeps "lo" bold; " world" starts with " w" bold.
    const AttributedText& before = TextContent::of(at(*state, 0))->paragraphNode().text;
    EXPECT_EQ(before.text(), "Hello");
    // The sample's bold run covers 3 to 7 of the whole text. Cut at 5, it leaves 3 to 4 on the
    // left, and 5 to 7 becomes 0 to 2 on the right.
    EXPECT_EQ(before.spans(), boldSpans(3, 4));
    const TextContent* rest = TextContent::of(at(*state, 2));
    EXPECT_EQ(rest->paragraphNode().text.text(), " world");
    EXPECT_EQ(rest->paragraphNode().text.spans(), boldSpans(0, 2));
    // The split makes a new TextContent, so its style is checked as well as its text.
    EXPECT_EQ(rest->fontSize, 18);

    const auto* image = dynamic_cast<const ImageContent*>(at(*state, 1).content.get());
    ASSERT_NE(image, nullptr);
    // Several pictures share a caption made of their count; a single one is captioned with its
    // file name.
    EXPECT_EQ(image->caption, "3 photos");
    EXPECT_EQ(image->height, 150);
    ASSERT_EQ(image->imagePaths.size(), 3);
    for (const QString& path : image->imagePaths) {
        // The block points at the copies, so the note survives the picked files being moved or
        // deleted.
        EXPECT_TRUE(insideAssets(path)) << path.toStdString();
        EXPECT_FALSE(path.startsWith(picks));
    }
    // The stored name ends in the picked name after an underscore, and the order of picking is
    // kept.
    EXPECT_TRUE(image->imagePaths[1].endsWith("_b.jpg"));

    // Saved with the spans.
    clock.advance(EditorDocument::kAutosaveDelay);
    // The write goes on after the clock has set it off, so the loop waits until nothing is being
    // saved and nothing is left to save.
    ASSERT_TRUE(
        runUntil([&] { return !state->document().isSaving() && !state->document().isDirty(); }));
    const DocumentPages saved = stored(id);
    ASSERT_EQ(saved.front().nodes.size(), 5u);
    EXPECT_EQ(TextContent::of(saved.front().nodes[2])->paragraphNode().text.spans(),
              boldSpans(0, 2));
}

// Each case opens a document of its own in its own scope, so block counts start from three every
// time.
TEST_F(NotesEditorMediaTest, WherePickedImagesLand)
{
    // The caret at the end: no split block, the image is active.
    {
        auto state = open();
        caretAt(*state, "b0", 11);
        state->media().insertPickedImages(store, {pick("one.png")});
        // Offset 11 is the length of the text, so nothing is left to split off: 3 + 1 = 4 blocks.
        ASSERT_EQ(state->currentPage()->nodes.size(), 4u);
        EXPECT_EQ(at(*state, 1).type, BlockType::image);
        EXPECT_EQ(state->activeBlockId(), at(*state, 1).id);
        EXPECT_EQ(TextContent::of(at(*state, 0))->plainText(), "Hello world");
    }
    // No active block: at the end, captioned with the file's name.
    {
        auto state = open();
        // Restoring a snapshot of the state's own pages keeps the content but leaves no block
        // active, which is the situation this case needs.
        state->document().restoreSnapshot(PersistenceService::encode(state->pages()));
        ASSERT_FALSE(state->activeBlockId());
        state->media().insertPickedImages(store, {pick("cat photo.png")});
        const auto* image =
            dynamic_cast<const ImageContent*>(state->currentPage()->nodes.back().content.get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->caption, "cat photo.png");
        EXPECT_TRUE(insideAssets(image->imagePath()));
        // The caption keeps the space of the picked name; the stored path does not.
        EXPECT_FALSE(image->imagePath().contains(u' '));
    }
    // Another kind active: right after it.
    {
        auto state = open();
        state->onBlockFocused("b1");
        state->media().insertPickedImages(store, {pick("x.gif")});
        // b1 is not a text block, so it is not split: the image takes index 2 and b2 moves from 2
        // to 3.
        EXPECT_EQ(at(*state, 2).type, BlockType::image);
        EXPECT_EQ(at(*state, 3).id, "b2");
    }
    // Nothing readable: a message, no block.
    {
        auto state = open();
        QSignalSpy snacks(state.get(), &NotesEditorState::snackRequested);
        // The file was never created, so nothing can be copied and the command ends in a message.
        state->media().insertPickedImages(store, {picks + "/missing.png"});
        EXPECT_EQ(state->currentPage()->nodes.size(), 3u);
        ASSERT_EQ(snacks.count(), 1);
        EXPECT_EQ(snacks.at(0).at(0).toString(), "Could not read the selected image.");
    }
}

// Unlike the picked ones, these paths need not exist: the command uses them as given. In the page,
// the canvas callback copies dropped files into the store before it calls this.
TEST_F(NotesEditorMediaTest, DroppingImagesOntoTextSplitsItAndFocusesTheRest)
{
    auto state = open();
    QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
    state->media().onImageDroppedOnText("b0", {"/pics/cat.png"}, 0);
    // A cut at offset 0 leaves an empty b0 in front and moves the whole text behind the image.
    ASSERT_EQ(state->currentPage()->nodes.size(), 5u);
    EXPECT_EQ(TextContent::of(at(*state, 0))->plainText(), "");
    const auto* image = dynamic_cast<const ImageContent*>(at(*state, 1).content.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->caption, "cat.png");
    EXPECT_EQ(image->height, 300);
    const AttributedText& rest = TextContent::of(at(*state, 2))->paragraphNode().text;
    EXPECT_EQ(rest.text(), "Hello world");
    // The cut lies before the bold run, so its offsets come through unchanged.
    EXPECT_EQ(rest.spans(), boldSpans(3, 7));
    // Exactly one focus request is made, and it names the text after the picture.
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).toString(), at(*state, 2).id);

    // Two paths, onto the end of "tail": no split block, the image is active.
    state->media().onImageDroppedOnText("b2", {"/a.png", "/b.png"}, 99);
    // An offset of 99 lies far beyond the four letters and counts as the end.
    const BlockNode& last = state->currentPage()->nodes.back();
    ASSERT_EQ(last.type, BlockType::image);
    EXPECT_EQ(dynamic_cast<const ImageContent*>(last.content.get())->caption, "2 photos");
    EXPECT_EQ(state->activeBlockId(), last.id);

    // Not a text block, an unknown block, or no paths: nothing.
    const QStringList before = mediaBlockIds(*state->currentPage());
    state->media().onImageDroppedOnText("b1", {"/a.png"}, 0);
    state->media().onImageDroppedOnText("nope", {"/a.png"}, 0);
    state->media().onImageDroppedOnText("b2", {}, 0);
    // Comparing ids covers all three calls at once, since none of them may add or move a block.
    EXPECT_EQ(mediaBlockIds(*state->currentPage()), before);
}

TEST_F(NotesEditorMediaTest, APictureInABlockOfSeveralParagraphsKeepsTheirOrder)
{
    // b0: "One", "Two" (bold "w"), "Three"; a cut inside "Two" by the caret and by a drop.
    const auto pagesOfThree = [] {
        // The ids follow the text, as in "n-Two", so that a selection below can name its
        // paragraph.
        std::vector<DocNode> paragraphs;
        for (const QString& text :
             {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
            DocNode node;
            node.id = QStringLiteral("n-") + text;
            node.text = AttributedText(text);
            paragraphs.push_back(std::move(node));
        }
        // Start and end are both 1, so only the middle letter is bold.
        paragraphs[1].text.addAttribution(NamedAttribution{kBold}, 1, 1);
        std::vector<BlockNode> nodes;
        nodes.emplace_back(QStringLiteral("b0"),
                           std::make_unique<TextContent>(QStringLiteral("b0-data"),
                                                         std::move(paragraphs),
                                                         TextContent::Style{}),
                           BlockType::text);
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("pg"), QStringLiteral("Page"), std::move(nodes));
        return pages;
    };
    // Lists the paragraphs' texts in order, so one comparison shows both where the cut fell and
    // that the order held.
    const auto paragraphsOf = [](const BlockNode& block) {
        QStringList texts;
        for (const DocNode& node : TextContent::of(block)->document.nodes())
            texts << node.text.text();
        return texts;
    };
    {
        auto state = openWith(pagesOfThree());
        state->onBlockFocused("b0");
        // A selection counts within its own paragraph, so the cut is offset 1 of "n-Two". The drop
        // further down counts through the whole block instead.
        state->onSelectionChanged(TextSelection{"b0", "n-Two", 1, "n-Two", 1});
        state->media().insertPickedImages(store, {pick("cell.png")});
        ASSERT_EQ(state->currentPage()->nodes.size(), 3u);
        // Paragraphs before the cut stay and those after it move, while the one holding the cut is
        // divided between both blocks.
        EXPECT_EQ(paragraphsOf(at(*state, 0)), (QStringList{"One", "T"}));
        EXPECT_EQ(at(*state, 1).type, BlockType::image);
        EXPECT_EQ(paragraphsOf(at(*state, 2)), (QStringList{"wo", "Three"}));
        // The bold letter sat at 1 in "Two" and sits at 0 in "wo".
        EXPECT_EQ(TextContent::of(at(*state, 2))->document.nodes().front().text.spans(),
                  boldSpans(0, 0));
    }
    {
        // The view counts one break after each paragraph: "One\nT|wo" is position 5.
        auto state = openWith(pagesOfThree());
        // Three letters, one break and one more letter make 3 + 1 + 1 = 5, the same cut as offset
        // 1 of "n-Two" above.
        state->media().onImageDroppedOnText("b0", {"/pics/cell.png"}, 5);
        ASSERT_EQ(state->currentPage()->nodes.size(), 3u);
        EXPECT_EQ(paragraphsOf(at(*state, 0)), (QStringList{"One", "T"}));
        EXPECT_EQ(paragraphsOf(at(*state, 2)), (QStringList{"wo", "Three"}));
        // At the very end: nothing moves, the picture follows the block.
        state->media().onImageDroppedOnText(at(*state, 2).id, {"/pics/end.png"}, 8);
        // "wo", a break and "Three" make 2 + 1 + 5 = 8, so offset 8 is the block's end.
        EXPECT_EQ(paragraphsOf(at(*state, 2)), (QStringList{"wo", "Three"}));
        EXPECT_EQ(state->currentPage()->nodes.back().type, BlockType::image);
    }
}

TEST_F(NotesEditorMediaTest, PickedFilesAreCopiedUnderASafeName)
{
    auto state = open();
    state->onBlockFocused("b0");
    // The name holds an encoded slash, a semicolon and a space, none of which may lead the copy
    // out of the assets folder.
    const QString picked = pick("..%2Fnotes;rm -rf.pdf", QByteArray(1234, 'x'));
    state->media().insertPickedFile(store, picked);
    const BlockNode& block = at(*state, 1);
    EXPECT_EQ(block.id, QStringLiteral("pg-file-%1").arg(clock.now().millisecondsSinceEpoch()));
    const auto* file = dynamic_cast<const FileContent*>(block.content.get());
    ASSERT_NE(file, nullptr);
    // The block shows the picked name unchanged; only the path on disk is made from a different
    // one.
    EXPECT_EQ(file->fileName, "..%2Fnotes;rm -rf.pdf");
    EXPECT_EQ(file->sizeBytes, 1234);
    EXPECT_TRUE(insideAssets(file->filePath)) << file->filePath.toStdString();
    EXPECT_EQ(state->activeBlockId(), block.id);

    QSignalSpy snacks(state.get(), &NotesEditorState::snackRequested);
    state->media().insertPickedFile(store, picks + "/gone.txt");
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_EQ(snacks.at(0).at(0).toString(), "Could not read the selected file.");
    // Three sample blocks and the first file make four; the failed pick adds none.
    EXPECT_EQ(state->currentPage()->nodes.size(), 4u);
}

// Goes through a missing input, a refused start and a working one on the same state, so it also
// shows that a failure does not block the next attempt.
TEST_F(NotesEditorMediaTest, RecordingCountsSecondsAndEndsInAFileBlock)
{
    auto state = open();
    state->media().setRecordingsDir(dir.path() + "/recordings");
    auto* recorder = new FakeAudioRecorder;
    state->media().setAudioRecorder(std::unique_ptr<AudioRecorder>(recorder));
    QSignalSpy snacks(state.get(), &NotesEditorState::snackRequested);

    recorder->input = false;
    state->media().toggleAudioRecording();
    EXPECT_FALSE(state->media().isRecording());
    ASSERT_EQ(snacks.count(), 1);

    recorder->input = true;
    recorder->startError = QStringLiteral("busy");
    state->media().toggleAudioRecording();
    EXPECT_FALSE(state->media().isRecording());
    // The recorder's own message is appended to the text shown to the user.
    EXPECT_EQ(snacks.last().at(0).toString(), "Could not start recording: busy");

    recorder->startError.reset();
    state->media().toggleAudioRecording();
    ASSERT_TRUE(state->media().isRecording());
    ASSERT_TRUE(recorder->recording);
    // Copied now, because stop() empties the recorder's field.
    const QString path = *recorder->recording;
    EXPECT_TRUE(path.startsWith(dir.path() + "/recordings/rec-"));
    EXPECT_TRUE(path.endsWith(".m4a"));
    clock.advance(std::chrono::seconds(3));
    // The seconds come from the editor's clock, so advancing the fake one by three is enough.
    EXPECT_EQ(state->media().recordingSeconds(), 3);

    state->media().toggleAudioRecording();
    EXPECT_FALSE(state->media().isRecording());
    clock.advance(std::chrono::seconds(2));
    // The count stays at its last value after the stop, although the clock moves on by two more
    // seconds.
    EXPECT_EQ(state->media().recordingSeconds(), 3);
    ASSERT_NE(state->activeBlock(), nullptr);
    const BlockNode& block = *state->activeBlock();
    EXPECT_TRUE(block.id.startsWith("pg-audio-"));
    const auto* file = dynamic_cast<const FileContent*>(block.content.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->filePath, path);
    EXPECT_EQ(file->fileName, "Recording 09:00.m4a");
    // The fake writes no file, so the size is zero, and the block is still inserted.
    EXPECT_EQ(file->sizeBytes, 0);
    EXPECT_EQ(state->activeBlockId(), block.id);
}

// The recording must become a block before the last save, or closing would lose it.
TEST_F(NotesEditorMediaTest, ClosingWhileRecordingKeepsTheRecording)
{
    QString id;
    auto state = open(&id);
    auto* recorder = new FakeAudioRecorder;
    state->media().setAudioRecorder(std::unique_ptr<AudioRecorder>(recorder));
    state->media().setRecordingsDir(dir.path());
    state->media().toggleAudioRecording();
    ASSERT_TRUE(state->media().isRecording());
    const QString path = *recorder->recording;

    state->dispose();
    // dispose() itself stops the recorder, exactly once.
    EXPECT_EQ(recorder->stops, 1);
    EXPECT_FALSE(state->media().isRecording());
    // The save finishes after dispose() has returned, so the stored document is polled until it
    // has the sample's three blocks and the recording.
    ASSERT_TRUE(runUntil([&] {
        const DocumentPages saved = stored(id);
        return !saved.empty() && saved.front().nodes.size() == 4u;
    }));
    QStringList recorded;
    const DocumentPages saved = stored(id);
    for (const BlockNode& node : saved.front().nodes)
        if (const auto* file = dynamic_cast<const FileContent*>(node.content.get()))
            recorded << file->filePath;
    // Comparing the whole list also shows that the recording was inserted only once.
    EXPECT_EQ(recorded, QStringList{path});
}

TEST_F(NotesEditorMediaTest, GeneratedPicturesAreStoredOnceInsteadOfTheirAddress)
{
    auto state = open();
    state->onBlockFocused("b1");
    QSignalSpy snacks(state.get(), &NotesEditorState::snackRequested);

    // Without an address the answer counts as failed, even though bytes are there.
    state->media().insertGeneratedImage(store, QByteArray("x"), QString(), "a cat");
    EXPECT_EQ(snacks.last().at(0).toString(), "Image generation failed. Please try again.");
    // Here the address is known but the download gave nothing, which is reported with a reason
    // after the colon.
    state->media().insertGeneratedImage(store, std::nullopt, "https://img/1.png", "a cat");
    EXPECT_TRUE(snacks.last().at(0).toString().startsWith("Image generation failed: "));
    EXPECT_EQ(state->currentPage()->nodes.size(), 3u);

    // The address ends in .png while the bytes open like a JPEG file. The stored name ends in
    // .jpg, so the bytes decide.
    state->media().insertGeneratedImage(store, QByteArray("\xFF\xD8\xFF\xE0jpeg"),
                                        "https://img/1.png", "a cat");
    ASSERT_EQ(state->currentPage()->nodes.size(), 4u);
    const auto* image = dynamic_cast<const ImageContent*>(at(*state, 2).content.get());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(insideAssets(image->imagePath()));
    EXPECT_TRUE(image->imagePath().endsWith(".jpg"));
    EXPECT_EQ(image->caption, "a cat");
    EXPECT_EQ(image->height, 200);
    EXPECT_EQ(store.readBytes(image->imagePath()), QByteArray("\xFF\xD8\xFF\xE0jpeg"));
}

// No speech service is set on the state, which is the case under test.
TEST_F(NotesEditorMediaTest, DictationSaysItIsUnavailableWithoutASpeechService)
{
    auto state = open();
    EXPECT_FALSE(state->media().dictationSupported());
    QSignalSpy snacks(state.get(), &NotesEditorState::snackRequested);
    await(state->media().startDictation());
    EXPECT_FALSE(state->media().isListening());
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_EQ(snacks.at(0).at(0).toString(),
              "Dictation unavailable — allow microphone & speech access.");
    // A text block is ready for the words all the same.
    ASSERT_TRUE(state->activeBlockId());
    // The command prepares a text block before it finds out that it cannot listen.
    EXPECT_NE(TextContent::of(*state->activeBlock()), nullptr);
}

TEST_F(NotesEditorMediaTest, GeneratingAPictureThroughTheAiService)
{
    Preferences preferences(dir.filePath("prefs.ini"));
    AiDataConsentService consent(preferences, clock,
                                 [] { return std::optional(QStringLiteral("user-1")); });
    StubAiFunction function;
    AiService ai(preferences, clock, consent, function.call());
    // The AI service is built on this consent, so it is given before the first request.
    await(consent.allow());

    auto state = open();
    QSignalSpy snacks(state.get(), &NotesEditorState::snackRequested);
    QStringList fetched;
    // Each address asked for is noted, so the size of `fetched` tells whether a failure came
    // before the download.
    const auto download = [&](QString url) -> QCoro::Task<std::optional<QByteArray>> {
        fetched << url;
        co_return QByteArray("\x89PNG\r\n");
    };

    function.replyJson(Json{{"image_url", "https://img/1.png"}});
    // The spaces and line break around the description are trimmed, as the caption shows.
    await(state->media().generateImage(ai, store, "  a red cell \n", download));
    EXPECT_EQ(fetched, QStringList{"https://img/1.png"});
    ASSERT_NE(state->activeBlock(), nullptr);
    const auto* image = dynamic_cast<const ImageContent*>(state->activeBlock()->content.get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->caption, "a red cell");
    EXPECT_TRUE(insideAssets(image->imagePath()));
    EXPECT_TRUE(image->imagePath().endsWith(".png"));
    // The first message announces the work, so failures further down are read from the last one.
    EXPECT_EQ(snacks.first().at(0).toString(), "Generating image…");

    // Failures insert nothing and say why.
    const std::size_t blocks = state->currentPage()->nodes.size();
    // An answer without an address fails before any download: `fetched` stays at one.
    function.replyJson(Json{{"image_url", ""}});
    await(state->media().generateImage(ai, store, "x", download));
    EXPECT_EQ(snacks.last().at(0).toString(), "Image generation failed. Please try again.");
    function.failWith("offline");
    await(state->media().generateImage(ai, store, "x", download));
    EXPECT_TRUE(snacks.last().at(0).toString().startsWith("Image generation failed: "));
    // Longer than the bare prefix, so a reason must follow it.
    EXPECT_GT(snacks.last().at(0).toString().size(), QString("Image generation failed: ").size());
    // A blank description adds no block and starts no download.
    await(state->media().generateImage(ai, store, "   ", download));
    EXPECT_EQ(state->currentPage()->nodes.size(), blocks);
    EXPECT_EQ(fetched.size(), 1);

    // An answer after the editor closed is dropped.
    function.replyJson(Json{{"image_url", "https://img/2.png"}});
    // Holding the answer back makes room to close the editor between the request and its reply.
    function.setSilent(true);
    auto running = state->media().generateImage(ai, store, "late", download);
    state->dispose();
    function.answerWaiting(HttpReply{200, R"({"image_url":"https://img/2.png"})", {}});
    // The task must still finish after the editor has closed; one that never resumed would hang
    // here.
    await(std::move(running));
    EXPECT_EQ(fetched.size(), 1);
    EXPECT_EQ(state->currentPage()->nodes.size(), blocks);
}

} // namespace
} // namespace tavora::notes

namespace tavora::notes {
namespace {

// The dialog of type D open over `window` now.
template <class D>
D* openOver(QWidget& window)
{
    // Runs the event loop while it looks, so a dialog opened a moment later is found too. Hidden
    // dialogs are skipped, and callers have to check for null.
    D* open = nullptr;
    const bool shown = tavora::test::runUntil([&] {
        for (D* dialog : window.findChildren<D*>())
            if (dialog->isVisible())
                open = dialog;
        return open != nullptr;
    });
    EXPECT_TRUE(shown);
    return open;
}

// The media commands ask in window-modal dialogs and go on when answered; the window is not held
// meanwhile, and a page closed before the answer is left alone.
TEST_F(NotesEditorMediaTest, TheMediaDialogsAnswerLaterOverTheWindow)
{
    Preferences preferences(dir.filePath("prefs.ini"));
    AiDataConsentService consent(preferences, clock,
                                 [] { return std::optional(QStringLiteral("user-1")); });
    StubAiFunction function;
    AiService ai(preferences, clock, consent, function.call());
    await(consent.allow());
    function.replyJson(Json{{"image_url", "https://img/1.png"}});

    auto state = open();
    state->onBlockFocused("b1");
    NotesEditorPage::Options options;
    // The picker keeps a reference to these options, so they are declared before it and live
    // longer.
    options.imageStore = &store;
    options.ai = &ai;
    options.download = [](QString) -> QCoro::Task<std::optional<QByteArray>> {
        co_return QByteArray("\x89PNG\r\n");
    };
    QWidget window;
    auto* page = new QWidget(&window);
    window.show();
    auto picker = std::make_unique<EditorMediaPicker>(page, *state, options);
    const std::size_t before = state->currentPage()->nodes.size();
    const QString picture = pick("cell.png");

    auto picking = picker->pickImages();
    auto* files = openOver<QFileDialog>(window);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->windowModality(), Qt::WindowModal);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    // The dialog is open and the task still waits, so control came back to the caller instead of
    // staying in the dialog.
    EXPECT_FALSE(picking.isReady());
    EXPECT_EQ(state->currentPage()->nodes.size(), before);
    acceptFileDialog(files, picture);
    await(std::move(picking));
    EXPECT_EQ(state->currentPage()->nodes.size(), before + 1);

    auto prompting = picker->promptAndGenerateImage();
    // Searched by title as well, because a file dialog is a QDialog too and could be taken for the
    // prompt.
    QDialog* prompt = nullptr;
    ASSERT_TRUE(tavora::test::runUntil([&] {
        for (QDialog* d : window.findChildren<QDialog*>())
            if (d->isVisible() && d->windowTitle() == QStringLiteral("Generate image"))
                prompt = d;
        return prompt != nullptr;
    }));
    EXPECT_EQ(prompt->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(prompting.isReady());
    prompt->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("  a red cell "));
    for (QPushButton* button : prompt->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Generate"))
            button->click();
    await(std::move(prompting));
    // The picture may arrive after the prompt's task is done, so the count is waited for.
    ASSERT_TRUE(
        tavora::test::runUntil([&] { return state->currentPage()->nodes.size() == before + 2; }));
    const auto* generated = ImageContent::of(*state->activeBlock());
    ASSERT_NE(generated, nullptr);
    EXPECT_EQ(generated->caption, QStringLiteral("a red cell"));

    // The prompt gone with its window before it answered: nothing is generated.
    auto gone = picker->promptAndGenerateImage();
    // Cleared first, or the wait below would end at once with the old dialog's pointer.
    prompt = nullptr;
    ASSERT_TRUE(tavora::test::runUntil([&] {
        for (QDialog* d : window.findChildren<QDialog*>())
            if (d->isVisible() && d->windowTitle() == QStringLiteral("Generate image"))
                prompt = d;
        return prompt != nullptr;
    }));
    prompt->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("a blue cell"));
    // Deleting the dialog must still wake the coroutine that waits for it, or `gone` would never
    // be ready.
    delete prompt;
    ASSERT_TRUE(tavora::test::runUntil([&] { return gone.isReady(); }));
    EXPECT_EQ(state->currentPage()->nodes.size(), before + 2);

    // Closed before the answer: nothing is inserted.
    auto late = picker->pickFile();
    files = openOver<QFileDialog>(window);
    ASSERT_TRUE(files);
    // Attaching takes one file at a time, while pictures may be picked several at once.
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
    // The dialog belongs to the window and not to the page, so it can still be accepted when the
    // page is gone.
    delete page;
    acceptFileDialog(files, picture);
    await(std::move(late));
    EXPECT_EQ(state->currentPage()->nodes.size(), before + 2);
}

} // namespace
} // namespace tavora::notes
