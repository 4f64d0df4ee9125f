// The focus page, its sheets and the tray menu, driven through their widgets offscreen.
#include <QAction>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ambient_audio_controller.h"
#include "ambient_sound_picker.h"
#include "focus_session_page.h"
#include "focus_session_provider.h"
#include "focus_settings_sheet.h"
#include "focus_stage.h"
#include "focus_tray.h"
#include "src/providers/home_state.h"
#include "src/providers/window_look.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shell/capture_event_bus.h"
#include "tests/support/test_support.h"

using namespace std::chrono_literals;

namespace tavora::focus {
namespace {

// start and stop do nothing, so the controller can go through its playing and stopped states in
// these tests without touching a sound device.
class SilentPlayer final : public AmbientPlayer {
public:
    void start(const QString&) override {}
    void stop() override {}
};

// Only the id, name and due count vary between entries. The other two fields are fixed because no
// test here looks at them.
SrsPlanEntry entry(const QString& id, const QString& name, int due)
{
    return SrsPlanEntry{id, name, 0xFF356CFF, QStringLiteral("🧪"), due};
}

// Members are initialised in the order they are declared, whatever the constructor's list says:
// dir must come before prefs, clock and prefs before provider, and backdrop before look.
// Destruction runs the other way, so window, with the pages and dialogs it owns, goes while
// provider, ambient and look still exist. Moving window above them would leave a page holding dead
// references during its own destruction.
class FocusWidgetsTest : public ::testing::Test {
protected:
    FocusWidgetsTest()
        : prefs(dir.filePath("prefs.ini")),
          ambient([] { return std::make_unique<SilentPlayer>(); }),
          backdrop{QStringLiteral("aurora_mirel"), {}, {}, HomeBackdropKind::aurora, {}},
          look(backdrop, [](const QString&) {})
    {
        window.resize(1280, 800);
        window.show();
    }

    // The page belongs to window, so a test need not delete it. Events are drained before
    // returning, so that a test starts with a page whose pending show and layout work is done.
    FocusSessionPage* makePage()
    {
        FocusSessionPage::Services services{provider, ambient, look,
                                            [this](const QString& setId) -> QWidget* {
                                                opened.append(setId);
                                                // The id "gone" plays a set that can't be opened:
                                                // the page gets nullptr in place of a widget.
                                                if (setId == u"gone")
                                                    return nullptr;
                                                // learning is a QPointer, so it turns null by itself
                                                // when the widget is deleted, whether by the test or
                                                // by window.
                                                learning = new QWidget(&window);
                                                return learning;
                                            },
                                            [this] { ++backs; }};
        auto* page = new FocusSessionPage(std::move(services), &window);
        page->resize(window.size());
        page->show();
        test::drainEvents();
        return page;
    }

    QTemporaryDir dir;
    Preferences prefs;
    FakeClock clock;
    FocusSessionProvider provider{clock, prefs};
    AmbientAudioController ambient;
    HomeBackdropOption backdrop;
    WindowLook look;
    QWidget window;
    QStringList opened;
    QPointer<QWidget> learning;
    int backs = 0;
};

TEST_F(FocusWidgetsTest, ControlsActOnTheSessionAndKeysOnlyDuringOne)
{
    FocusSessionPage* page = makePage();
    EXPECT_TRUE(provider.pageOpen());
    EXPECT_FALSE(page->duePanel()->isVisible());

    // Opened from the palette: the keys do nothing, the controls still act.
    QTest::keyClick(page, Qt::Key_Space);
    EXPECT_FALSE(provider.running());
    // The buttons work on the provider even though startSession has not been called. Play starts
    // the countdown, and skip moves from focus to the short break.
    QTest::mouseClick(page->stage()->playButton(), Qt::LeftButton);
    EXPECT_TRUE(provider.running());
    QTest::mouseClick(page->stage()->skipButton(), Qt::LeftButton);
    EXPECT_EQ(provider.phase(), "shortBreak");

    // The phase is shortBreak at this point, so the 25 minutes below show that startSession goes
    // back to a full focus phase instead of carrying on from the break.
    provider.startSession({entry("s1", "Biology", 3), entry("gone", "Old", 1)});
    test::drainEvents();
    EXPECT_EQ(page->stage()->state().remaining, 25min);
    // With a session started the same key now works: Space pauses the running countdown, and S
    // skips to the break without starting it again.
    QTest::keyClick(page, Qt::Key_Space);
    EXPECT_FALSE(provider.running());
    QTest::keyClick(page, Qt::Key_S);
    EXPECT_EQ(provider.phase(), "shortBreak");
    EXPECT_FALSE(provider.running());
    // Time passes while the session is paused, so the break must still have its full 5 minutes.
    clock.advance(5s);
    EXPECT_EQ(page->stage()->state().remaining, 5min);
}

TEST_F(FocusWidgetsTest, ChipsOpenTheirSetAndMarkThePageCoveredUntilItReturns)
{
    provider.startSession({entry("s1", "Biology", 3), entry("gone", "Old", 1)});
    FocusSessionPage* page = makePage();
    EXPECT_TRUE(page->duePanel()->isVisible());
    ASSERT_EQ(page->dueChips().size(), 2);

    // This chip's set yields no widget, so nothing covers the page and pageOpen stays true.
    QTest::mouseClick(page->dueChips()[1], Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"gone"});
    EXPECT_TRUE(provider.pageOpen());

    // A real widget comes back this time. The provider is told at once that the page is covered,
    // before the page itself is hidden.
    QTest::mouseClick(page->dueChips()[0], Qt::LeftButton);
    EXPECT_FALSE(provider.pageOpen());
    // The learning space covers the page, then goes.
    page->hide();
    // Losing the learning widget is not enough to count as open again, because the page is still
    // hidden. Only the show() that follows flips pageOpen back.
    delete learning.data();
    EXPECT_FALSE(provider.pageOpen());
    page->show();
    EXPECT_TRUE(provider.pageOpen());

    // The session lives in the provider, not in the page: deleting the page closes it for the
    // provider but leaves the session active.
    delete page;
    EXPECT_FALSE(provider.pageOpen());
    EXPECT_TRUE(provider.active());
}

TEST_F(FocusWidgetsTest, EndingAsksFirstThenEndsAndCloses)
{
    provider.startSession({});
    FocusSessionPage* page = makePage();
    QTest::mouseClick(page->endButton(), Qt::LeftButton);
    auto* dialog = window.findChild<DialogCard*>(QStringLiteral("focusEndDialog"));
    ASSERT_TRUE(dialog);
    // Dismissing the question is a "no": the session goes on and the page does not ask to go back.
    dialog->dismiss();
    test::drainEvents();
    EXPECT_TRUE(provider.active());
    EXPECT_EQ(backs, 0);

    // Escape asks the same question as the end button.
    QTest::keyClick(page, Qt::Key_Escape);
    dialog = nullptr;
    // The dismissed card may still be a child of window under the same name, so a plain findChild
    // could return it. The loop picks the card that is not done yet.
    for (DialogCard* card : window.findChildren<DialogCard*>(QStringLiteral("focusEndDialog")))
        if (!card->isDone())
            dialog = card;
    ASSERT_TRUE(dialog);
    auto* end = dialog->findChild<QPushButton*>(QStringLiteral("focusEndConfirm"));
    ASSERT_TRUE(end);
    QTest::mouseClick(end, Qt::LeftButton);
    test::drainEvents();
    EXPECT_FALSE(provider.active());
    // The page asks to go back exactly once, and only after the confirm button; the earlier
    // dismissal added nothing.
    EXPECT_EQ(backs, 1);
}

TEST_F(FocusWidgetsTest, TheSoundButtonShowsTheTrackAndThePickerPicks)
{
    FocusSessionPage* page = makePage();
    page->openSoundPicker();
    auto* picker = window.findChild<AmbientSoundPicker*>();
    ASSERT_TRUE(picker);
    // Nothing is playing yet, so the picker offers no stop button.
    EXPECT_FALSE(picker->stopButton());
    ASSERT_EQ(picker->tiles().size(), 26);
    // A right click tells what the sound is and picks nothing.
    QTest::mouseClick(picker->tiles()[5], Qt::RightButton);
    EXPECT_FALSE(ambient.playing());
    auto* description = window.findChild<DialogCard*>(QStringLiteral("ambientDescription"));
    ASSERT_TRUE(description);
    description->dismiss();
    QTest::mouseClick(picker->tiles()[5], Qt::LeftButton);
    EXPECT_EQ(ambient.currentTrack(), "calming_rain");
    EXPECT_TRUE(ambient.playing());

    // A second picker is built directly, with a current track, to get the stop button. Its pick
    // callback is empty since only stopping is tested.
    AmbientSoundPicker playing(ambient.currentTrack(), {}, [&] { ambient.stop(); });
    ASSERT_TRUE(playing.stopButton());
    QTest::mouseClick(playing.stopButton(), Qt::LeftButton);
    EXPECT_FALSE(ambient.playing());
}

TEST_F(FocusWidgetsTest, SettingsHideTheScenesForTheRingAndApplyOnlyChangedLengths)
{
    // Ten seconds are used up first, so that a restarted countdown can be told from an untouched
    // one further down.
    provider.startSession({});
    clock.advance(10s);
    FocusSettingsPanel panel(provider);
    // A child of a window that was never shown reports isVisible() as false, so without this call
    // the check on the next line would pass whatever the panel did.
    panel.show();
    EXPECT_FALSE(panel.breakSection()->isVisible());
    QTest::mouseClick(panel.animTiles()[1], Qt::LeftButton); // Sapling
    EXPECT_TRUE(panel.breakSection()->isVisible());
    QTest::mouseClick(panel.animPreviewLink(), Qt::LeftButton);
    EXPECT_TRUE(panel.animPreview()->isVisible());
    // The flower is chosen here and its section then hidden by the return to the ring. The choice
    // must survive that, as the breakStyle check after applying shows.
    QTest::mouseClick(panel.breakTiles()[0], Qt::LeftButton); // Flower
    QTest::mouseClick(panel.animTiles()[0], Qt::LeftButton);  // back to the ring
    EXPECT_FALSE(panel.breakSection()->isVisible());
    EXPECT_FALSE(panel.animPreview()->isPlaying());

    // The spy has to exist before the click, because it records only signals emitted after it was
    // connected.
    QSignalSpy applied(&panel, &FocusSettingsPanel::applied);
    QTest::mouseClick(panel.applyButton(), Qt::LeftButton);
    EXPECT_EQ(applied.count(), 1);
    // No length was changed, so applying leaves the countdown at 24:50 instead of restarting it at
    // 25:00.
    EXPECT_EQ(provider.remaining(), 25min - 10s);
    EXPECT_EQ(provider.breakStyle(), BreakStyle::flower);
    EXPECT_EQ(provider.animStyle(), FocusAnim::ring);

    FocusSettingsPanel again(provider);
    QTest::mouseClick(again.focusChips()->chip(0), Qt::LeftButton); // 15m
    QTest::mouseClick(again.applyButton(), Qt::LeftButton);
    // Here the focus length did change, from 25 to 15 minutes, so the phase starts over at 15:00
    // and the ten seconds already spent are dropped.
    EXPECT_EQ(provider.remaining(), 15min);
}

// ---- The tray

QStringList shownTexts(const QMenu& menu)
{
    // The menu keeps all its actions at all times and hides those that don't apply, so the hidden
    // ones must be left out to get what a user would see. Separators have no text to compare and
    // appear as a dash.
    QStringList out;
    for (QAction* action : menu.actions())
        if (action->isVisible())
            out.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return out;
}

TEST_F(FocusWidgetsTest, TheTrayMenuFollowsTheSessionWithItsTextsChangedInPlace)
{
    CaptureEventBus bus;
    QList<bool> captures;
    // Each event is reduced to its quickNote flag, which is what tells the two capture entries of
    // the menu apart.
    QObject::connect(&bus, &CaptureEventBus::events,
                     [&](CaptureEvent event) { captures.append(event.quickNote); });
    int quits = 0;
    // showIcon is false, so the test needs no desktop tray, and the quit callback counts calls
    // instead of ending the test program.
    FocusTrayManager tray(provider, bus, {[&] { ++quits; }, false});
    const QStringList idle{"No active focus session", "—", "⚡  Quick Capture",
                           "📝  Quick Note",           "—", "Quit Tavora"};
    EXPECT_EQ(shownTexts(*tray.menu()), idle);
    EXPECT_EQ(tray.state().tooltip, "Tavora");
    EXPECT_EQ(tray.state().title, "");

    // The pointers are kept to prove later that the session changed the actions' texts and
    // visibility without rebuilding the menu.
    const QList<QAction*> actions = tray.menu()->actions();
    // An hour checks that the minutes run past 59: the header reads 60:00, not 1:00:00.
    provider.configure(60min, 5min, 15min);
    provider.startSession({});
    EXPECT_EQ(shownTexts(*tray.menu()),
              (QStringList{"Focus — 60:00", "—", "⏸  Pause", "⏭  Skip phase", "✕  End session",
                           "—", "⚡  Quick Capture", "📝  Quick Note", "—", "Quit Tavora"}));
    EXPECT_EQ(tray.state().title, "🍅 60:00");
    EXPECT_EQ(tray.state().tooltip, "Focus — 60:00");
    EXPECT_EQ(tray.state().iconText, "60");
    const int pictures = tray.iconUpdates();
    clock.advance(1s);
    EXPECT_EQ(tray.headerAction()->text(), "Focus — 59:59");
    // The picture shows whole minutes: it is drawn again only when they change.
    clock.advance(58s);
    EXPECT_EQ(tray.iconUpdates(), pictures);
    clock.advance(1s);
    // The minutes are rounded up: from 60:00 down to 59:01 the icon says 60, and 59:00 is the
    // first moment that gives 59.
    EXPECT_EQ(tray.state().iconText, "59");
    EXPECT_EQ(tray.iconUpdates(), pictures + 1);
    // Same actions, new texts: an open menu stays open.
    EXPECT_EQ(tray.menu()->actions(), actions);

    tray.pauseAction()->trigger();
    EXPECT_FALSE(provider.running());
    EXPECT_EQ(tray.pauseAction()->text(), "▶  Resume");
    // Skipping while paused changes the phase but not the pause, so the entry still offers to
    // resume.
    tray.skipAction()->trigger();
    EXPECT_EQ(provider.phase(), "shortBreak");
    EXPECT_EQ(tray.pauseAction()->text(), "▶  Resume");
    EXPECT_EQ(tray.headerAction()->text(), "Short break — 05:00");
    EXPECT_EQ(tray.state().title, "☕ 05:00");
    EXPECT_EQ(tray.state().tooltip, "Short break — 05:00");

    tray.captureAction()->trigger();
    tray.noteAction()->trigger();
    EXPECT_EQ(captures, (QList<bool>{false, true}));

    tray.endAction()->trigger();
    EXPECT_FALSE(provider.active());
    EXPECT_EQ(shownTexts(*tray.menu()), idle);

    tray.quitAction()->trigger();
    // The call is waited for, so the test also holds when quitting happens through the event loop
    // and not inside trigger().
    ASSERT_TRUE(test::runUntil([&] { return quits == 1; }));

    // The icon is drawn in memory.
    const QImage icon = focusTrayImage(tray.state());
    EXPECT_EQ(icon.size(), QSize(64, 64));
    // The session has ended, so this is the idle picture. An opaque or tinted pixel near the top
    // centre shows that something was painted there.
    EXPECT_NE(icon.pixel(32, 10), QColor(Qt::transparent).rgba());
}

} // namespace
} // namespace tavora::focus
