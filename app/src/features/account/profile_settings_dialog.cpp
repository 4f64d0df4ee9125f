/*
 * Builds a scrolling settings dialog and keeps its controls in step with the profile, AI,
 * preference and school services. The constructor lays out the sections, connects them and starts
 * loadAll(), which fills in stored values and lets the AI tier arrive last. The email actions
 * share m_emailBusy, m_storedEmail and the two message labels; they change these and then call
 * refreshEmail() to bring the widgets into line. Coroutines that touch the dialog after a wait
 * first check a QPointer, since the dialog may be closed meanwhile. Links to other screens close
 * the dialog before they open their target.
 */
#include "profile_settings_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account_look.h"
#include "account_screens.h"
#include "school_picker_section.h"
#include "settings_rules.h"
#include "src/core/async.h"
#include "src/core/preferences.h"
#include "src/shared/data/auth_service.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/services/ai_service.h"
#include "src/shared/widgets/chips.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/screen_request.h"

namespace tavora::account {

namespace {

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    accountlook::style(label, accountlook::Sheet::settingsSection);
    return label;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Wrapping keeps long captions within the column, which has no horizontal scroll bar.
    label->setWordWrap(true);
    accountlook::style(label, accountlook::Sheet::settingsCaption);
    return label;
}

QFrame* plainDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

ProfileSettingsDialog::ProfileSettingsDialog(QWidget* anchor, Services services,
                                             std::function<void(ScreenRequest)> openScreen,
                                             QList<ExtraSection> extraSections)
    : DialogCard(anchor, QStringLiteral("Profile Settings"), QString()), m_services(services),
      m_openScreen(std::move(openScreen))
{
    setObjectName(QStringLiteral("profileSettingsDialog"));
    auto* scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int window = anchor && anchor->window() ? anchor->window()->height() : 800;
    // Leaves 220 pixels of the window for what surrounds the scroll area, within 240 to 620. A
    // window of 800 gives 580, one of 1000 is capped at 620, and one of 400 would give 180 and is
    // raised to 240.
    scroll->setFixedHeight(std::max(240, std::min(620, window - 220)));
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);
    scroll->setWidget(content);
    body()->addWidget(scroll);

    column->addWidget(sectionLabel(QStringLiteral("Mirel models"), content));
    m_models = new ChipGroup(ChipMode::Choice, content);
    // Chips are added in the order of modelChoices(), so a chip's index is also the index that
    // chooseModel() looks up. Adding a chip of another kind here would break that match.
    for (const ModelChoice& choice : modelChoices())
        m_models->addChip(choice.label);
    // A provisional choice until loadAll() knows the tier. It is set before the connection below,
    // so it cannot start chooseModel().
    m_models->setSelection({0});
    connect(m_models, &ChipGroup::selectionChanged, this, [this](const QList<int>& chosen) {
        // An empty selection names no model and is ignored.
        if (!chosen.isEmpty())
            detach(chooseModel(chosen.first()), QStringLiteral("AI tier"));
    });
    column->addWidget(m_models);
    column->addWidget(plainDivider(content));

    column->addWidget(sectionLabel(QStringLiteral("My native language"), content));
    column->addWidget(
        caption(QStringLiteral("Captured words are auto-translated into this language."), content));
    m_languages = new QComboBox(content);
    m_languages->setObjectName(QStringLiteral("nativeLanguageBox"));
    // The code travels as item data, so the handler does not depend on the visible label.
    for (const NativeLanguage& language : nativeLanguages())
        m_languages->addItem(language.label, language.code);
    m_languages->setCurrentIndex(nativeLanguageIndex(m_nativeLanguage));
    // activated fires only when the user picks an entry. The setCurrentIndex() calls in this class
    // therefore do not come back here and write the preference again.
    connect(m_languages, &QComboBox::activated, this,
            [this](int index) { chooseLanguage(m_languages->itemData(index).toString()); });
    column->addWidget(m_languages);
    column->addWidget(plainDivider(content));

    column->addWidget(sectionLabel(QStringLiteral("Email for receiving shared decks"), content));
    column->addWidget(caption(QStringLiteral("Others use this address to share decks with you. "
                                             "Pre-filled from your login email — change it if "
                                             "you prefer a different one."),
                              content));
    m_email = new QLineEdit(content);
    m_email->setObjectName(QStringLiteral("sharingEmailField"));
    m_email->setPlaceholderText(QStringLiteral("you@example.com"));
    m_email->setAccessibleName(QStringLiteral("Email"));
    column->addWidget(m_email);
    m_emailError = new QLabel(content);
    m_emailError->setObjectName(QStringLiteral("sharingEmailError"));
    m_emailError->setWordWrap(true);
    accountlook::style(m_emailError, accountlook::Sheet::emailError);
    column->addWidget(m_emailError);
    m_emailSuccess = new QLabel(content);
    m_emailSuccess->setWordWrap(true);
    accountlook::style(m_emailSuccess, accountlook::Sheet::emailSuccess);
    column->addWidget(m_emailSuccess);
    auto* emailButtons = new QHBoxLayout;
    emailButtons->addStretch(1);
    m_clearEmail = new QPushButton(QStringLiteral("Clear"), content);
    m_clearEmail->setObjectName(QStringLiteral("clearEmailButton"));
    m_clearEmail->setFlat(true);
    m_saveEmail = new QPushButton(QStringLiteral("Save email"), content);
    m_saveEmail->setObjectName(QStringLiteral("saveEmailButton"));
    emailButtons->addWidget(m_clearEmail);
    emailButtons->addWidget(m_saveEmail);
    column->addLayout(emailButtons);
    connect(m_saveEmail, &QPushButton::clicked, this,
            [this] { detach(saveEmail(), QStringLiteral("sharing email")); });
    connect(m_clearEmail, &QPushButton::clicked, this,
            [this] { detach(clearEmail(), QStringLiteral("sharing email")); });
    column->addWidget(plainDivider(content));

    // Must exist before loadAll() starts at the end of the constructor, because that calls into
    // it.
    m_school = new SchoolPickerSection(services.schools, services.clock, content);
    column->addWidget(m_school);
    column->addWidget(plainDivider(content));

    for (const ExtraSection& section : extraSections) {
        // Calling an empty std::function would throw, so a section without a maker counts as one
        // that made nothing. Either way its title and divider are left out too.
        QWidget* made = section.make ? section.make(content) : nullptr;
        if (!made)
            continue;
        if (!section.title.isEmpty())
            column->addWidget(sectionLabel(section.title, content));
        column->addWidget(made);
        column->addWidget(plainDivider(content));
    }

    // The button is created on the card; adding it to the column makes the scrolled content its
    // parent.
    QPushButton* games =
        addLinkButton(QStringLiteral("🧠  Mind Games"), QStringLiteral("mindGamesButton"));
    column->addWidget(games, 0, Qt::AlignLeft);
    connect(games, &QPushButton::clicked, this, [this] {
        closeAndOpen(
            screenRequest(QString::fromLatin1(kMindGamesScreen), QStringLiteral("Mind Games")));
    });
    column->addWidget(plainDivider(content));
    QPushButton* legal =
        addLinkButton(QStringLiteral("Help && Legal"), QStringLiteral("legalButton"));
    legal->setIcon(makeIcon(u"help", accountlook::brand(), 18));
    column->addWidget(legal, 0, Qt::AlignLeft);
    connect(legal, &QPushButton::clicked, this, [this] {
        closeAndOpen(screenRequest(QString::fromLatin1(kLegalSupportScreen),
                                   QStringLiteral("Help & Legal")));
    });
    column->addWidget(plainDivider(content));
    // The story opens as a page of the navigator, whose way back gives it a close button.
    m_preview = addLinkButton(QStringLiteral("Preview welcome page"),
                              QStringLiteral("previewWelcomeButton"));
    m_preview->setIcon(makeIcon(u"auto_awesome", accountlook::brand(), 18));
    column->addWidget(m_preview, 0, Qt::AlignLeft);
    connect(m_preview, &QPushButton::clicked, this, [this] {
        closeAndOpen(
            screenRequest(QString::fromLatin1(screens::kLanding), QStringLiteral("Welcome")));
    });
    // Takes up spare height, so the sections stay at the top when the content is shorter than the
    // scroll area.
    column->addStretch(1);

    addButton(l10n(anchor)->close(), QVariant(), false);
    // Hides the empty message labels and sets the buttons for a dialog without a stored address,
    // before any value is loaded.
    refreshEmail();
    detach(loadAll(), QStringLiteral("profile settings"));
}

// Makes a flat button that reads as a link. The caller places it in a layout and connects it.
QPushButton* ProfileSettingsDialog::addLinkButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text, card());
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void ProfileSettingsDialog::closeAndOpen(ScreenRequest request)
{
    // Copied to a local first, so that nothing after dismiss() needs a member of the dialog. An
    // empty callback just closes the dialog.
    const auto open = m_openScreen;
    dismiss();
    if (open)
        open(std::move(request));
}

// Fills the local values first and waits only for the tier, so a slow answer there does not hold
// up the email, school or language.
QCoro::Task<> ProfileSettingsDialog::loadAll()
{
    const QPointer<ProfileSettingsDialog> self(this);
    // The stored address is read from the session's user: no wait.
    m_storedEmail = m_services.profile.getUserEmail();
    if (m_storedEmail)
        m_email->setText(*m_storedEmail);
    refreshEmail();
    // Detached, so the school lookups run on their own and the steps below do not wait for them.
    detach(m_school->loadProfile(), QStringLiteral("school profile"));
    // Detection works from the login address, not the sharing address, and is skipped when the
    // session has none.
    if (const auto login = m_services.auth.userEmail())
        detach(m_school->tryDetectSchool(*login), QStringLiteral("school detection"));
    // With no saved preference the language falls back to EN-US. This only sets the selection and
    // does not store the default.
    m_nativeLanguage =
        m_services.preferences.getString(QString::fromLatin1(AiService::kNativeLanguageKey))
            .value_or(QStringLiteral("EN-US"));
    m_languages->setCurrentIndex(nativeLanguageIndex(m_nativeLanguage));
    const QString tier = co_await m_services.ai.getTier();
    // The pointer lives in the coroutine's own frame, so it can be tested even after the dialog is
    // gone.
    if (!self)
        co_return;
    m_tier = tier;
    m_models->setSelection({modelChoiceForTier(m_tier)});
}

// Applies the model behind a chip, then selects the chip for the tier the service reports back. If
// that tier belongs to another chip, the selection moves there instead of staying on the one
// clicked.
QCoro::Task<> ProfileSettingsDialog::chooseModel(int index)
{
    const QPointer<ProfileSettingsDialog> self(this);
    // value() returns a default entry for an index out of range, where at() would assert.
    const AiQuality quality = modelChoices().value(index).quality;
    const QString tier = co_await m_services.ai.applyAiQuality(quality);
    if (!self)
        co_return;
    m_tier = tier;
    m_models->setSelection({modelChoiceForTier(m_tier)});
}

void ProfileSettingsDialog::chooseLanguage(const QString& code)
{
    // An entry without item data turns into an empty string, which must not overwrite the saved
    // language.
    if (code.isEmpty())
        return;
    m_nativeLanguage = code;
    m_languages->setCurrentIndex(nativeLanguageIndex(code));
    // The same key that loadAll() reads, so the choice is there when the dialog is next opened.
    m_services.preferences.setString(QString::fromLatin1(AiService::kNativeLanguageKey), code);
}

// Derives the email widgets from m_emailBusy, m_storedEmail and the label texts. It holds no state
// of its own, so call it after changing one of them.
void ProfileSettingsDialog::refreshEmail()
{
    m_email->setEnabled(!m_emailBusy);
    m_saveEmail->setEnabled(!m_emailBusy);
    m_saveEmail->setText(m_emailBusy ? QStringLiteral("Saving…") : QStringLiteral("Save email"));
    // There is something to clear only when an address is stored.
    m_clearEmail->setVisible(m_storedEmail.has_value());
    m_clearEmail->setEnabled(!m_emailBusy);
    // An empty message hides its label, so clearing the text is enough to remove it from the
    // column.
    m_emailError->setVisible(!m_emailError->text().isEmpty());
    m_emailSuccess->setVisible(!m_emailSuccess->text().isEmpty());
    // The "set" suffix of a stored address.
    m_email->setToolTip(m_storedEmail ? QStringLiteral("set") : QString());
    accountlook::style(m_email, m_storedEmail ? accountlook::Sheet::storedEmail
                                              : accountlook::Sheet::plainEmail);
}

// Runs in three stages: a local check of the text, a branch to proveEmail() for an address that
// does not count as proven, and otherwise a direct write. The first two return before anything is
// stored here.
QCoro::Task<> ProfileSettingsDialog::saveEmail()
{
    const QPointer<ProfileSettingsDialog> self(this);
    const QString address = m_email->text().trimmed();
    if (const auto error = sharingEmailError(address)) {
        m_emailError->setText(*error);
        // Clearing the other label keeps an old success message from standing beside the new
        // error.
        m_emailSuccess->clear();
        refreshEmail();
        co_return;
    }
    // Compared with both the login address and the stored one. proveEmail() handles the busy state
    // and messages itself, so nothing is left to do after it.
    if (!isProvenSharingEmail(address, m_services.auth.userEmail(), m_storedEmail)) {
        co_await proveEmail(address);
        co_return;
    }
    // Disables the field and both buttons during the request, so a second click cannot start an
    // overlapping save.
    m_emailBusy = true;
    refreshEmail();
    QString failure;
    try {
        co_await m_services.profile.setUserEmail(address);
    } catch (...) {
        // The handler only fills a local, because the dialog may already be gone when the error
        // arrives. Widgets are touched after the check below.
        failure = rest_requests::caughtErrorText();
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // Updated only after the write succeeded, so a failure leaves the earlier address as the
        // stored one.
        m_storedEmail = address;
        m_emailSuccess->setText(QStringLiteral("Email saved!"));
        m_emailError->clear();
        // of() can give no host; the success label has already told the user in that case.
        if (SnackBarHost* snacks = SnackBarHost::of(this))
            snacks->showMessage(SnackBarMessage{.text = QStringLiteral("✓ Sharing email updated."),
                                                .duration = std::chrono::seconds(4)});
        // The new address may point to a school, so detection runs again without holding up the
        // dialog.
        detach(m_school->tryDetectSchool(address), QStringLiteral("school detection"));
    } else {
        m_emailError->setText(QStringLiteral("Failed: ") + failure);
        m_emailSuccess->clear();
    }
    m_emailBusy = false;
    refreshEmail();
}

// Shares sent to an address go to whoever holds it: another address becomes the sharing one
// only when its mailed link is opened, which the backend then records.
QCoro::Task<> ProfileSettingsDialog::proveEmail(QString address)
{
    // Taken before the wait, like in saveEmail(), to notice a dialog closed during the request.
    const QPointer<ProfileSettingsDialog> self(this);
    m_emailBusy = true;
    refreshEmail();
    QString failure;
    try {
        co_await m_services.profile.requestSharingEmail(address);
    } catch (...) {
        failure = rest_requests::caughtErrorText();
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // m_storedEmail stays unchanged here: the request has only sent a link, so the dialog goes
        // on treating the earlier address as the stored one.
        m_emailSuccess->setText(QStringLiteral("We sent a link to %1. Open it to receive shared "
                                               "decks there.")
                                    .arg(address));
        m_emailError->clear();
    } else {
        m_emailError->setText(QStringLiteral("Failed: ") + failure);
        m_emailSuccess->clear();
    }
    // Reached after success and failure alike, so the controls become usable again and the user
    // can retry.
    m_emailBusy = false;
    refreshEmail();
}

// Removes the sharing address in the backend first and empties the dialog afterwards, so the
// dialog does not show an address as gone while the request is still running.
QCoro::Task<> ProfileSettingsDialog::clearEmail()
{
    const QPointer<ProfileSettingsDialog> self(this);
    m_emailBusy = true;
    refreshEmail();
    // Set only when the call returns without throwing; it decides below whether the local copy may
    // be dropped.
    bool cleared = false;
    try {
        co_await m_services.profile.clearUserEmail();
        cleared = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (cleared) {
        // Resetting this before refreshEmail() is what hides the Clear button and returns the
        // field to its plain style.
        m_storedEmail.reset();
        m_email->clear();
        m_emailError->clear();
        m_emailSuccess->clear();
    }
    m_emailBusy = false;
    refreshEmail();
}

} // namespace tavora::account
