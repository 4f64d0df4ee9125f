/*
 * Records audio into a file with Qt Multimedia. The constructor picks the format, the first
 * start() builds the capture objects, and later recordings reuse them. m_path is set only while a
 * started recording has not been stopped, which is how stop() knows whether there is a file to
 * report. When the backend writes under another name, stop() arranges for the file to be moved to
 * the requested path.
 */
#include "qt_audio_recorder.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QUrl>
#include <memory>

namespace tavora::notes {

QtAudioRecorder::QtAudioRecorder()
{
    std::tie(m_format, m_extension) = chooseFormat();
}

QtAudioRecorder::~QtAudioRecorder()
{
    if (m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState)
        m_recorder->stop();
}

void QtAudioRecorder::ensureSession()
{
    if (m_session)
        return;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_input = std::make_unique<QAudioInput>();
    m_recorder = std::make_unique<QMediaRecorder>();
    // The session does not own the input or the recorder. The members are destroyed in reverse
    // order of declaration, so both go before the session.
    m_session->setAudioInput(m_input.get());
    m_session->setRecorder(m_recorder.get());
}

std::pair<QMediaFormat, QString> QtAudioRecorder::chooseFormat()
{
    const auto encodes = [](QMediaFormat::FileFormat file, QMediaFormat::AudioCodec codec) {
        QMediaFormat format(file);
        return format.supportedAudioCodecs(QMediaFormat::Encode).contains(codec);
    };
    const std::pair<QMediaFormat::FileFormat, QMediaFormat::AudioCodec> tries[] = {
        {QMediaFormat::MPEG4, QMediaFormat::AudioCodec::AAC},
        {QMediaFormat::Ogg, QMediaFormat::AudioCodec::Opus},
        {QMediaFormat::Ogg, QMediaFormat::AudioCodec::Vorbis},
    };
    // Matched to the tries by index, so both arrays and the loop's limit must change together.
    const QString extensions[] = {QStringLiteral("m4a"), QStringLiteral("ogg"),
                                  QStringLiteral("ogg")};
    for (int i = 0; i < 3; ++i) {
        if (encodes(tries[i].first, tries[i].second)) {
            QMediaFormat format(tries[i].first);
            format.setAudioCodec(tries[i].second);
            return {format, extensions[i]};
        }
    }
    // The last resort, returned without asking the backend.
    QMediaFormat wave(QMediaFormat::Wave);
    wave.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    return {wave, QStringLiteral("wav")};
}

bool QtAudioRecorder::hasInput() const
{
    return !QMediaDevices::audioInputs().isEmpty();
}

std::optional<QString> QtAudioRecorder::start(const QString& path)
{
    ensureSession();
    // Chosen anew for each recording, so a changed system default takes effect.
    m_input->setDevice(QMediaDevices::defaultAudioInput());
    m_recorder->setMediaFormat(m_format);
    m_recorder->setAudioBitRate(128000);
    m_recorder->setAudioSampleRate(44100);
    m_recorder->setAudioChannelCount(2);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_recorder->record();
    // Catches an error that is present as soon as record() returns. m_path stays unset on this
    // path, so a following stop() reports no file.
    if (m_recorder->error() != QMediaRecorder::NoError) {
        const QString error = m_recorder->errorString();
        m_recorder->stop();
        // An empty message is replaced because the caller takes any returned text as the failure's
        // reason.
        return error.isEmpty() ? QStringLiteral("the recorder refused to start") : error;
    }
    m_path = path;
    return std::nullopt;
}

std::optional<QString> QtAudioRecorder::stop()
{
    if (!m_path)
        return std::nullopt;
    const QString requested = *m_path;
    // Cleared first, so a second stop() returns nothing.
    m_path.reset();
    m_recorder->stop();
    const QString actual = m_recorder->actualLocation().toLocalFile();
    if (actual.isEmpty() || actual == requested)
        return requested;
    // The media backend may add a suffix of its own (Ogg audio ends as ".ogv", which reads
    // as video); put the file where it was asked for once it is written.
    const auto putBack = [actual, requested] {
        // QFile::rename() does not overwrite, so a file already at the requested path has to go
        // first.
        QFile::remove(requested);
        QFile::rename(actual, requested);
    };
    if (m_recorder->recorderState() == QMediaRecorder::StoppedState) {
        putBack();
    } else {
        // The connection exists only after the handler is made, so both share it through a
        // pointer, which lets the handler disconnect itself.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged,
                                 m_recorder.get(),
                                 [once, putBack](QMediaRecorder::RecorderState state) {
                                     if (state != QMediaRecorder::StoppedState)
                                         return;
                                     // Without this, the handler would run again when a later
                                     // recording stops and move files for the old path.
                                     QObject::disconnect(*once);
                                     putBack();
                                 });
    }
    // Returned without waiting: if the recorder is still finishing, the file reaches this path
    // only when the handler runs.
    return requested;
}

} // namespace tavora::notes
