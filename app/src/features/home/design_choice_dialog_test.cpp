/*
 * Checks the design check-in in a shown window, on the repository fixture and its settable clock.
 * Some tests build the dialog directly and look at its texts, tiles, scrolling and the inputs that
 * end it. The others run offerDesignChoiceIfDue() as a whole and check the home state and the
 * stored preferences after a choice, a dismissed dialog or a deleted page. An offer is a task that
 * stays open while the dialog does, so those tests start it, run events until the dialog appears,
 * answer it and only then await the task.
 */
#include "design_choice_dialog.h"

#include "src/providers/home_state_fixture.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/design_preference_service.h"
#include "src/shared/widgets/theme.h"

namespace tavora::home {
namespace {

using test::await;
using test::drainEvents;
using test::runUntil;

// A day in microseconds, as addMicroseconds() takes them: 86'400'000'000, which does not fit in 32
// bits, hence the LL.
constexpr std::int64_t kDay = 86'400LL * 1'000'000;

// A missing label gives an empty string, so the comparison with the expected text fails instead of
// the test crashing.
QString labelText(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// An answered dialog may still be among the window's children; isDone() keeps it from being taken
// for the open one.
DesignChoiceDialog* openDialog(QWidget* window)
{
    const auto dialogs = window->findChildren<DesignChoiceDialog*>();
    for (auto* dialog : dialogs)
        if (!dialog->isDone())
            return dialog;
    return nullptr;
}

// Finds the tile by the object name its constructor makes from the id, so the order of the tiles
// does not matter here.
void clickTile(DesignChoiceDialog* dialog, const QString& id)
{
    auto* tile = dialog->findChild<DesignOptionTile*>(QStringLiteral("designOption_") + id);
    ASSERT_NE(tile, nullptr) << id.toStdString();
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
}

class DesignChoiceDialogTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        Theme::light().applyTo(&window);
        window.resize(900, 720);
        engine->context.attachView(&window);
        // Created before window.show(), which shows it too; a child added to a visible window
        // would stay hidden. No layout sizes it, so it is resized by hand.
        page = new QWidget(&window);
        page->resize(window.size());
        window.show();
        home = test::makeHomeState(engine->context);
        // The home state may become ready only after events have run, so each test starts once it
        // is.
        ASSERT_TRUE(runUntil([&] { return home->isReady(); }));
    }

    void TearDown() override
    {
        // The home state goes while the engine it was made from is still up. The view is detached
        // by hand because the window, a member, outlives TearDown().
        home.reset();
        engine->context.attachView(nullptr);
        FlashRepositoryTest::TearDown();
    }

    Preferences& prefs() { return engine->context.preferences(); }
    DesignPreferenceService& designs()
    {
        return engine->context.service<DesignPreferenceService>();
    }

    QWidget window;
    QWidget* page = nullptr;
    std::unique_ptr<HomeState> home;
};

TEST_F(DesignChoiceDialogTest, ShowsTheStageAndEveryDesignWithTheCurrentOneChecked)
{
    const QList<HomeBackdropOption> options = homeBackdropOptions();
    struct Row {
        int stage;
        const char* title;
        const char* text;
    };
    // The three later stages share this text and differ in their title only.
    const char* later =
        "Does your current design still feel right? Choose the one you want to use now.";
    const Row rows[] = {
        {0, "Choose your Tavora design",
         "Pick the atmosphere that helps you focus. You can try another one whenever you like."},
        {1, "Two-week design check-in", later},
        {2, "Six-week design check-in", later},
        {3, "Three-month design check-in", later},
    };
    for (const Row& row : rows) {
        auto* dialog = new DesignChoiceDialog(page, row.stage, options, "mirel_pure");
        dialog->open();
        EXPECT_EQ(labelText(dialog, "dialogTitle"), row.title);
        EXPECT_EQ(labelText(dialog, "dialogMessage"), row.text);
        EXPECT_EQ(labelText(dialog, "designHint"),
                  "You can change your design anytime in Profile.");
        QStringList ids;
        for (auto* tile : dialog->tiles()) {
            ids << tile->optionId();
            EXPECT_EQ(tile->isSelected(), tile->optionId() == "mirel_pure");
            // Each tile carries exactly one of the two trailing icons: the check when selected,
            // the chevron when not.
            EXPECT_EQ(tile->findChild<QLabel*>("designOptionCheck") != nullptr, tile->isSelected());
            EXPECT_EQ(tile->findChild<QLabel*>("designOptionChevron") != nullptr,
                      !tile->isSelected());
        }
        // The order counts as well: other tests pick tiles by position, with at(0), at(1) and
        // at(2).
        EXPECT_EQ(ids, (QStringList{"aurora_mirel", "mirel_pure", "mirel_minimal"}));
        EXPECT_LE(dialog->findChild<QWidget*>("designChoiceScroll")->width(),
                  DesignChoiceDialog::kMaxWidth);
        dialog->dismiss();
    }
}

// Set TAVORA_SCREENSHOTS to a folder to look at the dialog.
void saveShot(QWidget* window, const QString& name)
{
    // Without the variable the path is empty and nothing is grabbed. The folder must exist
    // already, as save() does not create it.
    const QString dir = qEnvironmentVariable("TAVORA_SCREENSHOTS");
    if (!dir.isEmpty())
        window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

TEST_F(DesignChoiceDialogTest, ScrollsOnlyWhenTheWindowIsTooLow)
{
    struct Row {
        int height;
        bool scrolls;
    };
    // A window 900 high leaves the card up to 852, enough for all of the content; one 420 high
    // leaves 372, which is not.
    for (const Row row : {Row{900, false}, Row{420, true}}) {
        window.resize(900, row.height);
        auto* dialog = new DesignChoiceDialog(page, 1, homeBackdropOptions(), "mirel_pure");
        dialog->open();
        // Lets pending layout events run, so that the sizes and the scroll range read below are
        // settled.
        drainEvents();
        auto* scroll = dialog->findChild<QScrollArea*>("designChoiceScroll");
        // The scroll area is a direct child of the card, so its parent's geometry is the card's.
        const QRect card = dialog->findChild<QScrollArea*>()->parentWidget()->geometry();
        EXPECT_LE(card.height(), row.height - 48) << row.height;
        EXPECT_EQ(card.width(), DesignChoiceDialog::kMaxWidth);
        // A maximum above zero means that part of the content lies outside the viewport.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, row.scrolls) << row.height;
        saveShot(&window, QStringLiteral("design_choice_%1").arg(row.height));
        dialog->dismiss();
        drainEvents();
    }
}

TEST_F(DesignChoiceDialogTest, OnlyATileClosesIt)
{
    auto* dialog = new DesignChoiceDialog(page, 0, homeBackdropOptions(), "aurora_mirel");
    dialog->open();
    auto answer = dialog->result();
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3)); // the scrim
    QTest::keyClick(dialog, Qt::Key_Escape);
    // Runs whatever the click and the key have queued, so that a late close would show in the
    // check below.
    drainEvents();
    EXPECT_FALSE(dialog->isDone());
    // The design in use is an answer like any other.
    clickTile(dialog, "aurora_mirel");
    EXPECT_EQ(await(std::move(answer)).toString(), "aurora_mirel");
}

TEST_F(DesignChoiceDialogTest, TilesAnswerTheKeyboardToo)
{
    auto* dialog = new DesignChoiceDialog(page, 1, homeBackdropOptions(), "aurora_mirel");
    dialog->open();
    auto answer = dialog->result();
    // The third tile, mirel_minimal, is not the design in use, so the answer can only come from
    // the key press on it.
    auto* tile = dialog->tiles().at(2);
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_EQ(await(std::move(answer)).toString(), "mirel_minimal");
}

TEST_F(DesignChoiceDialogTest, FirstCheckInAppliesTheChoiceAndStartsTheSchedule)
{
    auto offering = offerDesignChoiceIfDue(page, *home, designs());
    // The offer waits for the due stage before it builds the dialog, so the dialog need not be
    // there when the call returns.
    ASSERT_TRUE(runUntil([&] { return openDialog(&window) != nullptr; }));
    DesignChoiceDialog* dialog = openDialog(&window);
    EXPECT_EQ(labelText(dialog, "dialogTitle"), "Choose your Tavora design");
    EXPECT_TRUE(dialog->tiles().at(0)->isSelected()); // the default design
    clickTile(dialog, "mirel_pure");
    await(std::move(offering));

    EXPECT_EQ(home->backdrop().id, "mirel_pure");
    EXPECT_EQ(prefs().getString("home_design_backdrop"), "mirel_pure");
    EXPECT_EQ(prefs().getInt("home_design_prompt_stage"), 0);
    EXPECT_EQ(prefs().getString("home_design_started_at"), clock().nowUtc().toIsoText());
    // Stage 0 has just been answered and the clock has not been moved, so the next stage is not
    // due yet.
    EXPECT_EQ(await(designs().promptStageDue()), std::nullopt);

    // Nothing due: nothing opens.
    await(offerDesignChoiceIfDue(page, *home, designs()));
    EXPECT_EQ(openDialog(&window), nullptr);

    // Two weeks on: the check-in shows the design in use.
    clock().setNow(clock().now().addMicroseconds(14 * kDay));
    auto second = offerDesignChoiceIfDue(page, *home, designs());
    ASSERT_TRUE(runUntil([&] { return openDialog(&window) != nullptr; }));
    dialog = openDialog(&window);
    EXPECT_EQ(labelText(dialog, "dialogTitle"), "Two-week design check-in");
    // Position 1 is mirel_pure, the answer given to the first check-in.
    EXPECT_TRUE(dialog->tiles().at(1)->isSelected());
    clickTile(dialog, "mirel_minimal");
    await(std::move(second));
    EXPECT_EQ(home->backdrop().id, "mirel_minimal");
    EXPECT_EQ(prefs().getInt("home_design_prompt_stage"), 1);
}

TEST_F(DesignChoiceDialogTest, NothingIsStoredWhenThePageIsGoneByTheAnswer)
{
    auto offering = offerDesignChoiceIfDue(page, *home, designs());
    ASSERT_TRUE(runUntil([&] { return openDialog(&window) != nullptr; }));
    DesignChoiceDialog* dialog = openDialog(&window);
    // The dialog outlives its anchor, and its tile can still be clicked. Only the offer's guarded
    // pointer to the page turns null, which makes it drop the answer.
    delete page;
    page = nullptr;
    clickTile(dialog, "mirel_minimal");
    await(std::move(offering));

    EXPECT_EQ(home->backdrop().id, "aurora_mirel");
    EXPECT_FALSE(prefs().contains("home_design_started_at"));
    // Stage 0 is still due because the offer returned before recordPromptChoice().
    EXPECT_EQ(await(designs().promptStageDue()), 0);
}

TEST_F(DesignChoiceDialogTest, DialogClosedWithoutAChoiceLeavesTheStageDue)
{
    auto offering = offerDesignChoiceIfDue(page, *home, designs());
    ASSERT_TRUE(runUntil([&] { return openDialog(&window) != nullptr; }));
    // Closes the dialog from code, which works although the user cannot dismiss it; the offer then
    // gets no valid result and stores nothing.
    openDialog(&window)->dismiss();
    await(std::move(offering));
    EXPECT_FALSE(prefs().contains("home_design_backdrop"));
    EXPECT_EQ(await(designs().promptStageDue()), 0);
}

} // namespace
} // namespace tavora::home
