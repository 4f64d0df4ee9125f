/*
 * Builds the profile panel as one column of sections and keeps it in step with the account, the
 * sync state, the chosen design and the reminders. The account card and the design chooser are
 * emptied and rebuilt when their source signals a change, while the personal fields stay in place
 * and refreshPersonal() redraws them from the loading, saving and deleting flags. Longer actions
 * are coroutines started by clicks; they hold a QPointer, since the panel may be gone when a wait
 * ends. m_shownUser remembers whose profile was last requested, so a change of user starts a load
 * and other account changes do not.
 */
#include "profile_creator_panel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "account_look.h"
#include "account_screens.h"
#include "account_texts.h"
#include "src/core/async.h"
#include "src/providers/home_state.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/screen_request.h"
#include "src/shell/study_reminders.h"

namespace tavora::account {

namespace {

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(16);
    label->setFont(font);
    accountlook::style(label, accountlook::Sheet::sectionTitle);
    return label;
}

// Wraps long text, so a narrow panel makes the label taller instead of forcing the column wider.
QLabel* mutedText(const QString& text, QWidget* parent, int pixelSize = 13)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    accountlook::styleMutedText(label, pixelSize);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    accountlook::style(line, accountlook::Sheet::divider);
    return line;
}

// Empties a layout, nested ones included. Widgets belong to their parent widget and not to the
// layout, so they have to be deleted separately.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deferred, because the rebuild may come from a click on one of these very widgets, as
        // when a design is chosen, and its handler is still running. Until the event loop deletes
        // them, the old widgets remain children under the same object names.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        // takeAt() hands the item over to the caller. For a nested layout the item is the layout
        // itself, so this also deletes it, after its contents were cleared.
        delete item;
    }
}

} // namespace

// Creates the widgets first, then connects the signals and fills the sections, because the
// handlers and refreshPersonal() use the widget members unchecked. The services must outlive the
// panel.
ProfileCreatorPanel::ProfileCreatorPanel(Services services, ProfileDetailsStore store,
                                         Actions actions, QWidget* parent)
    : QFrame(parent), m_services(services), m_store(store), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("profileCreatorPanel"));
    setProperty("homeTab", QStringLiteral("profile"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_layer = new QFrame(this);
    m_layer->setObjectName(QStringLiteral("profileLayer"));
    m_layer->setAttribute(Qt::WA_StyledBackground);
    // 520 for the content plus the two side margins of 28.
    m_layer->setMaximumWidth(520 + 56);
    outer->addWidget(m_layer);
    m_column = new QVBoxLayout(m_layer);
    m_column->setContentsMargins(28, 28, 28, 28);
    m_column->setSpacing(12);

    m_column->addWidget(sectionTitle(QStringLiteral("Account & sync"), m_layer));
    m_accountCard = new QWidget(m_layer);
    // The layout installs itself on the card. buildAccountCard() refills this same layout on each
    // rebuild and relies on it being a QVBoxLayout.
    new QVBoxLayout(m_accountCard);
    m_accountCard->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_accountCard);
    m_column->addWidget(divider(m_layer));

    m_designChooser = new QWidget(m_layer);
    new QVBoxLayout(m_designChooser);
    m_designChooser->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_designChooser);
    m_column->addWidget(divider(m_layer));

    m_column->addWidget(sectionTitle(QStringLiteral("Personal details"), m_layer));
    // The "spinner" is a line of text that takes the place of the fields while a profile loads.
    m_spinner = mutedText(QStringLiteral("Loading…"), m_layer);
    m_spinner->setObjectName(QStringLiteral("profileSpinner"));
    m_spinner->setAlignment(Qt::AlignCenter);
    m_column->addWidget(m_spinner);
    m_name = new QLineEdit(m_layer);
    m_name->setObjectName(QStringLiteral("displayNameField"));
    m_name->setPlaceholderText(QStringLiteral("Display name"));
    m_name->setAccessibleName(QStringLiteral("Display name"));
    m_column->addWidget(m_name);
    m_school = new QLabel(m_layer);
    m_school->setObjectName(QStringLiteral("profileSchool"));
    m_column->addWidget(m_school);
    m_save = addWideButton(m_column, QStringLiteral("Save"), QStringLiteral("profileSaveButton"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { detach(saveProfile(), QStringLiteral("save profile")); });
    m_column->addWidget(divider(m_layer));

    m_column->addWidget(sectionTitle(QStringLiteral("Danger zone"), m_layer));
    m_delete = addWideButton(m_column, QStringLiteral("Delete account"),
                             QStringLiteral("deleteAccountButton"));
    m_delete->setIcon(makeIcon(u"delete", accountlook::danger(), 18));
    accountlook::style(m_delete, accountlook::Sheet::deleteButton);
    connect(m_delete, &QPushButton::clicked, this,
            [this] { detach(confirmDeleteAccount(), QStringLiteral("delete account")); });
    m_column->addWidget(mutedText(
        QStringLiteral("Permanently deletes your account and all associated data."), m_layer, 11));
    m_column->addWidget(divider(m_layer));

    m_column->addWidget(sectionTitle(QStringLiteral("Settings"), m_layer));
    // A single & in a button text marks a shortcut key, so it is doubled to appear as a character.
    // The screen titles passed to open() are not button texts and keep a single one.
    QPushButton* settings = addWideButton(m_column, QStringLiteral("Email && School settings"),
                                          QStringLiteral("openSettingsButton"));
    connect(settings, &QPushButton::clicked, this,
            [this] { open(kProfileSettingsScreen, QStringLiteral("Profile and settings")); });
    m_remindersCard = new QFrame(m_layer);
    m_remindersCard->setObjectName(QStringLiteral("remindersCard"));
    m_column->addWidget(m_remindersCard);
    buildReminders();
    m_column->addWidget(divider(m_layer));

    m_column->addWidget(sectionTitle(QStringLiteral("Tutorials"), m_layer));
    QPushButton* onboarding = addWideButton(m_column, QStringLiteral("Try Onboarding"),
                                            QStringLiteral("tryOnboardingButton"));
    connect(onboarding, &QPushButton::clicked, this,
            [this] { open(screens::kLanding, QStringLiteral("Welcome")); });
    QPushButton* tour =
        addWideButton(m_column, QStringLiteral("App Tour"), QStringLiteral("appTourButton"));
    connect(tour, &QPushButton::clicked, this, [this] {
        // The tab is switched before the tour starts, so the tour begins from the first tab and
        // not from the profile.
        m_services.home.selectTab(0);
        if (m_actions.startTour)
            m_actions.startTour();
    });
    m_column->addWidget(divider(m_layer));

    m_column->addWidget(sectionTitle(QStringLiteral("Help & Legal"), m_layer));
    QPushButton* legal =
        addWideButton(m_column, QStringLiteral("Support, Privacy Policy && Impressum"),
                      QStringLiteral("openLegalButton"));
    connect(legal, &QPushButton::clicked, this,
            [this] { open(kLegalSupportScreen, QStringLiteral("Help & Legal")); });

    // The card is redrawn on each account change, for instance a new e-mail address, but the
    // profile is loaded again only when the user's id differs. Reloading for the same user would
    // overwrite a name that is being typed.
    connect(&m_services.auth, &AuthService::changed, this, [this] {
        buildAccountCard();
        const auto user = m_services.auth.currentUser();
        const std::optional<QString> id = user ? std::optional(user->id) : std::nullopt;
        if (id != m_shownUser)
            detach(loadProfile(), QStringLiteral("load profile"));
    });
    // Of the library the card shows only the sync state.
    connect(&m_services.repository, &FlashRepository::changed, this,
            [this](const LibraryChange& change) {
                if (change.has(LibraryChange::syncState))
                    buildAccountCard();
            });
    // Home changes other than the backdrop are ignored, which spares a rebuild of the option
    // buttons.
    connect(&m_services.home, &HomeState::changed, this, [this](const HomeChange& change) {
        if (change.has(HomeChange::backdrop))
            buildDesignChooser();
    });
    buildAccountCard();
    buildDesignChooser();
    // Sets the texts and visibility before the load below decides whether the fields or the
    // loading line are shown.
    refreshPersonal();
    detach(loadProfile(), QStringLiteral("load profile"));
    if (StudyReminders* reminders = m_services.reminders) {
        const QPointer<ProfileCreatorPanel> self(this);
        // The pointers are passed as parameters and not captured: the lambda object is gone at the
        // end of this statement, while parameters are copied into the coroutine and last through
        // its waits.
        detach(
            [](QPointer<ProfileCreatorPanel> self, StudyReminders* reminders) -> QCoro::Task<> {
                // Initialisation has to finish before the automatic sync is considered. If the
                // panel was closed meanwhile, the sync is left out.
                co_await reminders->init();
                if (self)
                    co_await reminders->checkAndAutoSync();
            }(self, reminders),
            QStringLiteral("study reminders"));
    }
}

// The button's parent is m_layer, so the column has to be a layout within that frame.
QPushButton* ProfileCreatorPanel::addWideButton(QVBoxLayout* column, const QString& text,
                                                const QString& name)
{
    auto* button = new QPushButton(text, m_layer);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    column->addWidget(button);
    return button;
}

// Does nothing when no openScreen action was given, so callers need no check of their own.
void ProfileCreatorPanel::open(const char* screen, const QString& title)
{
    if (m_actions.openScreen)
        m_actions.openScreen(screenRequest(QString::fromLatin1(screen), title));
}

void ProfileCreatorPanel::showSnack(const QString& text, int seconds)
{
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(
            SnackBarMessage{.text = text, .duration = std::chrono::seconds(seconds)});
}

// Rebuilds the card from the current user and sync state. It keeps no widget pointers in members,
// so nothing is left pointing at the deleted ones.
void ProfileCreatorPanel::buildAccountCard()
{
    QLayout* column = m_accountCard->layout();
    clearLayout(column);
    const auto user = m_services.auth.currentUser();
    auto* row = new QHBoxLayout;
    auto* avatar = new QLabel(m_accountCard);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    const QColor tone = user ? accountlook::signedIn() : accountlook::brand();
    accountlook::styleAvatar(avatar, tone);
    avatar->setPixmap(makeIcon(user ? u"check_circle" : u"person", tone, 24).pixmap(24, 24));
    row->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    auto* state = new QLabel(user ? QStringLiteral("Signed in") : QStringLiteral("Not signed in"),
                             m_accountCard);
    state->setObjectName(QStringLiteral("accountState"));
    accountlook::style(state, accountlook::Sheet::accountState);
    texts->addWidget(state);
    QLabel* detail = nullptr;
    // A user without an e-mail address is an anonymous sign-in, not a signed-out state, and still
    // gets the cloud row and "Sign out".
    if (user)
        detail =
            mutedText(user->email.isEmpty() ? QStringLiteral("Signed in anonymously") : user->email,
                      m_accountCard);
    else
        detail = mutedText(QStringLiteral("Sign in to back up and sync your study data."),
                           m_accountCard);
    detail->setObjectName(QStringLiteral("accountDetail"));
    // Limits the text to about two lines so that a long address cannot stretch the card. A line
    // spacing of 16 gives 16 * 2 + 4 = 36 pixels.
    detail->setMaximumHeight(detail->fontMetrics().lineSpacing() * 2 + 4);
    texts->addWidget(detail);
    row->addLayout(texts, 1);
    // QLayout itself has no addLayout(); the cast holds because the constructor gave the card a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(column)->addLayout(row);
    if (user) {
        const SyncStatus status = m_services.repository.syncStatus();
        auto* cloud = new QHBoxLayout;
        auto* icon = new QLabel(m_accountCard);
        // Only offline has its own icon; the other states share one and are told apart by the text
        // beside it.
        icon->setPixmap(makeIcon(status == SyncStatus::offline ? u"cloud_off" : u"sync",
                                 accountlook::mutedIcon(), 18)
                            .pixmap(18, 18));
        cloud->addWidget(icon);
        auto* text = mutedText(syncStatusText(status), m_accountCard);
        text->setObjectName(QStringLiteral("cloudStatus"));
        cloud->addWidget(text, 1);
        static_cast<QVBoxLayout*>(column)->addLayout(cloud);
        auto* out = new QPushButton(QStringLiteral("Sign out"), m_accountCard);
        out->setObjectName(QStringLiteral("signOutButton"));
        connect(out, &QPushButton::clicked, this,
                [this] { detach(signOut(), QStringLiteral("sign out")); });
        column->addWidget(out);
    } else {
        auto* in = new QPushButton(QStringLiteral("Sign in"), m_accountCard);
        in->setObjectName(QStringLiteral("signInButton"));
        in->setDefault(true);
        connect(in, &QPushButton::clicked, this,
                [this] { open(screens::kSignIn, QStringLiteral("Sign in")); });
        column->addWidget(in);
    }
}

// Redraws the options and the panel's background together, as both follow from the chosen
// backdrop. Runs once at construction and again on each backdrop change.
void ProfileCreatorPanel::buildDesignChooser()
{
    const QString selected = m_services.home.backdrop().id;
    accountlook::styleProfileLayer(m_layer, selected == u"mirel_minimal");
    m_layer->setProperty("flat", selected == u"mirel_minimal");
    QLayout* column = m_designChooser->layout();
    clearLayout(column);
    // The old buttons are already due for deletion, so their pointers must go before the new ones
    // are added.
    m_designOptions.clear();
    column->addWidget(sectionTitle(QStringLiteral("Design"), m_designChooser));
    column->addWidget(mutedText(QStringLiteral("Choose the atmosphere you want throughout Tavora."),
                                m_designChooser));
    for (const HomeBackdropOption& option : m_services.home.backdropOptions()) {
        const bool isSelected = option.id == selected;
        const QColor tint = isSelected ? accountlook::accent() : accountlook::ink();
        auto* button = new QPushButton(m_designChooser);
        button->setObjectName(QStringLiteral("designOption_") + option.id);
        button->setCheckable(true);
        button->setChecked(isSelected);
        button->setCursor(Qt::PointingHandCursor);
        // The line break puts the title above the description within one button.
        button->setText(option.title + u'\n' + option.description);
        button->setIcon(
            makeIcon(option.id == u"mirel_minimal" ? u"crop_square" : u"auto_awesome", tint, 20));
        accountlook::styleDesignOption(button, isSelected);
        auto* mark = new QLabel(button);
        mark->setPixmap(makeIcon(isSelected ? u"check_circle" : u"fiber_manual_record",
                                 isSelected ? tint : accountlook::unselectedMark(), 20)
                            .pixmap(20, 20));
        // A layout inside the button with a leading stretch holds the mark at the right edge,
        // while the button paints its own icon and text at the left.
        auto* markRow = new QHBoxLayout(button);
        markRow->addStretch(1);
        markRow->addWidget(mark);
        // The handler runs long after the loop, when the option reference is no longer valid, so
        // it keeps a copy of the id.
        const QString id = option.id;
        // The click only reports the choice. The buttons change when HomeState signals the new
        // backdrop and the chooser is rebuilt.
        connect(button, &QPushButton::clicked, this,
                [this, id] { m_services.home.selectBackdrop(id); });
        column->addWidget(button);
        m_designOptions.append(button);
    }
}

// Called once, from the constructor. Without a reminders service the card is hidden and its
// buttons are not created; syncReminders() and exportCalendar() use the service unchecked and
// count on being reached through those buttons.
void ProfileCreatorPanel::buildReminders()
{
    auto* column = new QVBoxLayout(m_remindersCard);
    column->setContentsMargins(0, 0, 0, 0);
    StudyReminders* reminders = m_services.reminders;
    if (!reminders) {
        m_remindersCard->hide();
        return;
    }
    m_remindersSwitch = new QCheckBox(QStringLiteral("Study Reminders"), m_remindersCard);
    m_remindersSwitch->setObjectName(QStringLiteral("remindersSwitch"));
    column->addWidget(m_remindersSwitch);
    m_remindersSubtitle = mutedText(QString(), m_remindersCard);
    column->addWidget(m_remindersSubtitle);
    column->addWidget(divider(m_remindersCard));
    auto* buttons = new QHBoxLayout;
    m_syncNow = new QPushButton(makeIcon(u"sync", accountlook::ink(), 18),
                                QStringLiteral("Sync now"), m_remindersCard);
    m_syncNow->setObjectName(QStringLiteral("syncNowButton"));
    m_export = new QPushButton(makeIcon(u"share", accountlook::ink(), 18),
                               QStringLiteral("Export .ics"), m_remindersCard);
    m_export->setObjectName(QStringLiteral("exportIcsButton"));
    buttons->addWidget(m_syncNow);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // clicked and not toggled: refresh below calls setChecked(), which emits toggled but not
    // clicked. With toggled, a redraw could write the setting back to the service.
    connect(m_remindersSwitch, &QCheckBox::clicked, this, [reminders](bool on) {
        detach(reminders->setAutoSync(on), QStringLiteral("auto sync"));
    });
    connect(m_syncNow, &QPushButton::clicked, this,
            [this] { detach(syncReminders(), QStringLiteral("sync reminders")); });
    connect(m_export, &QPushButton::clicked, this,
            [this] { detach(exportCalendar(), QStringLiteral("export calendar")); });
    // Draws the card from the service's state alone, so it also follows changes that did not start
    // with a click here. It is called once directly and then on each change signal.
    const auto refresh = [this, reminders] {
        const bool on = reminders->autoSync();
        m_remindersSwitch->setChecked(on);
        m_remindersSwitch->setIcon(makeIcon(
            u"calendar_today", on ? accountlook::remindersOn() : accountlook::mutedIcon(), 18));
        m_remindersSubtitle->setText(remindersSubtitle(on));
        m_syncNow->setVisible(on);
        // Disabled during a sync, so a second click cannot start another one.
        m_syncNow->setEnabled(!reminders->isSyncing());
        m_syncNow->setText(reminders->isSyncing() ? QStringLiteral("Syncing…")
                                                  : QStringLiteral("Sync now"));
    };
    connect(reminders, &StudyReminders::changed, this, refresh);
    refresh();
}

// Derives the visibility, texts and enabled state of the personal fields and the delete button
// from the three flags. Call it after changing a flag or the school text, as nothing else redraws
// them.
void ProfileCreatorPanel::refreshPersonal()
{
    m_spinner->setVisible(m_loading);
    m_name->setVisible(!m_loading);
    m_save->setVisible(!m_loading);
    // A profile without a school hides the label, so it leaves no gap in the column.
    m_school->setVisible(!m_loading && !m_school->text().isEmpty());
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
    m_delete->setEnabled(!m_deleting);
    m_delete->setText(m_deleting ? QStringLiteral("Deleting…") : QStringLiteral("Delete account"));
}

// Loads the current user's details into the fields; when signed out it only ends the loading
// state.
QCoro::Task<> ProfileCreatorPanel::loadProfile()
{
    const QPointer<ProfileCreatorPanel> self(this);
    const auto user = m_services.auth.currentUser();
    // Set before the first wait, so another change signal for the same user finds the ids equal
    // and does not start a second load.
    m_shownUser = user ? std::optional(user->id) : std::nullopt;
    if (!user) {
        m_loading = false;
        refreshPersonal();
        co_return;
    }
    m_loading = true;
    refreshPersonal();
    std::optional<ProfileDetails> details;
    try {
        details = co_await m_store.load();
    } catch (...) {
        // The fields keep what they showed; only the spinner goes.
    }
    if (!self)
        co_return;
    // After a failed load there are no details and the old texts stay. After a good one without a
    // school the label is emptied, which makes refreshPersonal() hide it.
    if (details) {
        m_name->setText(details->fullName);
        m_school->setText(details->schoolName ? QStringLiteral("🎓  ") + *details->schoolName
                                              : QString());
    }
    m_loading = false;
    refreshPersonal();
}

QCoro::Task<> ProfileCreatorPanel::saveProfile()
{
    const QPointer<ProfileCreatorPanel> self(this);
    const QString name = m_name->text().trimmed();
    // A blank name or a signed-out user ends the save without a message; "  " is trimmed to
    // nothing and counts as blank.
    if (name.isEmpty() || !m_services.auth.currentUser())
        co_return;
    // Set before the wait, which disables the button and so keeps a second click from starting a
    // parallel save.
    m_saving = true;
    refreshPersonal();
    bool saved = false;
    try {
        // An exception leaves saved at false, so it is reported with the same message as a refused
        // save.
        saved = co_await m_store.saveName(name);
    } catch (...) {
    }
    if (!self)
        co_return;
    // The message comes after the check above because both l10n() and the snack bar lookup need
    // the living panel.
    showSnack(saved ? l10n(this)->profileSaved() : l10n(this)->failedToSaveProfile());
    m_saving = false;
    refreshPersonal();
}

QCoro::Task<> ProfileCreatorPanel::signOut()
{
    const QPointer<ProfileCreatorPanel> self(this);
    try {
        co_await m_services.auth.signOut();
    } catch (...) {
        if (self)
            showSnack(QStringLiteral("Could not sign out. Please try again."));
        // The early return leaves the name and school in place, since the user is still signed in.
        co_return;
    }
    if (!self)
        co_return;
    // loadProfile() does not clear the fields for a signed-out user, so it is done here; otherwise
    // the former user's name would stay visible.
    m_name->clear();
    m_school->clear();
    // Ends a loading state that may still be showing from a profile load under way at sign-out.
    m_loading = false;
    refreshPersonal();
    showSnack(QStringLiteral("Signed out successfully"));
}

// Deletes the account only after a confirmed dialog. The flag is raised after the answer, so
// cancelling leaves the button untouched.
QCoro::Task<> ProfileCreatorPanel::confirmDeleteAccount()
{
    const QPointer<ProfileCreatorPanel> self(this);
    auto asking = confirm(
        this, ConfirmOptions{.title = QStringLiteral("Delete account"),
                             .message = QStringLiteral("This will permanently delete your "
                                                       "account and all your data. This cannot "
                                                       "be undone."),
                             .confirmLabel = QStringLiteral("Delete"),
                             .destructive = true});
    const bool confirmed = co_await asking;
    // If the panel was closed while the dialog was open, nothing is deleted even after a "Delete".
    if (!confirmed || !self)
        co_return;
    m_deleting = true;
    refreshPersonal();
    QString failure;
    try {
        co_await m_services.auth.deleteAccount();
    } catch (...) {
        failure = rest_requests::caughtErrorText();
        // An empty failure means success further down, so an error without text needs some wording
        // here to be reported at all.
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    // Lowered on both outcomes, so the button can be used again after a failure. Only a failure
    // shows a message.
    m_deleting = false;
    refreshPersonal();
    if (!failure.isEmpty())
        showSnack(QStringLiteral("Failed to delete account: ") + failure);
}

QCoro::Task<> ProfileCreatorPanel::syncReminders()
{
    const QPointer<ProfileCreatorPanel> self(this);
    const StudyRemindersResult result = co_await m_services.reminders->syncNow();
    // A result without a message stays silent; the card itself already shows the syncing state.
    if (self && result.message)
        showSnack(*result.message);
}

QCoro::Task<> ProfileCreatorPanel::exportCalendar()
{
    const QPointer<ProfileCreatorPanel> self(this);
    const StudyRemindersResult result = co_await m_services.reminders->exportIcs();
    // The service's own message comes first. Without one, the count is used: 3 sets give "Calendar
    // file exported (3 sets)".
    if (self)
        showSnack(result.message.value_or(calendarExportedText(result.sets)));
}

} // namespace tavora::account
