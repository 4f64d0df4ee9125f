/*
 * Plays real resources through the Qt player and runs the event loop by hand until loading shows
 * in isLoaded, or enough time has passed to say it does not.
 */
#include "src/shared/services/qt_sound_effect_player.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace tavora {
namespace {

// Loading happens in the background: wait for it to settle either way.
bool becomesLoaded(const QtSoundEffectPlayer& player)
{
    // A failed load is not told apart from a slow one: false comes after the full 20 seconds.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (player.isLoaded())
            return true;
    }
    return false;
}

TEST(QtSoundEffectPlayerTest, TheAssistantsEffectsLoadFromTheAppsResources)
{
    for (const char* name : {MirelAudioService::kCorrectSound, MirelAudioService::kCardFlipSound}) {
        // A fresh player for each name, so the first sound's loaded state cannot pass for the
        // second's.
        QtSoundEffectPlayer player;
        const QString path = MirelAudioService::assetPath(QString::fromLatin1(name));
        EXPECT_EQ(QtSoundEffectPlayer::sourceFor(path).toString(), QStringLiteral("qrc") + path);
        player.play(path);
        EXPECT_TRUE(becomesLoaded(player)) << name;
        player.stop();
    }
}

TEST(QtSoundEffectPlayerTest, AMissingResourceIsNeverLoaded)
{
    QtSoundEffectPlayer player;
    EXPECT_FALSE(player.isLoaded());
    player.play(QStringLiteral(":/lib/assets/none.wav"));
    // Gives the background load some turns of the event loop before concluding that it failed.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(player.isLoaded());
}

} // namespace
} // namespace tavora
