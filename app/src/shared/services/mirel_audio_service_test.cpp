/*
 * Tests the audio service through a player that writes each call into a list, so the order of
 * stops and plays can be compared exactly. The service owns the player, while the list stays with
 * the test and is read after each step. The last test leaves the player out and inspects the bytes
 * of the built-in sound resources instead.
 */
#include "src/shared/services/mirel_audio_service.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tavora {
namespace {

// Notes what it is told, as "stop" and "play <path>".
class RecordingPlayer final : public SoundEffectPlayer {
public:
    // The log is held by reference and must outlive the player; the tests declare it before the
    // service, so it is destroyed after it.
    explicit RecordingPlayer(QStringList& log, bool broken = false) : m_log(log), m_broken(broken)
    {
    }
    void stop() override { m_log.append(QStringLiteral("stop")); }
    void play(const QString& path) override
    {
        // Throws before logging, as a device that fails on play but still accepts stop.
        if (m_broken)
            throw std::runtime_error("no audio device");
        m_log.append(QStringLiteral("play ") + path);
    }

private:
    QStringList& m_log;
    bool m_broken;
};

// The expected paths are spelled out instead of built with assetPath, so a change to the folder or
// ending there makes these tests fail.
const QString kChime =
    QStringLiteral("play :/lib/assets/mirel_pure/audio/sfx_scroll_illuminates.wav");
const QString kTurn = QStringLiteral("play :/lib/assets/mirel_pure/audio/sfx_card_turn.wav");

TEST(MirelAudioServiceTest, EffectsPlayOnlyWithTheAssistantsDesign)
{
    QStringList log;
    MirelAudioService audio(std::make_unique<RecordingPlayer>(log));
    EXPECT_FALSE(audio.isEnabled());
    audio.correct();
    audio.cardFlip();
    EXPECT_TRUE(log.isEmpty());

    audio.setTheme(QStringLiteral("mirel_pure"));
    EXPECT_TRUE(audio.isEnabled());
    audio.correct();
    // The stop comes first even though nothing was playing: the service does not track whether a
    // sound is still running.
    EXPECT_EQ(log, QStringList({"stop", kChime}));

    // Another design silences what plays at once, and what would come.
    log.clear();
    audio.setTheme(QStringLiteral("mirel_minimal"));
    EXPECT_FALSE(audio.isEnabled());
    EXPECT_EQ(log, QStringList({"stop"}));
    audio.correct();
    EXPECT_EQ(log, QStringList({"stop"}));
}

TEST(MirelAudioServiceTest, ANewEffectCutsOffThePreviousOne)
{
    QStringList log;
    MirelAudioService audio(std::make_unique<RecordingPlayer>(log));
    audio.setTheme(QStringLiteral("mirel_pure"));
    audio.cardFlip();
    audio.cardFlip();
    EXPECT_EQ(log, QStringList({"stop", kTurn, "stop", kTurn}));
}

TEST(MirelAudioServiceTest, APlayerThatFailsOrNoPlayerMakesNoSoundAndNoError)
{
    QStringList log;
    MirelAudioService broken(std::make_unique<RecordingPlayer>(log, true));
    broken.setTheme(QStringLiteral("mirel_pure"));
    EXPECT_NO_THROW(broken.correct());
    // With no player given, the service puts in its silent one, so the calls need no null check.
    MirelAudioService silent;
    silent.setTheme(QStringLiteral("mirel_pure"));
    EXPECT_NO_THROW(silent.cardFlip());
}

TEST(MirelAudioServiceTest, BothEffectsAreBuiltIntoTheApp)
{
    for (const char* name : {MirelAudioService::kCorrectSound, MirelAudioService::kCardFlipSound}) {
        QFile file(MirelAudioService::assetPath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray bytes = file.readAll();
        // A plain WAV header takes 44 bytes; requiring more ensures there are samples for the
        // checks below.
        ASSERT_GT(bytes.size(), 44) << name;
        EXPECT_EQ(bytes.left(4), "RIFF") << name;
        // Bytes 0 to 3 hold "RIFF" and 4 to 7 a size, so the format names start at offset 8.
        EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ") << name;
        // A tenth of a second at least of 16-bit mono at 22,050 Hz, and not all silence.
        EXPECT_GT(bytes.size() - 44, 4410) << name;
        EXPECT_GT(bytes.mid(44).count('\0'), 0);
        // Silent 16-bit samples are zero bytes throughout, which would make the count equal to the
        // whole data size.
        EXPECT_LT(bytes.mid(44).count('\0'), (bytes.size() - 44) / 2) << name;
    }
}

} // namespace
} // namespace tavora
