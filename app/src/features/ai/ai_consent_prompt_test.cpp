/*
 * Runs the consent prompt over pages of a real window and checks the order of its steps: ask,
 * store the answer, then call back with the page. The prompt starts from the event loop, so a test
 * offers the choice and then pumps events before it looks for the dialog. The stored choice and
 * the list of notified pages are the evidence, above all that a page deleted early leaves both
 * untouched.
 */
#include "ai_consent_prompt.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ai_data_consent_dialog.h"
#include "ai_feature.h"
#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/widgets/theme.h"
#include "tests/support/test_support.h"

namespace tavora::ai {
namespace {

using test::await;

struct ConsentPromptTest : ::testing::Test {
    ConsentPromptTest()
        : preferences(dir.filePath(QStringLiteral("prefs.ini"))),
          consent(preferences, clock, [] { return std::optional(QStringLiteral("user-1")); })
    {
        Theme::light().applyTo(&window);
        window.resize(900, 700);
        window.show();
    }

    // The callback notes the page it was given.
    AiConsentPrompt::Resolved noteResolved()
    {
        // The captured pointer lives in the lambda object and not in the coroutine, which works
        // because the prompt keeps the lambda in m_onResolved while it runs.
        return [this](QWidget* page) -> QCoro::Task<> {
            resolvedWith.append(page);
            co_return;
        };
    }
    AiDataConsentDialog* dialog() const
    {
        const auto found = window.findChildren<AiDataConsentDialog*>();
        // Two dialogs at once also give null, so a question asked twice fails the tests.
        return found.size() == 1 ? found[0] : nullptr;
    }
    // The question once it is open: it is made a frame before.
    bool dialogShown() const { return dialog() && dialog()->isVisible(); }
    AiDataConsentChoice choice() { return await(consent.getChoice()); }

    // Order matters: the directory and clock are built before the preferences and consent service
    // that use them. Destruction runs backwards, so the window goes with its pages and their
    // prompts while the service they refer to still exists.
    QTemporaryDir dir;
    FakeClock clock{Timestamp::fromParts(2026, 12, 16, 9, 0, 0, 0, 0, true)};
    Preferences preferences;
    AiDataConsentService consent;
    QWidget window;
    QList<QWidget*> resolvedWith;
};

TEST_F(ConsentPromptTest, AnOpenChoiceIsAskedForOnceAndStoredBeforeTheCallback)
{
    auto* page = new QWidget(&window);
    offerAiConsentChoice(page, consent, noteResolved());
    // Nothing is there yet, because the prompt waits for a zero-delay timer.
    EXPECT_FALSE(dialog());
    ASSERT_TRUE(test::runUntil([this] { return dialogShown(); }));
    EXPECT_TRUE(resolvedWith.isEmpty());

    QTest::mouseClick(dialog()->declineButton(), Qt::LeftButton);
    EXPECT_EQ(choice(), AiDataConsentChoice::declined);
    // The stamp comes from the fake clock, so it can be compared exactly.
    EXPECT_EQ(preferences.getString(consent.dateKey()), "2026-12-16T09:00:00.000Z");
    EXPECT_EQ(resolvedWith, QList<QWidget*>({page}));
    test::drainEvents();

    // Settled: the next home page asks nothing and goes on at once.
    auto* next = new QWidget(&window);
    offerAiConsentChoice(next, consent, noteResolved());
    test::drainEvents();
    EXPECT_FALSE(dialog());
    EXPECT_EQ(resolvedWith, QList<QWidget*>({page, next}));
}

TEST_F(ConsentPromptTest, AllowingStoresAllowedAndAnyOtherEndDeclines)
{
    auto* page = new QWidget(&window);
    // No callback is passed, so the prompt ends once the answer is stored.
    offerAiConsentChoice(page, consent);
    ASSERT_TRUE(test::runUntil([this] { return dialogShown(); }));
    QTest::mouseClick(dialog()->allowButton(), Qt::LeftButton);
    EXPECT_EQ(choice(), AiDataConsentChoice::allowed);

    // A question that ends without an answer keeps AI off.
    await(consent.setChoice(AiDataConsentChoice::undecided));
    auto* other = new QWidget(&window);
    // The page owns the prompt as its parent. The given Ask replaces the dialog and returns no
    // answer, which offerChoice() stores as declined.
    new AiConsentPrompt(other, consent, noteResolved(),
                        [](QWidget*) -> QCoro::Task<std::optional<AiDataConsentChoice>> {
                            co_return std::nullopt;
                        });
    test::drainEvents();
    EXPECT_EQ(choice(), AiDataConsentChoice::declined);
    EXPECT_EQ(resolvedWith, QList<QWidget*>({other}));
}

TEST_F(ConsentPromptTest, APageThatIsGoneAsksNothing)
{
    auto* page = new QWidget(&window);
    offerAiConsentChoice(page, consent, noteResolved());
    // The prompt is a child of the page, so it dies before its timer fires and offerChoice() never
    // starts.
    delete page;
    test::drainEvents();
    EXPECT_FALSE(dialog());
    EXPECT_TRUE(resolvedWith.isEmpty());
    EXPECT_EQ(choice(), AiDataConsentChoice::undecided);

    // A question shown, then torn down with its page, was not answered.
    auto* shown = new QWidget(&window);
    offerAiConsentChoice(shown, consent, noteResolved());
    test::drainEvents();
    ASSERT_TRUE(dialog());
    // The page goes first, so the prompt is already gone when the dialog ends and nothing may be
    // stored as a refusal. If the dialog went along with the page, dialog() is null and deleting
    // it does nothing.
    delete shown;
    delete dialog();
    test::drainEvents();
    EXPECT_TRUE(resolvedWith.isEmpty());
    EXPECT_EQ(choice(), AiDataConsentChoice::undecided);
}

// The overlay lies over the window, which outlives the page: the page's question must go with
// it, whether it was about to open or open already.
TEST_F(ConsentPromptTest, APagesQuestionGoesWithThePage)
{
    for (const bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "open" : "about to open");
        auto* page = new QWidget(&window);
        offerAiConsentChoice(page, consent, noteResolved());
        if (opened)
            ASSERT_TRUE(test::runUntil([this] { return dialogShown(); }));
        else
            test::drainEvents();
        // In the "about to open" round the dialog exists but need not be visible, hence the check
        // for the object alone.
        ASSERT_TRUE(dialog());
        delete page;
        // Removal may take further event loop turns, so the test waits for it.
        EXPECT_TRUE(test::runUntil([this] { return !dialog(); }));
        EXPECT_TRUE(resolvedWith.isEmpty());
        EXPECT_EQ(choice(), AiDataConsentChoice::undecided);
    }
}

} // namespace
} // namespace tavora::ai
