#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/clock.h"
#include "src/features/notes/model/document_model.h"

namespace tavora {
class AiService;
} // namespace tavora

namespace tavora::notes {

class ImageStore;
class NotesEditorState;

// The platform's speech-to-text service for dictation.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    // Whether this platform has a service at all; the dictation button is hidden without.
    virtual bool isSupported() const = 0;
    // Readies the service (asks for the microphone where needed); whether it can listen.
    virtual QCoro::Task<bool> initialize() = 0;
};

// No speech-to-text service exists on Linux: nothing initialises.
class UnsupportedSpeechRecognizer final : public SpeechRecognizer {
public:
    bool isSupported() const override { return false; }
    QCoro::Task<bool> initialize() override;
};

// Records audio into a file for the editor. The Qt Multimedia one lives with the screen;
// tests hand in their own.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;
    // Whether there is an audio input to record from.
    virtual bool hasInput() const = 0;
    // The file extension (without the dot) recordings get, chosen from what can be encoded.
    virtual QString extension() const = 0;
    // Starts writing `path`; the error text when that is not possible.
    virtual std::optional<QString> start(const QString& path) = 0;
    // Stops and returns the path written; none when nothing was recorded.
    virtual std::optional<QString> stop() = 0;
};

// Pictures, files and recordings put into the current page, and dictation.
class EditorMedia : public QObject {
    Q_OBJECT
public:
    explicit EditorMedia(NotesEditorState& state);
    ~EditorMedia() override;

    // Picked images, each copied into the store; one image block at the caret of the active
    // text block (split there), after another active block, else at the end of the page.
    void insertPickedImages(ImageStore& store, const QStringList& pickedPaths);
    // An image block at the end of the current page; `imagePaths` empty: the path alone.
    void appendImageBlock(const QString& path, const QString& caption,
                          const QStringList& imagePaths = {});
    // The canvas dropped images onto a text block at a character offset of its paragraph.
    void onImageDroppedOnText(const QString& blockId, const QStringList& paths, int offset);
    // A picked file, copied into the store, as a file block after the active block.
    void insertPickedFile(ImageStore& store, const QString& pickedPath);
    void insertRecordedAudio(const QString& path);
    // After the active block (height 200), else appended.
    void insertImageAtActive(const QString& path, const QString& caption);
    // An AI picture: the bytes at its address are stored once, so the note keeps its own
    // copy. Snacks on failure.
    void insertGeneratedImage(ImageStore& store, const std::optional<QByteArray>& bytes,
                              const QString& url, const QString& description);
    // Fetches the bytes at an address; none when that fails.
    using MediaDownload = std::function<QCoro::Task<std::optional<QByteArray>>(QString url)>;
    // Asks the AI service for a picture of the description and inserts its downloaded copy.
    // Answers that arrive after the editor closed are dropped.
    QCoro::Task<> generateImage(AiService& ai, ImageStore& store, QString description,
                                MediaDownload download);

    // Recording. Without a recorder nothing can be recorded.
    void setAudioRecorder(std::unique_ptr<AudioRecorder> recorder);
    AudioRecorder* audioRecorder() const { return m_recorder.get(); }
    bool isRecording() const { return m_recording; }
    int recordingSeconds() const { return m_recordingSeconds; }
    void toggleAudioRecording();
    // Where recordings go; set by the screen to the App's documents directory.
    void setRecordingsDir(const QString& dir) { m_recordingsDir = dir; }

    // Dictation; the recogniser defaults to the unsupported one.
    void setSpeechRecognizer(std::unique_ptr<SpeechRecognizer> recognizer);
    bool dictationSupported() const { return m_speech->isSupported(); }
    bool isListening() const { return m_listening; }
    // Makes sure a text block is active, then readies the recogniser; says so when it cannot.
    QCoro::Task<> startDictation();

signals:
    // Recording started or stopped, or its seconds went on.
    void recordingChanged();
    void listeningChanged();

private:
    NotesEditorState& m_state;
    std::unique_ptr<AudioRecorder> m_recorder;
    bool m_recording = false;
    int m_recordingSeconds = 0;
    std::optional<Clock::TimerId> m_recordingTicker;
    QString m_recordingsDir;
    std::unique_ptr<SpeechRecognizer> m_speech = std::make_unique<UnsupportedSpeechRecognizer>();
    bool m_speechReady = false;
    bool m_listening = false;
    void scheduleRecordingTick();
    void stopRecording();
    // Cuts the given text block at `offset` of its paragraph `nodeIndex` and puts `image`
    // after it; the text behind (the rest of that paragraph with its spans, and the
    // paragraphs after it) becomes a new block that is made active.
    void splitAroundImage(int index, int nodeIndex, int offset, BlockNode image, bool focusAfter);
    BlockNode makeImageBlock(const QString& path, const QStringList& paths, const QString& caption,
                             double height);
};

} // namespace tavora::notes
