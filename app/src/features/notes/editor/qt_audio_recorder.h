#pragma once

#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <memory>

#include "notes_editor_state.h"

namespace tavora::notes {

// Records from the default audio input with Qt Multimedia: AAC in ".m4a" where the backend
// can encode it, else Ogg (Opus or Vorbis), else WAV.
class QtAudioRecorder final : public AudioRecorder {
public:
    QtAudioRecorder();
    ~QtAudioRecorder() override;

    bool hasInput() const override;
    QString extension() const override { return m_extension; }
    std::optional<QString> start(const QString& path) override;
    std::optional<QString> stop() override;

    // The format and extension recordings get from the codecs the backend can encode.
    static std::pair<QMediaFormat, QString> chooseFormat();

private:
    // Made on the first recording: an editor that never records builds no media pipeline.
    void ensureSession();

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    QMediaFormat m_format;
    QString m_extension;
    std::optional<QString> m_path;
};

} // namespace tavora::notes
