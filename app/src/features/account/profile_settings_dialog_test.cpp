/*
 * Opens the dialog for one account and drives it as a user would, by filling fields, awaiting its
 * coroutines and clicking buttons. Results are checked in three places: the dialog's accessors,
 * the preferences or backend data behind it, and the list of screens it asked to open. The fixture
 * supplies a host widget and records navigation requests instead of following them.
 */
#include "profile_settings_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "school_picker_section.h"
#include "src/core/json.h"
#include "src/core/preferences.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/data/school_service.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/chips.h"

namespace tavora::account {
namespace {

using test::await;

// The dialog of one signed-in account against the local backend.
class ProfileSettingsDialogTest : public test::AccountDataTest {
protected:
    void SetUp() override
    {
        test::AccountDataTest::SetUp();
        ada = account(tavora::test::kAda);
        host.resize(900, 900);
        host.show();
    }

    // Builds the dialog from the account's own services and opens it. Loading may still be running
    // on return, so a test that needs stored values has to wait for them.
    ProfileSettingsDialog* open(QList<ProfileSettingsDialog::ExtraSection> sections = {})
    {
        EngineContext& e = ada->context();
        auto* dialog = new ProfileSettingsDialog(
            &host,
            ProfileSettingsDialog::Services{e.service<AiService>(), e.preferences(),
                                            e.service<ProfileService>(), e.service<AuthService>(),
                                            e.service<SchoolService>(), e.clock()},
            [this](ScreenRequest request) { opened << request.screen; }, std::move(sections));
        dialog->open();
        return dialog;
    }

    // Reads what the backend holds, not the dialog's copy, so a test can tell a stored address
    // from one that is merely shown.
    QString storedPublicEmail()
    {
        return readString(storedMetadata(tavora::test::kAda), "public_email");
    }

    // Declared before host, so it is destroyed after it: widgets that go down with host can still
    // reach the account's services.
    std::unique_ptr<test::Account> ada;
    QWidget host;
    QStringList opened;
};

TEST_F(ProfileSettingsDialogTest, StoredTierAndLanguageShowAndChoicesAreStored)
{
    Preferences& prefs = ada->context().preferences();
    // Written before open(), so that the dialog finds both values when it loads.
    prefs.setString(QString::fromLatin1(AiService::kTierKey), QStringLiteral("pro-latin"));
    prefs.setString(QString::fromLatin1(AiService::kNativeLanguageKey), QStringLiteral("PT-BR"));
    ProfileSettingsDialog* dialog = open();
    // The tier starts as "standard", so seeing "pro-latin" here proves that the stored value has
    // been loaded; the checks below depend on that.
    ASSERT_TRUE(test::runUntil([&] { return dialog->aiTier() == u"pro-latin"; }));
    EXPECT_EQ(dialog->modelChips()->selection(), QList<int>{1});
    EXPECT_EQ(dialog->languageBox()->currentData().toString(), "PT-BR");

    dialog->chooseLanguage(QStringLiteral("DE"));
    EXPECT_EQ(prefs.getString(QString::fromLatin1(AiService::kNativeLanguageKey)),
              QStringLiteral("DE"));
    // Awaited because the choice is made in a coroutine, whereas chooseLanguage() above has stored
    // its value by the time it returns.
    await(dialog->chooseModel(2));
    EXPECT_EQ(dialog->aiTier(), "scholar");
    EXPECT_EQ(dialog->modelChips()->selection(), QList<int>{2});
    EXPECT_EQ(prefs.getString(QString::fromLatin1(AiService::kTierKey)), QStringLiteral("scholar"));
}

// Other features' sections follow the school under their headings; one whose maker gives
// nothing leaves no heading behind.
TEST_F(ProfileSettingsDialogTest, OtherFeaturesSectionsFollowTheSchool)
{
    // Returns a maker that keeps just the pointer to the text. That is enough for the string
    // literals passed below, which live as long as the program.
    const auto labelled = [](const char* text) {
        return [text](QWidget* parent) -> QWidget* {
            auto* label = new QLabel(QString::fromUtf8(text), parent);
            label->setObjectName(QStringLiteral("extraSection"));
            return label;
        };
    };
    ProfileSettingsDialog* dialog =
        open({{QStringLiteral("Typing"), labelled("Keyboard layout")},
              {QStringLiteral("Hidden"), [](QWidget*) -> QWidget* { return nullptr; }},
              {QString(), labelled("Sounds on")}});
    // The labels in the order the dialog's column lays them out, from the school on.
    QLayout* column = dialog->schoolPicker()->parentWidget()->layout();
    ASSERT_NE(column, nullptr);
    QStringList shown;
    bool afterSchool = false;
    // Looks at the column's direct items, so labels inside the school section are not collected. A
    // spacer or nested layout gives a null widget, which the cast turns into a null label.
    for (int i = 0; i < column->count(); ++i) {
        QWidget* w = column->itemAt(i)->widget();
        afterSchool = afterSchool || w == dialog->schoolPicker();
        if (auto* label = qobject_cast<QLabel*>(w); label && afterSchool)
            shown << label->text();
    }
    // Three sections give three labels: "Typing" with its content, nothing for "Hidden", and
    // "Sounds on" without a heading because its title is empty.
    EXPECT_EQ(shown, (QStringList{"Typing", "Keyboard layout", "Sounds on"}));
}

TEST_F(ProfileSettingsDialogTest, AnotherAddressIsOnlyMailedALinkWhileTheOwnOneIsSaved)
{
    ProfileSettingsDialog* dialog = open();
    // Has an @ but no dot in the domain, which is enough to be refused.
    dialog->emailField()->setText(QStringLiteral("bob@example"));
    await(dialog->saveEmail());
    EXPECT_EQ(dialog->emailError()->text(), "Enter a valid email");

    dialog->emailField()->setText(QStringLiteral("bob@example.com"));
    await(dialog->saveEmail());
    EXPECT_TRUE(dialog->emailError()->text().isEmpty());
    EXPECT_TRUE(dialog->emailSuccess()->text().startsWith(u"We sent a link to bob@example.com"));
    // A count of one also shows that the refused attempt above mailed nothing. The assertion stops
    // the test before index 0 is read from an empty outbox.
    ASSERT_EQ(backend->outbox().size(), 1);
    EXPECT_EQ(backend->outbox()[0].value(QStringLiteral("to")).toString(), "bob@example.com");
    EXPECT_TRUE(storedPublicEmail().isEmpty());
    EXPECT_EQ(dialog->storedEmail(), std::nullopt);

    // The spaces are trimmed but the capitals stay in the dialog's copy, while the backend is
    // expected to hold kAda itself.
    dialog->emailField()->setText(QStringLiteral("  Ada@Example.com "));
    await(dialog->saveEmail());
    EXPECT_EQ(dialog->emailSuccess()->text(), "Email saved!");
    EXPECT_EQ(dialog->storedEmail(), QStringLiteral("Ada@Example.com"));
    EXPECT_EQ(storedPublicEmail(), tavora::test::kAda);
    EXPECT_TRUE(dialog->clearEmailButton()->isVisibleTo(dialog));
}

// The story opens through the navigator, whose way back gives it a close button.
TEST_F(ProfileSettingsDialogTest, PreviewClosesTheDialogAndOpensTheStoryAsAPage)
{
    ProfileSettingsDialog* dialog = open();
    // click() runs the handlers before it returns, so both results can be checked without waiting.
    dialog->previewButton()->click();
    EXPECT_TRUE(dialog->isDone());
    EXPECT_EQ(opened, QStringList{QString::fromLatin1(screens::kLanding)});
}

} // namespace
} // namespace tavora::account
