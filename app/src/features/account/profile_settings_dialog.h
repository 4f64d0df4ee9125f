/*
 * Declares the settings card through which an account's stored choices are shown and changed. It
 * works on services handed in by reference and leaves navigation to a callback. The actions that
 * have to wait are coroutines, so a caller can await the result and then read it back through the
 * accessors.
 */
#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/widgets/dialogs.h"
#include "src/shell/screen_request.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavora {
class AiService;
class AuthService;
class ChipGroup;
class Clock;
class Preferences;
class ProfileService;
class SchoolService;
} // namespace tavora

namespace tavora::account {

class SchoolPickerSection;

// "Profile Settings": the assistant's model, the native language, the address that receives
// shared decks, the school, and ways on to the games, the help page and the welcome story.
class ProfileSettingsDialog : public DialogCard {
    Q_OBJECT
public:
    // Holds references, and the dialog keeps a copy of the struct, so the services must outlive
    // the dialog.
    struct Services {
        AiService& ai;
        Preferences& preferences;
        ProfileService& profile;
        AuthService& auth;
        SchoolService& schools;
        Clock& clock;
    };

    // A section other features add (FeatureRegistry::addSettingsSection): its heading and a
    // maker of its content.
    struct ExtraSection {
        // An empty title adds no heading; a maker that returns null leaves its title out as well.
        QString title;
        std::function<QWidget*(QWidget* parent)> make;
    };

    // `extraSections` follow the school, in their order.
    ProfileSettingsDialog(QWidget* anchor, Services services,
                          std::function<void(ScreenRequest)> openScreen,
                          QList<ExtraSection> extraSections = {});

    const QString& aiTier() const { return m_tier; }
    const QString& nativeLanguage() const { return m_nativeLanguage; }
    const std::optional<QString>& storedEmail() const { return m_storedEmail; }
    ChipGroup* modelChips() const { return m_models; }
    QComboBox* languageBox() const { return m_languages; }
    QLineEdit* emailField() const { return m_email; }
    QLabel* emailError() const { return m_emailError; }
    QLabel* emailSuccess() const { return m_emailSuccess; }
    QPushButton* saveEmailButton() const { return m_saveEmail; }
    QPushButton* clearEmailButton() const { return m_clearEmail; }
    SchoolPickerSection* schoolPicker() const { return m_school; }
    QPushButton* previewButton() const { return m_preview; }

    // Takes the address from emailField(). An invalid one is reported in emailError(); the
    // account's own is stored; another one is mailed a link, and storedEmail() stays as it was.
    QCoro::Task<> saveEmail();
    QCoro::Task<> clearEmail();
    // Takes its argument by value, so the coroutine owns the text while it is suspended.
    QCoro::Task<> proveEmail(QString address);
    // The index is the chip's position: 1 is "pro-latin" and 2 is "scholar".
    QCoro::Task<> chooseModel(int index);
    void chooseLanguage(const QString& code);

private:
    QCoro::Task<> loadAll();
    void refreshEmail();
    QPushButton* addLinkButton(const QString& text, const QString& name);
    void closeAndOpen(ScreenRequest request);

    Services m_services;
    std::function<void(ScreenRequest)> m_openScreen;
    // Starting value until the stored choice is loaded, which may be after the dialog has opened.
    QString m_tier = QStringLiteral("standard");
    QString m_nativeLanguage = QStringLiteral("EN-US");
    std::optional<QString> m_storedEmail;
    bool m_emailBusy = false;
    ChipGroup* m_models = nullptr;
    QComboBox* m_languages = nullptr;
    QLineEdit* m_email = nullptr;
    QLabel* m_emailError = nullptr;
    QLabel* m_emailSuccess = nullptr;
    QPushButton* m_clearEmail = nullptr;
    QPushButton* m_saveEmail = nullptr;
    SchoolPickerSection* m_school = nullptr;
    QPushButton* m_preview = nullptr;
};

} // namespace tavora::account
