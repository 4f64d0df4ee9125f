/*
 * Drives the profile panel through its real widgets and coroutines, with a test account, a home
 * state and a snack bar host around it. Each test calls open(), which builds these in dependency
 * order and waits until the panel has loaded. The panel's callbacks only record what was asked
 * for, in opened and tours, and FakeReminders stands in for the system's reminders. Results are
 * then read from widgets, the current snack bar message, the home state or a fresh store.
 */
#include "profile_creator_panel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "account_screens.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/study_reminders.h"

namespace tavora::account {
namespace {

using test::await;

// Reminders whose answers the test sets; the real ones write to the system's reminders.
class FakeReminders final : public StudyReminders {
public:
    // Off at first, so the tests begin in the manual mode.
    bool on = false;
    StudyRemindersResult exported{.ok = true, .sets = 1};
    // Counts init() calls, to show that opening the panel starts the reminders once.
    int inits = 0;

    bool autoSync() const override { return on; }
    bool isSyncing() const override { return false; }
    QCoro::Task<> init() override
    {
        ++inits;
        co_return;
    }
    QCoro::Task<> checkAndAutoSync() override { co_return; }
    // Emits changed() after storing the value, so a listener that calls autoSync() in its slot
    // already sees the new mode.
    QCoro::Task<> setAutoSync(bool value) override
    {
        on = value;
        emit changed();
        co_return;
    }
    QCoro::Task<StudyRemindersResult> syncNow() override { co_return StudyRemindersResult{}; }
    // The const view makes the result a copy, so exported keeps its value for a later call.
    QCoro::Task<StudyRemindersResult> exportIcs() override { co_return std::as_const(exported); }
};

// The panel of one account against the local backend, in a window with a snack bar.
class ProfileCreatorPanelTest : public test::AccountDataTest {
protected:
    // Call once at the start of a test. The account comes first because the home state, snack bar
    // clock, services and store are all taken from it.
    void open(bool signedIn = true)
    {
        user = account(QStringLiteral("ada@example.com"), signedIn);
        home = test::makeHomeState(user->context());
        host.resize(900, 1400);
        snacks = std::make_unique<SnackBarHost>(&host, user->clock());
        EngineContext& e = user->context();
        panel = new ProfileCreatorPanel(
            {*home, e.service<AuthService>(), e.service<FlashRepository>(), &reminders},
            ProfileDetailsStore(user->client(), user->clock()),
            {[this](ScreenRequest request) { opened << request.screen; }, [this] { ++tours; }},
            &host);
        panel->resize(host.size());
        host.show();
        // Loading is asynchronous, so checks on the fields would be too early before this wait
        // ends.
        ASSERT_TRUE(test::runUntil([&] { return !panel->isLoading(); }));
    }

    void TearDown() override
    {
        // The panel goes first because it holds references to the home state and the account's
        // services. Deleting it also takes it out of host's children, so host will not delete it
        // again.
        delete panel;
        snacks.reset();
        home.reset();
        test::AccountDataTest::TearDown();
    }

    QString snack() const
    {
        // No current message gives a null pointer, which the tests see as empty text.
        const auto* current = snacks->queue().current();
        return current ? current->message.text : QString();
    }

    std::unique_ptr<test::Account> user;
    std::unique_ptr<HomeState> home;
    QWidget host;
    std::unique_ptr<SnackBarHost> snacks;
    QPointer<ProfileCreatorPanel> panel;
    FakeReminders reminders;
    QStringList opened;
    int tours = 0;
};

TEST_F(ProfileCreatorPanelTest, SignedInShowsTheAddressAndSavesATrimmedName)
{
    open();
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("accountState"))->text(), "Signed in");
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("accountDetail"))->text(),
              "ada@example.com");
    EXPECT_TRUE(panel->nameField()->text().isEmpty());
    // A new account has no school, so its label stays hidden.
    EXPECT_FALSE(panel->schoolLabel()->isVisibleTo(panel));

    // Three spaces trim to nothing, so no save is confirmed. This runs before the real save, whose
    // message would otherwise still be showing.
    panel->nameField()->setText(QStringLiteral("   "));
    await(panel->saveProfile());
    EXPECT_TRUE(snack().isEmpty());

    panel->nameField()->setText(QStringLiteral("  Ada L. "));
    await(panel->saveProfile());
    EXPECT_EQ(snack(), "Profile saved.");
    // Reads through a new store, so the trimmed name is proven to be in the backend and not just
    // in the field.
    EXPECT_EQ(await(ProfileDetailsStore(user->client(), user->clock()).load())->fullName, "Ada L.");
}

TEST_F(ProfileCreatorPanelTest, SignedOutShowsTheFieldAtOnceAndSignInOpensThePage)
{
    open(false);
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("accountState"))->text(), "Not signed in");
    // isVisibleTo() asks about the field relative to the panel, whatever the state of the window
    // around it.
    EXPECT_TRUE(panel->nameField()->isVisibleTo(panel));
    panel->findChild<QPushButton*>(QStringLiteral("signInButton"))->click();
    // Comparing the whole list also proves that one click asks for one screen.
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(screens::kSignIn)});
}

// The confirmation counts sets, whatever number of reminders they made.
TEST_F(ProfileCreatorPanelTest, ExportConfirmsTheSetsAndSyncNowFollowsTheMode)
{
    open();
    EXPECT_EQ(reminders.inits, 1);
    // Automatic mode is still off here; the click below turns it on and must bring the button into
    // view.
    EXPECT_FALSE(panel->syncNowButton()->isVisibleTo(panel));
    EXPECT_TRUE(panel->exportButton()->isVisibleTo(panel));
    panel->remindersSwitch()->click();
    EXPECT_TRUE(reminders.on);
    EXPECT_TRUE(panel->syncNowButton()->isVisibleTo(panel));

    // Two sets differ from the fake's default of one, so the count in the message must come from
    // this result.
    reminders.exported = StudyRemindersResult{.ok = true, .sets = 2};
    await(panel->exportCalendar());
    EXPECT_EQ(snack(), "Calendar file exported (2 sets)");
}

TEST_F(ProfileCreatorPanelTest, DesignOptionsSelectTheBackdropAndTheTourStartsOnToday)
{
    open();
    ASSERT_EQ(panel->designOptions().size(), 3);
    EXPECT_TRUE(panel->designOptions()[0]->isChecked());
    panel->designOptions()[2]->click();
    EXPECT_EQ(home->backdrop().id, "mirel_minimal");
    EXPECT_TRUE(panel->designOptions()[2]->isChecked());

    // Leaves the first tab beforehand; otherwise finding tab 0 selected after the click would
    // prove nothing.
    home->selectTab(3);
    panel->findChild<QPushButton*>(QStringLiteral("appTourButton"))->click();
    EXPECT_EQ(home->selectedTab(), 0);
    EXPECT_EQ(tours, 1);
    panel->findChild<QPushButton*>(QStringLiteral("openLegalButton"))->click();
    panel->findChild<QPushButton*>(QStringLiteral("openSettingsButton"))->click();
    // Checks the order of the requests as well: legal first, then settings.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("legalSupport"),
                                   QString::fromLatin1(kProfileSettingsScreen)}));
}

} // namespace
} // namespace tavora::account
