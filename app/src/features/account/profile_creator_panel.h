/*
 * Declares a widget that gathers account, profile, design and reminder controls in one frame. It
 * reaches app state through borrowed services, reads and writes the profile row through its own
 * ProfileDetailsStore, and leaves navigation and the tour to callbacks from its creator. The
 * longer operations are public coroutines, so a caller can await one and then look at the widgets
 * through the getters.
 */
#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "profile_details_store.h"
#include "src/shell/screen_request.h"

// Named here only for pointers; code that calls into these widgets includes their Qt headers
// itself.
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

namespace tavora {
class AuthService;
class FlashRepository;
class HomeState;
class StudyReminders;
} // namespace tavora

namespace tavora::account {

// The Profile tab: sign-in state, the design chooser, the display name and school, account
// deletion, study reminders, tutorials and the way to help and legal texts.
class ProfileCreatorPanel : public QFrame {
    Q_OBJECT
public:
    // Borrowed, not owned: the three references and the optional pointer must outlive the panel.
    struct Services {
        HomeState& home;
        AuthService& auth;
        FlashRepository& repository;
        StudyReminders* reminders = nullptr; // none without the library feature
    };
    struct Actions {
        std::function<void(ScreenRequest)> openScreen;
        std::function<void()> startTour;
    };

    ProfileCreatorPanel(Services services, ProfileDetailsStore store, Actions actions,
                        QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isDeleting() const { return m_deleting; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* schoolLabel() const { return m_school; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }
    QCheckBox* remindersSwitch() const { return m_remindersSwitch; }
    QPushButton* syncNowButton() const { return m_syncNow; }
    QPushButton* exportButton() const { return m_export; }
    QWidget* accountCard() const { return m_accountCard; }
    // Index positions matter to callers: the panel test picks a design by its place in this list.
    QList<QPushButton*> designOptions() const { return m_designOptions; }

    QCoro::Task<> loadProfile();
    QCoro::Task<> saveProfile();
    QCoro::Task<> signOut();
    QCoro::Task<> confirmDeleteAccount();
    QCoro::Task<> exportCalendar();
    QCoro::Task<> syncReminders();

private:
    void buildAccountCard();
    void buildDesignChooser();
    void buildReminders();
    void refreshPersonal();
    void showSnack(const QString& text, int seconds = 4);
    QPushButton* addWideButton(QVBoxLayout* column, const QString& text, const QString& name);
    void open(const char* screen, const QString& title);

    Services m_services;
    // Held by value, but the store itself keeps references to the backend client and clock, so
    // those must outlive the panel too.
    ProfileDetailsStore m_store;
    Actions m_actions;
    std::optional<QString> m_shownUser;
    // Starts true, so code that waits for isLoading() to turn false right after construction
    // cannot pass before the panel has cleared it.
    bool m_loading = true;
    bool m_saving = false;
    bool m_deleting = false;
    QWidget* m_layer = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_accountCard = nullptr;
    QWidget* m_designChooser = nullptr;
    QList<QPushButton*> m_designOptions;
    QLabel* m_spinner = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_school = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    QWidget* m_remindersCard = nullptr;
    QCheckBox* m_remindersSwitch = nullptr;
    QLabel* m_remindersSubtitle = nullptr;
    QPushButton* m_syncNow = nullptr;
    QPushButton* m_export = nullptr;
};

} // namespace tavora::account
