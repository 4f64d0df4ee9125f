/*
 * Checks the cues through two fakes that write to logs owned by the fixture: one holds each sound
 * with its player, path and volume, the other the pulses in order. make() wires a new object to
 * these logs; a test then calls cues and compares the logs with the expected pool order, volumes
 * and on/off behaviour. Combo volumes and labels are checked directly, without an object.
 */
#include "game_feedback.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include "src/core/preferences.h"

namespace tavora::games {
namespace {

struct Played {
    int player;
    QString path;
    double volume;
};

// Logs a play with the volume last set, so a logged 0.5 proves that setVolume() ran before play().
// The log is held by reference and has to outlive the player.
class RecordingPlayer final : public GameSoundPlayer {
public:
    RecordingPlayer(int index, std::vector<Played>& log) : m_index(index), m_log(log) {}
    // Counted apart from the log, since stop() also runs before a player's first sound.
    void stop() override { ++stops; }
    void setVolume(double volume) override { m_volume = volume; }
    void play(const QString& path) override { m_log.push_back({m_index, path, m_volume}); }
    int stops = 0;

private:
    int m_index;
    double m_volume = 1;
    std::vector<Played>& m_log;
};

class CountingHaptics final : public Haptics {
public:
    explicit CountingHaptics(std::vector<Pulse>& log) : m_log(log) {}
    void fire(Pulse pulse) override { m_log.push_back(pulse); }
    bool isSupported() const override { return false; }

private:
    std::vector<Pulse>& m_log;
};

class GameFeedbackTest : public ::testing::Test {
protected:
    std::unique_ptr<GameFeedback> make()
    {
        return std::make_unique<GameFeedback>(
            prefs, std::make_unique<CountingHaptics>(pulses),
            [this](int i) { return std::make_unique<RecordingPlayer>(i, played); });
    }
    // Declared before prefs, whose path is built from it: members are initialised in this order
    // and destroyed in reverse, so the directory outlasts prefs.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("prefs.ini"))};
    std::vector<Played> played;
    std::vector<Haptics::Pulse> pulses;
};

TEST_F(GameFeedbackTest, FourPlayersTakenInTurn)
{
    auto feedback = make();
    feedback->load();
    feedback->tap();
    feedback->place();
    feedback->correct();
    feedback->wrong();
    feedback->win();
    // Ends the test on a wrong size, as the loop below indexes five entries.
    ASSERT_EQ(played.size(), 5u);
    // Five cues over four slots: the index runs from 0 to 3 and wraps to 0.
    const int players[] = {0, 1, 2, 3, 0};
    const char* names[] = {"mg_tap", "mg_place", "mg_correct", "mg_wrong", "mg_win"};
    // tap() and place() pass their own volume; the other three take the default of 1.0.
    const double volumes[] = {0.5, 0.85, 1.0, 1.0, 1.0};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(played[i].player, players[i]);
        EXPECT_EQ(played[i].path, GameFeedback::assetPath(QString::fromLatin1(names[i])));
        EXPECT_DOUBLE_EQ(played[i].volume, volumes[i]);
    }
    // The fifth cut off the first: it was stopped before playing again.
    EXPECT_EQ(static_cast<RecordingPlayer*>(feedback->player(0))->stops, 2);
    using P = Haptics::Pulse;
    EXPECT_EQ(pulses, (std::vector<P>{P::selectionClick, P::selectionClick, P::lightImpact,
                                      P::heavyImpact, P::mediumImpact}));
}

TEST_F(GameFeedbackTest, ComboVolumeAndLabels)
{
    EXPECT_DOUBLE_EQ(GameFeedback::comboVolume(0), 0.6);
    EXPECT_DOUBLE_EQ(GameFeedback::comboVolume(1), 0.7);
    EXPECT_DOUBLE_EQ(GameFeedback::comboVolume(4), 1.0);
    EXPECT_DOUBLE_EQ(GameFeedback::comboVolume(9), 1.0);
    // A null text marks a count that must give no label. The multiplication sign is outside ASCII,
    // hence fromUtf8 below.
    const std::pair<int, const char*> labels[] = {
        {0, nullptr},    {1, nullptr},    {2, "NICE!"},     {3, "3 IN A ROW!"},
        {4, "ON FIRE!"}, {5, "COMBO ×5"}, {12, "COMBO ×12"}};
    for (const auto& [n, label] : labels) {
        const auto got = comboLabelFor(n);
        if (label)
            EXPECT_EQ(got, QString::fromUtf8(label)) << n;
        else
            EXPECT_FALSE(got) << n;
    }
}

TEST_F(GameFeedbackTest, SwitchedOffSoundsStillPulse)
{
    // Stored before load(), the one place where the switch is read.
    prefs.setBool(QString::fromLatin1(GameFeedback::kEnabledKey), false);
    auto feedback = make();
    feedback->load();
    feedback->win();
    feedback->combo(3);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(pulses.size(), 2u);
    // Read once per run: a later change is not seen.
    prefs.setBool(QString::fromLatin1(GameFeedback::kEnabledKey), true);
    feedback->load();
    feedback->tap();
    EXPECT_TRUE(played.empty());
}

} // namespace
} // namespace tavora::games
