// The focus feature's pieces without a page: the ambient player, the shield client, the
// animation frames, the tray's texts and the settings draft.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ambient_audio_controller.h"
#include "ambient_catalogue.h"
#include "focus_page_rules.h"
#include "focus_painters.h"
#include "focus_session_provider.h"
#include "focus_settings_sheet.h"
#include "focus_shield_client.h"
#include "focus_time.h"
#include "src/core/method_channel.h"
#include "tests/support/test_support.h"

using namespace std::chrono_literals;

namespace tavora::focus {
namespace {

// A player that records what it was asked and fails when told to.
class FakePlayer final : public AmbientPlayer {
public:
    // Each fake adds itself to the list on creation and takes itself out on destruction, so the
    // list's size is the number of players now alive, not of those ever made.
    explicit FakePlayer(std::vector<FakePlayer*>& alive) : m_alive(alive) { alive.push_back(this); }
    ~FakePlayer() override { std::erase(m_alive, this); }
    void start(const QString& source) override
    {
        // Starting reports nothing back: it notes the source and marks the player as looping. A
        // failure comes when a test calls fail().
        started = source;
        looping = true;
    }
    void stop() override { looping = false; }
    void fail(const QString& reason = QStringLiteral("no device")) { emit failed(reason); }

    QString started;
    bool looping = false;

private:
    std::vector<FakePlayer*>& m_alive;
};

class AmbientTest : public ::testing::Test {
protected:
    AmbientTest()
        : controller([this] {
              // Counts every player the factory has made, which the list of living players cannot
              // show once one has replaced another.
              ++made;
              return std::make_unique<FakePlayer>(players);
          })
    {
        QObject::connect(&controller, &AmbientAudioController::changed, [this] { ++notes; });
    }
    // The cast holds because the factory above makes nothing but FakePlayer. Call this while a
    // sound plays, since the tests use the result without checking it.
    FakePlayer* current() const { return static_cast<FakePlayer*>(controller.player()); }
    int looping() const
    {
        return int(std::count_if(players.begin(), players.end(),
                                 [](const FakePlayer* p) { return p->looping; }));
    }

    // Declared before the controller, and so destroyed after it: a player still held by the
    // controller erases itself from this list as it goes.
    std::vector<FakePlayer*> players;
    int made = 0;
    AmbientAudioController controller;
    int notes = 0;
};

TEST_F(AmbientTest, OneSoundLoopsAtATimeAndTheLastChoiceWins)
{
    for (const QString& id : {QStringLiteral("calming_rain"), QStringLiteral("river"),
                              QStringLiteral("calming_rain"), QStringLiteral("wind")})
        controller.play(id);
    EXPECT_EQ(players.size(), 1u);
    EXPECT_EQ(looping(), 1);
    EXPECT_TRUE(controller.playing());
    EXPECT_EQ(controller.currentTrack(), "wind");
    EXPECT_EQ(current()->started, "qrc:/lib/assets/ambient_sounds/audio/wind.wav");
    // Four plays give four notes, the repeated "calming_rain" included. No events are run before
    // this check, so the signal is sent within play() itself.
    EXPECT_EQ(notes, 4);

    // The same sound again starts afresh with a new player.
    const int before = made;
    // The living count is 1 whether the player is kept or replaced, so the proof of a fresh start
    // is `made` going up by one.
    controller.play(QStringLiteral("wind"));
    EXPECT_EQ(made, before + 1);
    EXPECT_EQ(players.size(), 1u);

    // Stopping does more than silence the player: the list is empty straight afterwards, so the
    // player has been destroyed.
    controller.stop();
    EXPECT_TRUE(players.empty());
    EXPECT_FALSE(controller.playing());
    EXPECT_EQ(controller.currentTrack(), "");
    // Stopping with nothing playing only tells the listeners.
    const int seen = notes;
    controller.stop();
    EXPECT_EQ(notes, seen + 1);
}

TEST_F(AmbientTest, AFailedStartShowsTheSoundAsStoppedAndAStaleFailureChangesNothing)
{
    controller.play(QStringLiteral("thunder"));
    FakePlayer* first = current();
    // No events run between this failure and the next play(), so a failure delivered through the
    // event loop is still waiting when "river" takes over. The drain below then lets it arrive.
    first->fail();
    // A replaced player's failure comes too late to matter.
    controller.play(QStringLiteral("river"));
    test::drainEvents();
    EXPECT_TRUE(controller.playing());
    EXPECT_EQ(controller.currentTrack(), "river");

    QStringList failures;
    QObject::connect(&controller, &AmbientAudioController::playFailed,
                     [&](const QString& track, const QString& reason) {
                         // The signal carries the track's id and a raw reason; failureMessage
                         // turns the reason into the sentence shown to the user.
                         failures << track + u':' + AmbientAudioController::failureMessage(reason);
                     });
    current()->fail(QString::fromLatin1(AmbientAudioController::kNoOutput));
    // Waits instead of checking at once, since the controller need not have dealt with the failure
    // by the time fail() returns.
    ASSERT_TRUE(test::runUntil([&] { return !controller.playing(); }));
    EXPECT_EQ(controller.currentTrack(), "");
    EXPECT_TRUE(players.empty());
    // The stale failure of "thunder" was not told; the one of "river" is, for the user.
    EXPECT_EQ(failures, QStringList{"river:No sound can play: this computer has no audio output."});
    // A reason with no sentence of its own falls back to this general one, and its raw text is
    // left out.
    EXPECT_EQ(AmbientAudioController::failureMessage(QStringLiteral("decoder gone")),
              "This sound could not play.");

    // An id outside the catalogue never becomes a path, and is refused without touching what
    // plays.
    controller.play(QStringLiteral("../../etc/passwd"));
    EXPECT_FALSE(controller.playing());
    EXPECT_TRUE(players.empty());
    // The second half of the refusal needs a sound that plays: the same bad id must then leave the
    // track, the living player and the count of notes as they were.
    controller.play(QStringLiteral("wind"));
    const int seen = notes;
    controller.play(QStringLiteral("../../etc/passwd"));
    EXPECT_EQ(controller.currentTrack(), "wind");
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(current()->looping);
    EXPECT_EQ(notes, seen);
}

TEST(AmbientCatalogue, TwentySixSoundsWithLabelsAndDescriptions)
{
    const QStringList& ids = ambientSoundIds();
    // An assertion that ends the test, because first() and last() below may not be called on an
    // empty list.
    ASSERT_EQ(ids.size(), 26);
    EXPECT_EQ(ids.first(), "mirel_library");
    EXPECT_EQ(ids.last(), "wind");
    for (const QString& id : ids) {
        // Names the id in a failure message; without it a failure in the loop would not tell which
        // sound is at fault.
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(ambientSoundDescription(id).isEmpty());
        EXPECT_TRUE(ambientSoundSource(id).endsWith(id + QStringLiteral(".wav")));
    }
    EXPECT_EQ(ambientSoundLabel(QStringLiteral("mirel_chamber")), "Mirel Chamber");
    EXPECT_EQ(ambientSoundLabel(QStringLiteral("gamma_waves_rain")), "Gamma Waves Rain");
    // Labels come out as the id's words split at the underscores, each with a capital, small words
    // such as "at" included.
    EXPECT_EQ(ambientSoundLabel(QStringLiteral("frogs_at_night")), "Frogs At Night");
    EXPECT_EQ(ambientSoundDescription(QStringLiteral("nope")), "");
}

// ---- The shield over its channel

class ShieldTest : public ::testing::Test {
protected:
    // The shield is built from the channels and the clock, so both must stay declared above it.
    ShieldTest() : shield(channels, clock) {}
    void answer(std::function<MethodResult(const MethodCall&)> reply)
    {
        channels.setHandler(QString::fromLatin1(kFocusShieldChannel),
                            [this, reply](const MethodCall& call, MethodReply send) {
                                // The call is recorded before the reply goes out, so `calls` keeps
                                // the order of arrival and already holds a call when its answer is
                                // read.
                                calls.append(call);
                                send(reply(call));
                            });
    }

    MethodChannels channels;
    // The clock stands still until a test advances it, which lets an expiry time be compared
    // exactly.
    FakeClock clock{Timestamp::fromParts(2026, 1, 1, 12, 0)};
    ChannelFocusShield shield;
    QList<MethodCall> calls;
};

TEST_F(ShieldTest, WithoutAHandlerEverythingIsUnsupportedAndNothingIsPicked)
{
    EXPECT_FALSE(test::await(shield.isSupported()));
    EXPECT_EQ(test::await(shield.authorizationStatus()), FocusShieldAuthorization::unsupported);
    EXPECT_EQ(test::await(shield.requestIndividualAuthorization()),
              FocusShieldAuthorization::unsupported);
    EXPECT_TRUE(test::await(shield.presentPicker()).isEmpty());
    EXPECT_TRUE(test::await(shield.currentSelection()).isEmpty());
    // Neither call has a result to check; what counts is that both finish without a handler
    // instead of hanging or throwing.
    test::await(shield.start());
    test::await(shield.stop());

    // The session then offers no shield: setting one up says so.
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.ini"));
    // The provider gets a plain pointer to a member of the fixture, so it must not delete the
    // shield. Being local, it is gone before the shield is.
    FocusSessionProvider provider(clock, prefs, &shield);
    test::drainEvents();
    EXPECT_FALSE(provider.shieldSupported());
    EXPECT_EQ(
        test::await(provider.setUpShield()),
        std::optional<QString>(QStringLiteral("Focus Shield is not available on this device.")));
}

TEST_F(ShieldTest, RepliesAreReadAndErrorsFallBack)
{
    answer([](const MethodCall& call) {
        if (call.method == u"isSupported")
            return MethodResult::success(true);
        if (call.method == u"authorizationStatus")
            return MethodResult::success(QStringLiteral("authorized"));
        // An error reply ends as `denied`, whereas a channel without a handler gives
        // `unsupported`, as the test above shows.
        if (call.method == u"requestAuthorization")
            return MethodResult::error(QStringLiteral("E"), QStringLiteral("no"));
        // 2.9 is cut to 2, not rounded to 3, and the category count left out of the map is read as
        // 0.
        if (call.method == u"presentPicker")
            return MethodResult::success(QVariantMap{{QStringLiteral("appCount"), 2.9},
                                                     {QStringLiteral("webDomainCount"), 3}});
        return MethodResult::success();
    });
    EXPECT_TRUE(test::await(shield.isSupported()));
    EXPECT_EQ(test::await(shield.authorizationStatus()), FocusShieldAuthorization::authorized);
    EXPECT_EQ(test::await(shield.requestIndividualAuthorization()),
              FocusShieldAuthorization::denied);
    const FocusShieldSelection picked = test::await(shield.presentPicker());
    EXPECT_EQ(picked.appCount, 2);
    EXPECT_EQ(picked.categoryCount, 0);
    EXPECT_EQ(picked.webDomainCount, 3);
    // This method gets a success without a value, which counts as an empty selection and not as a
    // reply of the wrong shape.
    EXPECT_TRUE(test::await(shield.currentSelection()).isEmpty());
    test::await(shield.start());
    ASSERT_EQ(calls.last().method, "start");
    // The clock's microseconds divided by 1000 give milliseconds, and 10800 seconds add 10,800,000
    // of them: a start without arguments expires three hours from now.
    EXPECT_EQ(calls.last().arguments.toMap().value("expiresAtMillis").toLongLong(),
              clock.nowUtc().microsecondsSinceEpoch() / 1000 + 10800LL * 1000);
    // Index 2 is the third call, after isSupported and authorizationStatus. It depends on the
    // order above and on each of those making a single channel call.
    EXPECT_EQ(calls[2].arguments.toMap().value("member").toString(), "individual");
}

TEST_F(ShieldTest, RepliesOfTheWrongShapeReachTheCaller)
{
    // An error reply is turned into a fallback value, but a success with the wrong type throws: 7
    // is no status name and "x" is no count.
    answer([](const MethodCall& call) {
        if (call.method == u"authorizationStatus")
            return MethodResult::success(7);
        return MethodResult::success(
            QVariantMap{{QStringLiteral("appCount"), QStringLiteral("x")}});
    });
    EXPECT_THROW(test::await(shield.authorizationStatus()), FocusShieldReplyError);
    EXPECT_THROW(test::await(shield.presentPicker()), FocusShieldReplyError);
}

// ---- Frames, the ring and the scenes

TEST(FocusAnimations, FramesFollowTheProgress)
{
    const auto grok = focusAnimSpec(FocusAnim::grok);
    const auto owl = focusAnimSpec(FocusAnim::owl);
    ASSERT_TRUE(grok && owl);
    EXPECT_FALSE(focusAnimSpec(FocusAnim::ring));
    // The index is the progress times the last index, rounded: 0.5 × 99 = 49.5 goes up to 50, and
    // names count from 1, hence f_051. The owl has 90 frames: 0.5 × 89 = 44.5 gives 45, hence
    // f_046.
    EXPECT_EQ(grok->frameFor(0.5), "lib/assets/focus_animations/frames/grok/f_051.webp");
    EXPECT_EQ(owl->frameFor(0.5), "lib/assets/focus_animations/frames/owl/f_046.webp");
    EXPECT_EQ(grok->frameFor(-1), "lib/assets/focus_animations/frames/grok/f_001.webp");
    EXPECT_EQ(grok->frameFor(7), "lib/assets/focus_animations/frames/grok/f_100.webp");
    // 0.92 × 99 = 91.08 gives index 91, the 92nd frame; for the owl 0.92 × 89 = 81.88 gives 82,
    // the 83rd.
    EXPECT_EQ(grok->thumbnailIndex() + 1, 92);
    EXPECT_EQ(owl->thumbnailIndex() + 1, 83);
    EXPECT_EQ(focusAnimLabel(FocusAnim::southerntree), "Southern");
    EXPECT_EQ(breakStyleLabel(BreakStyle::gradient), "Glow");
}

TEST(FocusAnimations, ARingAtZeroShowsOnlyItsTrackAndScenesStayCentred)
{
    const QRgb white = qRgb(255, 255, 255);
    QImage empty(200, 200, QImage::Format_RGB32);
    empty.fill(white);
    // Copied while still blank, so both pictures start from the same white; painting on one leaves
    // the other as it is.
    QImage started = empty;
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&empty);
        paintRing(p, empty.rect(), 0, Qt::blue, Qt::magenta, 1);
    }
    {
        QPainter p(&started);
        paintRing(p, started.rect(), 0.25, Qt::blue, Qt::magenta, 1);
    }
    // No head without progress: the top of the ring holds only the faint track.
    EXPECT_GT(qRed(empty.pixel(100, 8)), 200);
    // The point (100, 8) is twelve o'clock, half of the 16 wide stroke in from the edge. The arc
    // starts there in blue, which has no red, so the red value drops well below the white's 255.
    EXPECT_LT(qRed(started.pixel(100, 8)), 200);

    // In a wide box the rings stay in the middle: the left and right thirds are only ground.
    QImage wide(600, 200, QImage::Format_RGB32);
    wide.fill(white);
    QPainter p(&wide);
    paintBreakScene(p, wide.rect(), BreakStyle::rings, Qt::green, 1.0);
    // This painter is still in scope when the pixels are read, so it is ended by hand.
    p.end();
    // The figure follows the smaller side, 200, and so keeps to about x = 200 to 400. Points 20
    // and 580 lie well outside it, on either side, and 300 is its centre.
    EXPECT_EQ(wide.pixel(20, 100), wide.pixel(580, 100));
    EXPECT_NE(wide.pixel(300, 100), wide.pixel(20, 100));
}

// ---- Texts and rules of the page

TEST(FocusPage, TimesKeysAndDots)
{
    // Minutes are not carried into hours, part seconds are dropped, and a time below zero shows as
    // zero.
    EXPECT_EQ(formatTime(60min), "60:00");
    EXPECT_EQ(formatTime(25min - 1s), "24:59");
    EXPECT_EQ(formatTime(999ms), "00:00");
    EXPECT_EQ(formatTime(-5s), "00:00");

    EXPECT_EQ(focusKeyAction(Qt::Key_Space, false, true), FocusKeyAction::togglePause);
    EXPECT_EQ(focusKeyAction(Qt::Key_S, false, true), FocusKeyAction::skip);
    EXPECT_EQ(focusKeyAction(Qt::Key_Escape, false, true), FocusKeyAction::confirmEnd);
    // Space acts with the flags false and true; turning either one over makes the same key do
    // nothing.
    EXPECT_EQ(focusKeyAction(Qt::Key_Space, true, true), FocusKeyAction::none);
    EXPECT_EQ(focusKeyAction(Qt::Key_Space, false, false), FocusKeyAction::none);
    EXPECT_EQ(focusKeyAction(Qt::Key_A, false, true), FocusKeyAction::none);

    // A roomy window gives 300, while a narrow one or a low one each brings the side down by
    // itself.
    EXPECT_EQ(focusStageSide({1280, 800}), 300);
    EXPECT_EQ(focusStageSide({200, 800}), 180);
    EXPECT_EQ(focusStageSide({1280, 300}), 160);

    EXPECT_EQ(focusDotState(0, 5), DotState::done);
    EXPECT_EQ(focusDotState(1, 5), DotState::current);
    // Dot 2 is still ahead although 5 is greater than 2, so the second argument is not simply
    // compared with the dot's number.
    EXPECT_EQ(focusDotState(2, 5), DotState::ahead);
}

// ---- The settings draft

class SettingsDraftTest : public ::testing::Test {
protected:
    SettingsDraftTest() : prefs(dir.filePath("prefs.ini")) {}
    // Declared before the preferences, so the folder is removed after they are gone.
    QTemporaryDir dir;
    Preferences prefs;
    FakeClock clock;
};

TEST_F(SettingsDraftTest, ApplyRestartsOnlyForAChangedLengthAndStoresTheStyles)
{
    auto provider = std::make_unique<FocusSessionProvider>(clock, prefs);
    provider->configure(25min + 30s, 5min, 15min);
    provider->startSession({});
    // Moves the countdown off its start, so that a restart can be told from one that simply went
    // on.
    clock.advance(10s);

    FocusSettingsDraft draft = FocusSettingsDraft::of(*provider);
    EXPECT_EQ(draft.workMinutes, 25); // seconds dropped
    // 25:30 opened as 25 minutes: applying it is a change of length.
    draft.applyTo(*provider);
    // A full 25 minutes, with the 10 seconds already spent given back, shows that the countdown
    // began again.
    EXPECT_EQ(provider->remaining(), 25min);

    clock.advance(10s);
    draft = FocusSettingsDraft::of(*provider);
    draft.anim = FocusAnim::owl;
    draft.breakStyle = BreakStyle::flower;
    draft.applyTo(*provider);
    test::drainEvents();
    // Nothing of the lengths changed: the countdown goes on.
    EXPECT_EQ(provider->remaining(), 25min - 10s);
    EXPECT_TRUE(provider->running());
    EXPECT_EQ(provider->animStyle(), FocusAnim::owl);

    // The running phase is a focus phase, so a new break length leaves its countdown at 24:50 and
    // takes effect when skipPhase() opens the short break.
    draft.shortMinutes = 10;
    draft.applyTo(*provider);
    EXPECT_EQ(provider->remaining(), 25min - 10s);
    EXPECT_EQ(provider->shortBreakLength(), 10min);
    provider->skipPhase();
    EXPECT_EQ(provider->remaining(), 10min);
    // The first provider is disposed of and destroyed before the next one opens on the same
    // preferences, so what that one knows can come only from what was stored.
    provider->dispose();
    provider.reset();

    // The choices of animation and scene outlive the window; the lengths do not.
    FocusSessionProvider next(clock, prefs);
    test::drainEvents();
    EXPECT_EQ(next.animStyle(), FocusAnim::owl);
    EXPECT_EQ(next.breakStyle(), BreakStyle::flower);
    EXPECT_EQ(next.shortBreakLength(), FocusSessionProvider::kDefaultShortBreakLength);
}

} // namespace
} // namespace tavora::focus
