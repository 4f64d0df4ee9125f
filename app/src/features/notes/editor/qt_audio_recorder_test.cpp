/*
 * Checks that the chosen extension, container and codec belong together, and that stopping an
 * unused recorder reports no file. It needs no audio input, since nothing is recorded.
 */
#include <gtest/gtest.h>

#include "qt_audio_recorder.h"

namespace tavora::notes {
namespace {

TEST(QtAudioRecorderTest, TheExtensionMatchesAFormatTheBackendCanWrite)
{
    const auto [format, extension] = QtAudioRecorder::chooseFormat();
    const QHash<QString, QMediaFormat::FileFormat> containers = {
        {QStringLiteral("m4a"), QMediaFormat::MPEG4},
        {QStringLiteral("ogg"), QMediaFormat::Ogg},
        {QStringLiteral("wav"), QMediaFormat::Wave},
    };
    ASSERT_TRUE(containers.contains(extension)) << extension.toStdString();
    EXPECT_EQ(format.fileFormat(), containers.value(extension));
    // WAV is left out because chooseFormat() falls back to it without asking the backend.
    if (extension != QLatin1String("wav")) {
        QMediaFormat probe(format.fileFormat());
        EXPECT_TRUE(probe.supportedAudioCodecs(QMediaFormat::Encode).contains(format.audioCodec()));
    }

    // Stopping without a recording gives no file to insert.
    QtAudioRecorder recorder;
    EXPECT_EQ(recorder.extension(), extension);
    EXPECT_EQ(recorder.stop(), std::nullopt);
}

} // namespace
} // namespace tavora::notes
