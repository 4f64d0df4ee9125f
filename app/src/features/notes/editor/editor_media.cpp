/*
 * Puts pictures, files and recordings into the open note as blocks, and holds the on/off state of
 * dictation and audio recording. Input from a pick, a drop, the recorder or the AI service is
 * checked, stored where an image store is passed in, wrapped in a block and handed to the block
 * operations of the shared editor state. Images meeting a text block may split it in two; other
 * insertions leave existing blocks whole. Failures reach the user as snack messages sent through
 * that state. Image generation and the first dictation start suspend, so they check that the
 * editor still exists before going on.
 */
#include "editor_media.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <algorithm>

#include "notes_editor_state.h"
#include "src/core/async.h"
#include "src/features/notes/library/image_store.h"
#include "src/shared/services/ai_service.h"

namespace tavora::notes {

namespace {

// Bigger picks are refused rather than read whole into memory.
constexpr qint64 kMaxMediaPickBytes = 512LL * 1024 * 1024;
// A pick above this count is refused whole, not cut down to the first hundred.
constexpr int kMaxImagesPerPick = 100;

// The characters before `offset` and those from it on, each with the spans over them.
std::pair<AttributedText, AttributedText> cutAttributedTextAt(const AttributedText& text,
                                                              int offset)
{
    // Offsets outside the text are pulled to its ends, so callers may pass a position that is too
    // large.
    offset = std::clamp(offset, 0, text.length());
    AttributedText before(text.text().left(offset));
    AttributedText after(text.text().mid(offset));
    for (const AttributionSpan& span : text.spans()) {
        // Span ends are inclusive, hence the offset - 1. With a cut at 5, a span over 3 to 8
        // becomes 3 to 4 in the first half and 0 to 3 in the second. A span that lies wholly on
        // one side fails the other test and is added once.
        if (span.start < offset)
            before.addAttribution(span.attribution, span.start, std::min(span.end, offset - 1));
        if (span.end >= offset)
            after.addAttribution(span.attribution, std::max(span.start, offset) - offset,
                                 span.end - offset);
    }
    return {std::move(before), std::move(after)};
}

// One path gives its last segment, so "/a/b.png" becomes "b.png"; three paths give "3 photos". The
// list must not be empty if the caption is to make sense.
QString droppedImagesCaption(const QStringList& paths)
{
    if (paths.size() == 1)
        return paths.first().section(u'/', -1);
    return QString::number(paths.size()) + QStringLiteral(" photos");
}

} // namespace

EditorMedia::EditorMedia(NotesEditorState& state) : m_state(state)
{
}

EditorMedia::~EditorMedia() = default;

// Requires an open page, because the page id is read without a check. An empty path list is
// replaced by the single path, so the content has at least one entry.
BlockNode EditorMedia::makeImageBlock(const QString& path, const QStringList& paths,
                                      const QString& caption, double height)
{
    const QString pageId = m_state.currentPage()->id;
    // One stamp serves both the block id and the content id, so it is requested against both
    // patterns together.
    const qint64 t = m_state.blocks().freeStamp(
        m_state.blocks().nowMs(),
        {pageId + QStringLiteral("-image-%1"), pageId + QStringLiteral("-image-data-%1")});
    auto content =
        std::make_unique<ImageContent>(pageId + QStringLiteral("-image-data-") + QString::number(t),
                                       path, paths.isEmpty() ? QStringList{path} : paths);
    content->caption = caption;
    content->height = height;
    return BlockNode(pageId + QStringLiteral("-image-") + QString::number(t), std::move(content),
                     BlockType::image);
}

// Cuts the text block at index and puts the image between the halves. With paragraphs "A" and
// "hello", nodeIndex 1 and offset 2, the old block keeps "A" and "he", the image follows, and a
// new text block holds "llo" and whatever came after. The block at index must hold text, since its
// content is used unchecked. focusAfter matters only if a second text block is made.
void EditorMedia::splitAroundImage(int index, int nodeIndex, int offset, BlockNode image,
                                   bool focusAfter)
{
    BlockNode& block = m_state.pageForEditing()->nodes[std::size_t(index)];
    TextContent* text = TextContent::of(block);
    std::vector<DocNode>& nodes = text->document.nodes();
    std::vector<BlockNode> blocks;
    const QString imageId = image.id;
    blocks.push_back(std::move(image));
    QString activeId = imageId;
    // A document without paragraphs has nothing to cut, and the clamp below would get an upper
    // bound of -1, so the image simply goes after the block.
    if (nodes.empty()) {
        m_state.blocks().insertBlocks(index + 1, std::move(blocks), activeId, std::nullopt);
        return;
    }
    nodeIndex = std::clamp(nodeIndex, 0, int(nodes.size()) - 1);
    const DocNode& paragraph = nodes[std::size_t(nodeIndex)];
    auto [before, after] = cutAttributedTextAt(paragraph.text, offset);

    // What follows the cut moves to a new block: the rest of the paragraph, then the
    // paragraphs after it, in their order.
    std::vector<DocNode> moved;
    // With the cursor at the end of a paragraph nothing is left to carry over, and the new block
    // starts with the next paragraph instead of an empty one.
    const bool restOfParagraph = !after.text().isEmpty();
    if (restOfParagraph) {
        DocNode rest = paragraph;
        // The two halves need different node ids, because the first half keeps the original one.
        rest.id = paragraph.id + QStringLiteral("-after");
        rest.text = std::move(after);
        moved.push_back(std::move(rest));
    }
    for (std::size_t i = std::size_t(nodeIndex) + 1; i < nodes.size(); ++i)
        moved.push_back(nodes[i]);
    // If everything after the cut is blank, no second text block is made. The blank paragraphs are
    // still removed from the old block below.
    const bool anyText = std::any_of(moved.begin(), moved.end(), [](const DocNode& node) {
        return !node.text.text().isEmpty();
    });
    if (anyText) {
        const QString blockId = block.id;
        const qint64 t = m_state.blocks().freeStamp(
            m_state.blocks().nowMs(),
            {blockId + QStringLiteral("-after-%1"), blockId + QStringLiteral("-after-data-%1")});
        TextContent::Style style;
        style.fontSize = text->fontSize;
        auto rest = std::make_unique<TextContent>(
            blockId + QStringLiteral("-after-data-") + QString::number(t), std::move(moved), style);
        activeId = blockId + QStringLiteral("-after-") + QString::number(t);
        blocks.emplace_back(activeId, std::move(rest), BlockType::text);
    }
    {
        // The text before the cut, with its spans, stays where it was.
        const auto quiet = m_state.ignoringSelectionReports();
        // Copied before the document is edited, because paragraph refers to an element inside the
        // list being changed. The copy keeps the original id and its other properties.
        DocNode kept = paragraph;
        kept.text = std::move(before);
        const int last = nodeIndex;
        // Removing from the end backwards keeps the remaining indexes valid, including that of the
        // cut paragraph, which is replaced last.
        for (int i = text->document.size() - 1; i > last; --i)
            text->document.remove(i);
        text->document.replace(last, std::move(kept));
        text->document.endTransaction();
    }
    // Sent before the insertion, while the reference to the block still holds; adding blocks to
    // the page may move its elements.
    emit m_state.blockThumbnailStale(block.id);
    // activeId differs from the image id only when a text block was made for the remainder;
    // otherwise the image becomes active and no focus is requested.
    const bool split = activeId != imageId;
    m_state.blocks().insertBlocks(index + 1, std::move(blocks), activeId,
                                  split && focusAfter ? std::optional<QString>(activeId)
                                                      : std::nullopt);
}

// Stores each picked file first and touches the page only afterwards, so a store error returns
// before any block is added. All stored images share one block.
void EditorMedia::insertPickedImages(ImageStore& store, const QStringList& pickedPaths)
{
    if (m_state.isReadOnly() || !m_state.currentPage() || pickedPaths.isEmpty())
        return;
    if (pickedPaths.size() > kMaxImagesPerPick) {
        emit m_state.snackRequested(QStringLiteral("Adding image failed: at most %1 images at once")
                                        .arg(kMaxImagesPerPick));
        return;
    }
    QStringList paths;
    for (const QString& picked : pickedPaths) {
        // An oversized file is passed over without a message of its own; the user is told only if
        // no image is left at the end.
        if (QFileInfo(picked).size() > kMaxMediaPickBytes)
            continue;
        const QString name = QFileInfo(picked).fileName();
        const QString extension = name.contains(u'.') ? name.section(u'.', -1) : name;
        try {
            if (const auto stored = store.storePicked(std::nullopt, extension, picked);
                stored && !stored->isEmpty())
                paths << *stored;
        } catch (const std::exception& e) {
            qDebug().noquote() << "[_insertImage] failed: " + QString::fromUtf8(e.what());
            emit m_state.snackRequested(QStringLiteral("Adding image failed: ") +
                                        QString::fromUtf8(e.what()));
            return;
        }
    }
    if (paths.isEmpty()) {
        emit m_state.snackRequested(QStringLiteral("Could not read the selected image."));
        return;
    }
    const QString caption = pickedPaths.size() == 1
                                ? QFileInfo(pickedPaths.first()).fileName()
                                : QString::number(pickedPaths.size()) + QStringLiteral(" photos");

    // A missing active block and one that is not on this page both give -1, which sends the image
    // to the end of the page.
    const int active = m_state.activeBlockId() ? m_state.indexOnPage(*m_state.activeBlockId()) : -1;
    if (active < 0) {
        appendImageBlock(paths.first(), caption, paths);
        return;
    }
    BlockNode image = makeImageBlock(paths.first(), paths, caption, 150);
    const QString imageId = image.id;
    const BlockNode& activeBlock = m_state.currentPage()->nodes[std::size_t(active)];
    if (const TextContent* text = TextContent::of(activeBlock)) {
        int nodeIndex = 0;
        int offset = 0;
        const auto selection = m_state.activeSelection();
        // The cut follows the extent, the moving end of the selection. Without a selection, or
        // with an extent outside this document, both values stay 0 and the whole text moves below
        // the image.
        if (const int at = selection ? text->document.indexOf(selection->extentNodeId) : -1;
            at >= 0) {
            nodeIndex = at;
            offset = selection->extentOffset;
        }
        splitAroundImage(active, nodeIndex, offset, std::move(image), false);
        qDebug().noquote() << "[_insertImage] Image inserted at cursor position: " + imageId;
    } else {
        std::vector<BlockNode> blocks;
        blocks.push_back(std::move(image));
        m_state.blocks().insertBlocks(active + 1, std::move(blocks), imageId, std::nullopt);
        qDebug().noquote() << "[_insertImage] Image inserted after block: " + imageId;
    }
}

void EditorMedia::appendImageBlock(const QString& path, const QString& caption,
                                   const QStringList& imagePaths)
{
    if (m_state.isReadOnly() || !m_state.currentPage())
        return;
    BlockNode image = makeImageBlock(path, imagePaths, caption, 150);
    const QString id = image.id;
    std::vector<BlockNode> blocks;
    blocks.push_back(std::move(image));
    // The node count is the index just past the last block, so the image lands at the end.
    m_state.blocks().insertBlocks(int(m_state.currentPage()->nodes.size()), std::move(blocks), id,
                                  std::nullopt);
}

// Translates the drop position into a paragraph and an offset within it, then splits there. Drops
// on unknown blocks or on blocks without text are ignored.
void EditorMedia::onImageDroppedOnText(const QString& blockId, const QStringList& paths, int offset)
{
    if (paths.isEmpty() || m_state.isReadOnly())
        return;
    qDebug().noquote()
        << QStringLiteral("[_onImageDroppedOnText] Dropped %1 image(s) on block %2 at offset %3")
               .arg(paths.size())
               .arg(blockId)
               .arg(offset);
    const int index = m_state.indexOnPage(blockId);
    if (index < 0 || !TextContent::of(m_state.currentPage()->nodes[std::size_t(index)]))
        return;
    // The view reports a position in its whole text, where each paragraph ends with a break.
    const TextContent& text = *TextContent::of(m_state.currentPage()->nodes[std::size_t(index)]);
    int nodeIndex = 0;
    int rest = std::max(0, offset);
    const int count = text.document.size();
    // Each step subtracts the paragraph's length plus one for its break. With lengths 5 and 3,
    // offset 5 stays at the end of the first paragraph, 6 becomes 0 in the second and 8 becomes 2.
    // The last paragraph is never stepped past; any excess is clamped when the text is cut.
    while (nodeIndex < count - 1 &&
           rest > text.document.nodes()[std::size_t(nodeIndex)].text.length()) {
        rest -= text.document.nodes()[std::size_t(nodeIndex)].text.length() + 1;
        ++nodeIndex;
    }
    splitAroundImage(index, nodeIndex, rest,
                     makeImageBlock(paths.first(), paths, droppedImagesCaption(paths), 300), true);
}

void EditorMedia::insertPickedFile(ImageStore& store, const QString& pickedPath)
{
    if (m_state.isReadOnly() || !m_state.currentPage() || pickedPath.isEmpty())
        return;
    const QFileInfo info(pickedPath);
    std::optional<QString> stored;
    try {
        // A file above the limit leaves stored unset and so ends in the same message as one that
        // could not be read.
        if (info.size() <= kMaxMediaPickBytes)
            stored = store.storePicked(std::nullopt, info.suffix(), pickedPath);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[_insertFile] failed: " + QString::fromUtf8(e.what());
        emit m_state.snackRequested(QStringLiteral("Adding file failed: ") +
                                    QString::fromUtf8(e.what()));
        return;
    }
    if (!stored || stored->isEmpty()) {
        emit m_state.snackRequested(QStringLiteral("Could not read the selected file."));
        return;
    }
    const QString name = info.fileName();
    // Measured on the stored copy, which is the file the block points to.
    const qint64 size = QFileInfo(*stored).size();
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("file"),
        [&](const QString& id, const QString& contentId) {
            auto file = std::make_unique<FileContent>(contentId);
            file->filePath = *stored;
            file->fileName = name;
            file->sizeBytes = size;
            return BlockNode(id, std::move(file), BlockType::file);
        },
        false);
}

void EditorMedia::insertRecordedAudio(const QString& path)
{
    if (m_state.isReadOnly() || !m_state.currentPage() || path.isEmpty())
        return;
    const Timestamp now = m_state.clock().now();
    // Hour and minute are padded to two digits: 9:05 with a wav file gives "Recording 09:05.wav".
    const QString name = QStringLiteral("Recording %1:%2.%3")
                             .arg(now.hour(), 2, 10, QLatin1Char('0'))
                             .arg(now.minute(), 2, 10, QLatin1Char('0'))
                             .arg(QFileInfo(path).suffix());
    m_state.blocks().insertMade(
        m_state.blocks().ruleAIndex(), QStringLiteral("audio"),
        [&](const QString& id, const QString& contentId) {
            auto file = std::make_unique<FileContent>(contentId);
            // The block refers to the recording by this path, so the file has to stay where the
            // recorder wrote it.
            file->filePath = path;
            file->fileName = name;
            file->sizeBytes = 0;
            return BlockNode(id, std::move(file), BlockType::file);
        },
        false);
}

// Places the image after the active block and never splits text, unlike a picked image. Without an
// active block on the page it goes to the end.
void EditorMedia::insertImageAtActive(const QString& path, const QString& caption)
{
    if (m_state.isReadOnly() || !m_state.currentPage())
        return;
    const int active = m_state.activeBlockId() ? m_state.indexOnPage(*m_state.activeBlockId()) : -1;
    if (active < 0) {
        appendImageBlock(path, caption);
        return;
    }
    BlockNode image = makeImageBlock(path, {}, caption, 200);
    const QString id = image.id;
    std::vector<BlockNode> blocks;
    blocks.push_back(std::move(image));
    m_state.blocks().insertBlocks(active + 1, std::move(blocks), id, std::nullopt);
}

// An empty url means that generation itself failed; a url without usable bytes means that the
// download did. Only a picture that has been stored reaches the page.
void EditorMedia::insertGeneratedImage(ImageStore& store, const std::optional<QByteArray>& bytes,
                                       const QString& url, const QString& description)
{
    if (url.isEmpty()) {
        emit m_state.snackRequested(QStringLiteral("Image generation failed. Please try again."));
        return;
    }
    // The provider's address expires; the note keeps the picture itself.
    if (!bytes || bytes->isEmpty() || bytes->size() > kMaxMediaPickBytes) {
        emit m_state.snackRequested(
            QStringLiteral("Image generation failed: the picture could not be downloaded"));
        return;
    }
    // The type is read from the leading bytes, not from the url. WebP needs two checks, because
    // RIFF is a container shared with other formats and the "WEBP" mark sits at byte 8. Anything
    // unrecognised is stored as png.
    QString extension = QStringLiteral("png");
    if (bytes->startsWith("\xFF\xD8"))
        extension = QStringLiteral("jpg");
    else if (bytes->startsWith("RIFF") && bytes->mid(8, 4) == "WEBP")
        extension = QStringLiteral("webp");
    else if (bytes->startsWith("GIF8"))
        extension = QStringLiteral("gif");
    QString stored;
    try {
        stored = store.storeBytes(*bytes, extension);
    } catch (const std::exception& e) {
        emit m_state.snackRequested(QStringLiteral("Image generation failed: ") +
                                    QString::fromUtf8(e.what()));
        return;
    }
    insertImageAtActive(stored, description);
}

// The description is taken by value so that it survives the suspensions. The service and the store
// are held by reference and must outlive the coroutine.
QCoro::Task<> EditorMedia::generateImage(AiService& ai, ImageStore& store, QString description,
                                         MediaDownload download)
{
    description = description.trimmed();
    if (description.isEmpty() || m_state.isDisposed())
        co_return;
    // The editor can be destroyed during any co_await, so this guard is tested after each one
    // before a member is touched. It comes first in each condition because m_state is itself
    // reached through this object.
    const ObjectGuard alive(this);
    emit m_state.snackRequested(QStringLiteral("Generating image…"));
    const QString tier = co_await ai.getTier();
    if (!alive || m_state.isDisposed())
        co_return;
    const std::optional<QString> url = co_await ai.generateImage(description, tier);
    if (!alive || m_state.isDisposed())
        co_return;
    if (!url || url->isEmpty()) {
        // The service says why (no provider, no consent, no connection) when it knows.
        if (const auto& error = ai.lastError())
            emit m_state.snackRequested(QStringLiteral("Image generation failed: ") + *error);
        else
            emit m_state.snackRequested(
                QStringLiteral("Image generation failed. Please try again."));
        co_return;
    }
    std::optional<QByteArray> bytes;
    // Without a download function, or with an address that is not remote, bytes stays unset and
    // insertGeneratedImage reports that the picture could not be downloaded.
    if (download && ImageStore::isRemote(*url))
        bytes = co_await download(*url);
    if (!alive || m_state.isDisposed())
        co_return;
    insertGeneratedImage(store, bytes, *url, description);
}

// ---- Dictation

QCoro::Task<bool> UnsupportedSpeechRecognizer::initialize()
{
    co_return false;
}

void EditorMedia::setSpeechRecognizer(std::unique_ptr<SpeechRecognizer> recognizer)
{
    // Null is replaced by the unsupported recognizer, because startDictation calls through this
    // pointer without checking it.
    m_speech = recognizer ? std::move(recognizer) : std::make_unique<UnsupportedSpeechRecognizer>();
    // Readiness belonged to the previous recognizer; clearing it makes the next start initialize
    // the new one.
    m_speechReady = false;
}

// Works as a toggle: a call while listening only switches the state off, even if the note has
// become read-only.
QCoro::Task<> EditorMedia::startDictation()
{
    if (m_listening) {
        m_listening = false;
        emit listeningChanged();
        co_return;
    }
    if (m_state.isReadOnly())
        co_return;
    m_state.blocks().ensureActiveTextBlock();
    const ObjectGuard alive(this);
    // A successful initialization is remembered and not repeated. A failed one leaves the flag
    // false, so the next call tries again.
    if (!m_speechReady) {
        const bool ready = co_await m_speech->initialize();
        if (!alive || m_state.isDisposed())
            co_return;
        m_speechReady = ready;
    }
    if (!m_speechReady) {
        emit m_state.snackRequested(
            QStringLiteral("Dictation unavailable — allow microphone & speech access."));
        co_return;
    }
    m_listening = true;
    emit listeningChanged();
}

// ---- Recording

void EditorMedia::setAudioRecorder(std::unique_ptr<AudioRecorder> recorder)
{
    // The running recording must be ended by the recorder that started it, so this comes before
    // the swap. It may also add the finished audio to the page.
    if (m_recording)
        stopRecording();
    m_recorder = std::move(recorder);
}

// Each tick schedules the next, so the chain lasts as long as m_recording is true. The handle is
// kept to let stopRecording cancel a pending tick.
void EditorMedia::scheduleRecordingTick()
{
    m_recordingTicker = m_state.clock().schedule(std::chrono::seconds(1), this, [this] {
        // This tick has already fired, so its handle is dropped first and nobody cancels it later.
        m_recordingTicker.reset();
        if (!m_recording)
            return;
        ++m_recordingSeconds;
        emit recordingChanged();
        scheduleRecordingTick();
    });
}

void EditorMedia::toggleAudioRecording()
{
    // Stopping is tested before the read-only check, so a recording can still be ended after the
    // note becomes read-only.
    if (m_recording) {
        stopRecording();
        return;
    }
    if (m_state.isReadOnly())
        return;
    if (!m_recorder || !m_recorder->hasInput()) {
        emit m_state.snackRequested(QStringLiteral("No microphone found to record audio."));
        return;
    }
    const QString dir = m_recordingsDir.isEmpty() ? QDir::tempPath() : m_recordingsDir;
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/rec-") + QString::number(m_state.blocks().nowMs()) +
                         u'.' + m_recorder->extension();
    // A returned value is the error text; an empty optional means that recording has begun.
    if (const auto error = m_recorder->start(path)) {
        qDebug().noquote() << "[record] start failed: " + *error;
        m_recording = false;
        emit recordingChanged();
        emit m_state.snackRequested(QStringLiteral("Could not start recording: ") + *error);
        return;
    }
    // A tick still pending from an earlier run would start a second chain and count the seconds
    // twice.
    if (m_recordingTicker)
        m_state.clock().cancel(*m_recordingTicker);
    m_recording = true;
    m_recordingSeconds = 0;
    scheduleRecordingTick();
    emit recordingChanged();
}

// Ends the count, then the recorder, then informs listeners, and inserts the audio last. The flag
// is already false when recordingChanged is emitted, so listeners see the stopped state before the
// new block appears.
void EditorMedia::stopRecording()
{
    if (m_recordingTicker) {
        m_state.clock().cancel(*m_recordingTicker);
        m_recordingTicker.reset();
    }
    m_recording = false;
    // A missing recorder is treated like one that returns no path: it is logged, listeners are
    // still told, and no block is made.
    const std::optional<QString> path = m_recorder ? m_recorder->stop() : std::nullopt;
    if (!path)
        qDebug().noquote() << "[record] stop failed: no recording";
    emit recordingChanged();
    if (path && !path->isEmpty())
        insertRecordedAudio(*path);
}

} // namespace tavora::notes
