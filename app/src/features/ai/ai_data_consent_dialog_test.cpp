/*
 * These tests drive the AI consent question the way a user would: a fixture opens it over a real
 * window, then clicks and keys go to its widgets. The answer travels back through the awaited task
 * into a fixture field, which stays empty while the question is open. The tests check the result
 * right after each click, so a click on an answer button has to finish the task before it returns.
 * Event draining between two questions removes the finished dialog.
 */
#include "ai_data_consent_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ai_feature.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/widgets/theme.h"
#include "tests/support/test_support.h"

namespace tavora::ai {
namespace {

using Answer = std::optional<std::optional<AiDataConsentChoice>>;

struct ConsentDialogTest : ::testing::Test {
    ConsentDialogTest()
    {
        Theme::light().applyTo(&window);
        window.resize(900, 700);
        window.show();
    }

    // Opens the dialog; `answer` is set once it has ended.
    AiDataConsentDialog* open(bool allowDismiss)
    {
        // Everything reaches the coroutine as a parameter, not a capture: the lambda object is a
        // temporary that dies with this statement, while the coroutine goes on until the dialog is
        // answered.
        auto task = [](QWidget* w, bool dismissible, Answer& out,
                       QList<QUrl>& opened) -> QCoro::Task<> {
            UrlOpener opener = [&opened](const QUrl& url) { opened.append(url); };
            out = co_await showAiDataConsentDialog(w, dismissible, std::move(opener));
        }(&window, allowDismiss, answer, opened);
        // The task starts running at once, so the dialog already exists here. A finished dialog
        // that has not been deleted yet would be counted too, hence the draining between
        // questions.
        const auto dialogs = window.findChildren<AiDataConsentDialog*>();
        EXPECT_EQ(dialogs.size(), 1);
        return dialogs.value(0);
    }

    // Labels come in child order, so a comparison checks the paragraphs' sequence as well as their
    // wording.
    QStringList texts(QWidget* dialog) const
    {
        QStringList out;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                out.append(label->text());
        return out;
    }

    QWidget window;
    // The outer optional says whether the dialog has ended, the inner one whether it ended with a
    // choice. A dismissal is thus a set outer value holding nothing.
    Answer answer;
    QList<QUrl> opened;
};

TEST_F(ConsentDialogTest, ExplainsWhatIsSharedAndGivesTheButtonsChoice)
{
    AiDataConsentDialog* dialog = open(false);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(texts(dialog),
              QStringList({
                  "Choose whether to use AI features",
                  "When you use an AI feature, Tavora sends only the content needed for that "
                  "request—such as card text, a document, image, or audio—to selected "
                  "third-party AI providers.",
                  "Providers include Mistral AI, OpenAI, Anthropic, Black Forest Labs, "
                  "Deepgram, and Groq.",
                  "Content is shared only when you start the corresponding AI or translation "
                  "feature.",
                  "Choosing “Not now” keeps AI features off. Flashcards, notes, study sessions, "
                  "and other non-AI features remain available.",
                  "You can change this choice later under Help & Legal.",
              }));
    EXPECT_EQ(dialog->declineButton()->text(), "Not now");
    EXPECT_EQ(dialog->allowButton()->text(), "Allow AI features");
    EXPECT_LE(dialog->card()->width(), AiDataConsentDialog::kMaxWidth);
    EXPECT_GT(dialog->card()->width(), 400);

    // Reading the policy leaves the question open.
    QTest::mouseClick(dialog->privacyButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].path().endsWith(QStringLiteral("/privacy-policy")));
    EXPECT_FALSE(answer.has_value());

    QTest::mouseClick(dialog->allowButton(), Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, AiDataConsentChoice::allowed);
    test::drainEvents();

    // open() leaves the old answer in place, so without this reset the next has_value() check
    // would pass on the first dialog's result.
    answer.reset();
    dialog = open(false);
    QTest::mouseClick(dialog->declineButton(), Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, AiDataConsentChoice::declined);
}

TEST_F(ConsentDialogTest, OnlyADismissibleDialogClosesWithoutAnAnswer)
{
    AiDataConsentDialog* dialog = open(false);
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The point near the corner is meant to miss the card.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(answer.has_value());
    QTest::mouseClick(dialog->declineButton(), Qt::LeftButton);
    test::drainEvents();

    answer.reset();
    dialog = open(true);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(answer.has_value());
    // The outer value was checked above, so this looks at the inner optional: ended, but with no
    // choice.
    EXPECT_EQ(*answer, std::nullopt);
}

} // namespace
} // namespace tavora::ai
