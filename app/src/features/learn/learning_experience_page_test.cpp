/*
 * Drives the page through its real widgets and checks which screens it asks for. The fixture's
 * open() builds a shown page whose opener callback appends to `opened` and whose back callback
 * counts in `backs`, so no target screen is needed. The tests click buttons found by object name,
 * then compare the recorded requests in click order. They cover the arguments of each mode, a card
 * with a review date, the bar's box and overlay, and a set without cards.
 */
#include "learning_experience_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "learn_screens.h"
#include "src/providers/home_state.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shell/adaptive_navigation.h"
#include "src/shell/screen_request.h"

namespace tavora::learn {
namespace {

// The title is dropped in recording, so the tests say nothing about it.
struct Opened {
    QString screen;
    QVariantMap args;
};

class LearningExperiencePageTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the home state is built on its engine's
        // context.
        test::FlashRepositoryTest::SetUp();
        home = test::makeHomeState(engine->context);
    }

    std::unique_ptr<LearningExperiencePage> open(QList<FlashCard> cards, LearningMode mode,
                                                 bool dark = false)
    {
        LearningExperiencePage::Options options;
        options.setId = QStringLiteral("set-1");
        options.setName = QStringLiteral("Capitals");
        options.cards = std::move(cards);
        options.initialMode = mode;
        options.dark = dark;
        // Captures the fixture, as the opener below does, so a page must not outlive the test that
        // opened it.
        options.onBack = [this] { ++backs; };
        auto page = std::make_unique<LearningExperiencePage>(
            home->look(),
            [this](const QString& screen, const QString&, QVariantMap args) {
                opened.append({screen, std::move(args)});
            },
            std::move(options));
        // At 1000 pixels the page uses its wide margins; showing it lays out the widgets so that
        // simulated clicks land on them.
        page->resize(1000, 800);
        page->show();
        return page;
    }

    // One card is enough to make the rules report cards; the review date is left empty unless a
    // test gives one.
    static QList<FlashCard> cards(std::optional<Timestamp> next = std::nullopt)
    {
        FlashCard card;
        card.id = QStringLiteral("c1");
        card.question = QStringLiteral("France?");
        card.answer = QStringLiteral("Paris");
        card.nextReviewDate = next;
        return {card};
    }

    // Returns null when no descendant has that name and type, which the tests for missing widgets
    // rely on.
    template <typename T>
    static T* child(const QWidget& page, const char* name)
    {
        return page.findChild<T*>(QString::fromLatin1(name));
    }

    // The page keeps a reference to this object's look; pages are locals of a test body and so are
    // destroyed before the fixture.
    std::unique_ptr<HomeState> home;
    QList<Opened> opened;
    int backs = 0;
};

TEST_F(LearningExperiencePageTest, EveryModeOpensItsPageWithItsArguments)
{
    auto page = open(cards(), LearningMode::test);
    EXPECT_TRUE(child<QPushButton>(*page, "segmentTest")->isChecked());
    // The switch is turned on before any start, so each later request shows whether its mode
    // passes the direction on.
    QTest::mouseClick(child<QCheckBox>(*page, "reversedSwitch"), Qt::LeftButton);
    ASSERT_TRUE(page->rules().reversed());

    QTest::mouseClick(child<QPushButton>(*page, "startSoloTest"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*page, "segmentMultiplayer"), Qt::LeftButton);
    EXPECT_EQ(page->rules().mode(), LearningMode::multiplayer);
    EXPECT_EQ(child<QLabel>(*page, "secondsBadge")->text(), "45s");
    QTest::mouseClick(child<QPushButton>(*page, "createLobby"), Qt::LeftButton);
    // Setting the value from code takes the same path as a drag: valueChanged, moveSlider,
    // rounding to 70, then the handle and badge are updated.
    child<QSlider>(*page, "secondsSlider")->setValue(73);
    EXPECT_EQ(child<QSlider>(*page, "secondsSlider")->value(), 70);
    EXPECT_EQ(child<QLabel>(*page, "secondsBadge")->text(), "70s");
    QTest::mouseClick(child<QPushButton>(*page, "createLobby"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*page, "segmentSolo"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(*page, "startSpacedRepetition"), Qt::LeftButton);

    const QVariantMap set{{QStringLiteral("setId"), QStringLiteral("set-1")}};
    // One test, a lobby with 45 seconds, another with 70 after the slider moved, and one spaced
    // repetition.
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[0].screen, kTestScreen);
    // Comparing the whole map also proves that no further argument was added.
    EXPECT_EQ(opened[0].args, set); // the switch does not reach the test
    EXPECT_EQ(opened[1].screen, kMultiplayerLobbyScreen);
    EXPECT_EQ(opened[1].args.value(QStringLiteral("secondsPerQuestion")), 45);
    EXPECT_FALSE(opened[1].args.contains(QStringLiteral("reversed")));
    EXPECT_EQ(opened[2].args.value(QStringLiteral("secondsPerQuestion")), 70);
    EXPECT_EQ(opened[3].screen, kSpacedRepetitionScreen);
    EXPECT_EQ(opened[3].args.value(QStringLiteral("setId")), "set-1");
    EXPECT_EQ(opened[3].args.value(QStringLiteral("reversed")), true);
}

TEST_F(LearningExperiencePageTest, SpacedRepetitionIsTheSoloPanelsOnlyStartAndRunsWithNothingDue)
{
    auto page = open(cards(Timestamp::fromParts(2024, 5, 20, 9, 0)), LearningMode::solo);
    QStringList buttons;
    // The segments are left out as checkable, and the start buttons of the other two panels as
    // hidden in the stack. A new plain push button on the solo panel would make the list differ.
    for (auto* button : page->findChildren<QPushButton*>())
        if (button->isVisibleTo(page.get()) && !button->isCheckable())
            buttons << button->objectName();
    EXPECT_EQ(buttons, QStringList{"startSpacedRepetition"});
    QTest::mouseClick(child<QPushButton>(*page, "startSpacedRepetition"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1); // the whole set runs in a session
    EXPECT_EQ(opened[0].screen, kSpacedRepetitionScreen);
}

TEST_F(LearningExperiencePageTest, TheBarsBoxHoldsTheMenuButtonOfALightLibraryOverlay)
{
    auto page = open(cards(), LearningMode::solo, true);
    auto* box = child<QWidget>(*page, "learningNavBox");
    ASSERT_NE(box, nullptr);
    auto* toggle = box->findChild<AdaptiveNavToggleButton*>();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(child<QToolButton>(*box, "learningBack")->parentWidget(), box);
    // The lookup starts from the toggle, so it succeeds only if the bar was built inside the
    // overlay.
    auto* overlay = AdaptiveNavigationOverlay::maybeOf(toggle);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->selectedIndex(), 1);
    EXPECT_FALSE(overlay->isDark()); // light even when the opener is dark
    EXPECT_GT(toggle->width(), 0);
    toggle->click();
    EXPECT_TRUE(overlay->isExpanded());
    // The back button still works from within the shared box and with the overlay expanded.
    QTest::mouseClick(child<QToolButton>(*box, "learningBack"), Qt::LeftButton);
    EXPECT_EQ(backs, 1);

    // Without cards there is only the plain back button.
    auto empty = open({}, LearningMode::solo);
    EXPECT_EQ(empty->findChild<AdaptiveNavToggleButton*>(), nullptr);
    EXPECT_NE(child<QToolButton>(*empty, "learningBack"), nullptr);
}

TEST_F(LearningExperiencePageTest, ASetWithoutCardsOffersNoMode)
{
    auto page = open({}, LearningMode::solo);
    EXPECT_EQ(child<QLabel>(*page, "emptyLearningSpace")->text(),
              "🗂\nAdd some cards to this deck first.");
    for (const char* name :
         {"segmentSolo", "startSpacedRepetition", "startSoloTest", "createLobby", "studyDueCards"})
        EXPECT_EQ(child<QPushButton>(*page, name), nullptr) << name;
    // There are no buttons to click here, so the start methods are called directly; canStart has
    // to stop all three.
    page->startTest();
    page->openLobby();
    page->startSolo();
    EXPECT_TRUE(opened.isEmpty());
    // The key goes to the page itself and must lead back even when there is nothing to study.
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

} // namespace
} // namespace tavora::learn
