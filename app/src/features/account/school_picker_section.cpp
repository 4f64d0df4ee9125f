/*
 * Lets a user choose a school by searching, by accepting one detected from an email address, or by
 * typing a name, and then saves or clears that choice. Handlers change a small set of members,
 * such as m_selected, m_manual, m_suggestions and m_saving, and call refresh(), which derives the
 * widgets' visibility and text from them. Typing starts a delayed search whose results come back
 * through m_suggestions. Calls to the school service are coroutines, so the user can go on
 * changing that state while one is waiting.
 */
#include "school_picker_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "account_look.h"
#include "settings_rules.h"
#include "src/core/async.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::account {

namespace {

// These values are compared with School::type and passed to the service as they are. refresh()
// treats a type other than kUniversity as a high school.
const QString kUniversity = QStringLiteral("university");
const QString kHighSchool = QStringLiteral("high_school");

// A tinted row with an icon, a text and a small close button.
QWidget* makeChip(QWidget* parent, const QString& name, accountlook::Sheet look, QLabel** text,
                  QPushButton** close)
{
    auto* chip = new QFrame(parent);
    chip->setObjectName(name);
    chip->setAttribute(Qt::WA_StyledBackground);
    accountlook::style(chip, look);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 6, 6, 6);
    *text = new QLabel(chip);
    (*text)->setWordWrap(true);
    row->addWidget(*text, 1);
    *close = new QPushButton(makeIcon(u"close", accountlook::mutedIcon(), 16), QString(), chip);
    (*close)->setFlat(true);
    (*close)->setFixedSize(24, 24);
    row->addWidget(*close);
    return chip;
}

} // namespace

SchoolPickerSection::SchoolPickerSection(SchoolService& schools, Clock& clock, QWidget* parent)
    : QWidget(parent), m_schools(schools), m_clock(clock)
{
    setObjectName(QStringLiteral("schoolPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("School / University"), this);
    accountlook::style(heading, accountlook::Sheet::schoolHeading);
    column->addWidget(heading);
    auto* caption = new QLabel(QStringLiteral("Share your flashcard sets with classmates and find "
                                              "sets from your institution."),
                               this);
    caption->setWordWrap(true);
    accountlook::style(caption, accountlook::Sheet::schoolCaption);
    column->addWidget(caption);

    // Used for both chips in turn: each makeChip() call overwrites it, so a chip's button must be
    // connected before the next chip is made.
    QPushButton* close = nullptr;
    m_currentChip = makeChip(this, QStringLiteral("currentSchoolChip"),
                             accountlook::Sheet::currentSchoolChip, &m_currentName, &close);
    connect(close, &QPushButton::clicked, this,
            [this] { detach(clearSchool(), QStringLiteral("clear school")); });
    column->addWidget(m_currentChip);

    m_detectedBanner = new QFrame(this);
    m_detectedBanner->setObjectName(QStringLiteral("detectedSchoolBanner"));
    m_detectedBanner->setAttribute(Qt::WA_StyledBackground);
    accountlook::style(m_detectedBanner, accountlook::Sheet::detectedBanner);
    auto* banner = new QHBoxLayout(m_detectedBanner);
    auto* sparkle = new QLabel(m_detectedBanner);
    sparkle->setPixmap(makeIcon(u"auto_awesome", accountlook::detected(), 18).pixmap(18, 18));
    banner->addWidget(sparkle);
    m_detectedText = new QLabel(m_detectedBanner);
    m_detectedText->setWordWrap(true);
    banner->addWidget(m_detectedText, 1);
    m_useDetected = new QPushButton(QStringLiteral("Use"), m_detectedBanner);
    m_useDetected->setObjectName(QStringLiteral("useDetectedSchool"));
    m_useDetected->setFlat(true);
    banner->addWidget(m_useDetected);
    auto* dismiss = new QPushButton(makeIcon(u"close", accountlook::mutedIcon(), 16), QString(),
                                    m_detectedBanner);
    dismiss->setFlat(true);
    banner->addWidget(dismiss);
    // The check is needed because m_detected can be empty, and dereferencing an empty optional is
    // undefined.
    connect(m_useDetected, &QPushButton::clicked, this, [this] {
        if (m_detected)
            selectSchool(*m_detected);
    });
    connect(dismiss, &QPushButton::clicked, this, [this] {
        m_detected.reset();
        refresh();
    });
    column->addWidget(m_detectedBanner);

    m_selectedChip = makeChip(this, QStringLiteral("selectedSchoolChip"),
                              accountlook::Sheet::selectedSchoolChip, &m_selectedName, &close);
    // Drops the selection in the section without touching the stored school. With a stored school
    // and m_manual off, refresh() then shows it in the current-school chip.
    connect(close, &QPushButton::clicked, this, [this] {
        m_selected.reset();
        m_query->clear();
        refresh();
    });
    column->addWidget(m_selectedChip);

    // Groups the search and the manual entry, so that refresh() can hide both at once while a
    // school is selected.
    m_unselected = new QWidget(this);
    auto* unselected = new QVBoxLayout(m_unselected);
    unselected->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new QHBoxLayout;
    toggle->setSpacing(0);
    m_university = new QPushButton(makeIcon(u"school", accountlook::brand(), 16),
                                   QStringLiteral("University"), m_unselected);
    m_highSchool = new QPushButton(makeIcon(u"home", accountlook::brand(), 16),
                                   QStringLiteral("High school"), m_unselected);
    // A click on a checkable button flips it, even the one already checked. The refresh() in
    // setSchoolType() sets both again from m_schoolType, so one of them stays checked.
    for (QPushButton* segment : {m_university, m_highSchool}) {
        segment->setCheckable(true);
        toggle->addWidget(segment);
    }
    connect(m_university, &QPushButton::clicked, this, [this] { setSchoolType(kUniversity); });
    connect(m_highSchool, &QPushButton::clicked, this, [this] { setSchoolType(kHighSchool); });
    unselected->addLayout(toggle);
    auto* queryRow = new QHBoxLayout;
    m_query = new QLineEdit(m_unselected);
    m_query->setObjectName(QStringLiteral("schoolQuery"));
    m_query->addAction(makeIcon(u"search", accountlook::mutedIcon(), 18),
                       QLineEdit::LeadingPosition);
    queryRow->addWidget(m_query, 1);
    m_searchRing = new QLabel(QStringLiteral("…"), m_unselected);
    queryRow->addWidget(m_searchRing);
    unselected->addLayout(queryRow);
    m_guidance =
        new QLabel(QStringLiteral("We'll standardise this later — just type it as you know it."),
                   m_unselected);
    m_guidance->setWordWrap(true);
    accountlook::style(m_guidance, accountlook::Sheet::schoolGuidance);
    unselected->addWidget(m_guidance);
    m_suggestionBox = new QFrame(m_unselected);
    m_suggestionBox->setObjectName(QStringLiteral("schoolSuggestions"));
    m_suggestionBox->setAttribute(Qt::WA_StyledBackground);
    accountlook::style(m_suggestionBox, accountlook::Sheet::suggestions);
    // The layout installs itself on the box given as its parent; refresh() fetches it from there
    // to refill the list.
    new QVBoxLayout(m_suggestionBox);
    m_suggestionBox->layout()->setContentsMargins(0, 0, 0, 0);
    m_suggestionBox->layout()->setSpacing(0);
    unselected->addWidget(m_suggestionBox);
    m_notListed =
        new QPushButton(makeIcon(u"add", accountlook::brand(), 16), QString(), m_unselected);
    m_notListed->setObjectName(QStringLiteral("schoolNotListed"));
    m_notListed->setFlat(true);
    connect(m_notListed, &QPushButton::clicked, this, [this] {
        // Set before the field is cleared, because clearing can run onQueryChanged() and its
        // refresh(), which should already see manual entry.
        m_manual = true;
        m_suggestions.clear();
        m_query->clear();
        refresh();
        m_query->setFocus();
    });
    unselected->addWidget(m_notListed, 0, Qt::AlignLeft);
    m_backToSearch = new QPushButton(QStringLiteral("Back to search"), m_unselected);
    m_backToSearch->setObjectName(QStringLiteral("schoolBackToSearch"));
    m_backToSearch->setFlat(true);
    connect(m_backToSearch, &QPushButton::clicked, this, [this] {
        m_manual = false;
        m_query->clear();
        refresh();
    });
    unselected->addWidget(m_backToSearch, 0, Qt::AlignLeft);
    column->addWidget(m_unselected);

    auto* actions = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("Clear school"), this);
    m_clear->setObjectName(QStringLiteral("clearSchoolButton"));
    m_clear->setFlat(true);
    m_save = new QPushButton(QStringLiteral("Save school"), this);
    m_save->setObjectName(QStringLiteral("saveSchoolButton"));
    m_save->setDefault(true);
    actions->addWidget(m_clear);
    actions->addStretch(1);
    actions->addWidget(m_save);
    column->addLayout(actions);
    connect(m_clear, &QPushButton::clicked, this,
            [this] { detach(clearSchool(), QStringLiteral("clear school")); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { detach(saveSchool(), QStringLiteral("save school")); });
    // refresh() reaches widgets down to m_save, so both the signal that leads to it and the first
    // call come after all of them exist.
    connect(m_query, &QLineEdit::textChanged, this, &SchoolPickerSection::onQueryChanged);
    refresh();
}

SchoolPickerSection::~SchoolPickerSection()
{
    // The scheduled callback captures this, so a search still waiting for its delay is cancelled
    // with the section.
    if (m_debounce)
        m_clock.cancel(*m_debounce);
}

QList<QPushButton*> SchoolPickerSection::suggestionButtons() const
{
    return m_suggestionBox->findChildren<QPushButton*>();
}

void SchoolPickerSection::showSnack(const QString& text, std::chrono::milliseconds duration)
{
    // Without a host to show it, the message is dropped.
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = text, .duration = duration});
}

// Suggestions and text belong to the former type, so both are dropped. refresh() is called
// explicitly because clearing an already empty field emits no textChanged.
void SchoolPickerSection::setSchoolType(const QString& type)
{
    m_schoolType = type;
    m_suggestions.clear();
    m_query->clear();
    refresh();
}

QCoro::Task<> SchoolPickerSection::loadProfile()
{
    // The section can be destroyed while the call is waiting. The pointer lives in the coroutine
    // and turns null then, so it can be tested before any member is touched.
    const QPointer<SchoolPickerSection> self(this);
    const std::optional<UserSchoolProfile> profile = co_await m_schools.fetchMyProfile();
    if (!self)
        co_return;
    m_profile = profile;
    // A listed school becomes the selection. A name that was only typed reopens manual entry
    // instead, and counts as a high school if no type was stored with it.
    if (profile && profile->school) {
        m_selected = profile->school;
        m_schoolType = profile->schoolType.value_or(kUniversity);
    } else if (profile && profile->schoolNameRaw && !profile->schoolNameRaw->isEmpty()) {
        m_storedTypedName = profile->schoolNameRaw;
        m_schoolType = profile->schoolType.value_or(kHighSchool);
        // Set before the text, because setText() runs onQueryChanged(): its refresh() then sees
        // manual entry and keeps the search ring hidden.
        m_manual = true;
        // The field starts with the stored name, so a save keeps it unless it is changed.
        m_query->setText(*profile->schoolNameRaw);
    }
    refresh();
}

void SchoolPickerSection::onQueryChanged()
{
    // Each change replaces the waiting search. If "ox" becomes "oxf" within kSearchDelay, the
    // first timer is cancelled and "oxf" alone is searched.
    if (m_debounce) {
        m_clock.cancel(*m_debounce);
        m_debounce.reset();
    }
    const QString text = m_query->text().trimmed();
    // Text made up of spaces counts as empty: no search is scheduled, and old suggestions
    // disappear at once.
    if (text.isEmpty()) {
        m_suggestions.clear();
        m_searching = false;
        refresh();
        return;
    }
    // Set when the delay starts, not when the request is sent, so the ring covers both.
    m_searching = true;
    m_debounce = m_clock.schedule(kSearchDelay, this, [this, text] {
        // The timer has fired, so its handle is dropped first; otherwise a later change or the
        // destructor would cancel a timer that is already over. The text was fixed when the timer
        // was set, while the type is read now.
        m_debounce.reset();
        detach(runSearch(text, m_schoolType), QStringLiteral("school search"));
    });
    refresh();
}

// Query and type are taken by value, because the coroutine outlives the timer callback that starts
// it.
QCoro::Task<> SchoolPickerSection::runSearch(QString query, QString type)
{
    const QPointer<SchoolPickerSection> self(this);
    QList<School> found = co_await m_schools.search(query, type);
    if (!self)
        co_return;
    m_suggestions = std::move(found);
    m_searching = false;
    refresh();
}

QCoro::Task<> SchoolPickerSection::tryDetectSchool(QString email)
{
    const QPointer<SchoolPickerSection> self(this);
    const std::optional<School> school = co_await m_schools.detectFromEmail(email);
    // Checked after the wait, so a school chosen in the meantime wins over the detected one.
    // refresh() tests m_selected but not m_storedTypedName, so a stored typed name holds the
    // banner back only if loadProfile() has set it by now.
    if (!self || !school || m_selected || m_storedTypedName)
        co_return;
    m_detected = school;
    refresh();
}

void SchoolPickerSection::selectSchool(const School& school)
{
    // Copy the school before anything is reset: the "Use" button passes a reference into
    // m_detected, which is emptied further down. After that reset the argument must not be read.
    m_selected = school;
    m_schoolType = school.type;
    m_storedTypedName.reset();
    m_manual = false;
    m_suggestions.clear();
    m_query->clear();
    m_detected.reset();
    refresh();
}

QCoro::Task<> SchoolPickerSection::saveSchool()
{
    const QPointer<SchoolPickerSection> self(this);
    const QString typed = m_query->text().trimmed();
    // Ends quietly while a save is running or when there is nothing to save, so a second press
    // cannot start a parallel save.
    if (m_saving || !canSaveSchool(m_selected.has_value(), typed))
        co_return;
    m_saving = true;
    refresh();
    try {
        std::optional<School> school = m_selected;
        // A name entered by hand is first submitted, which yields a school with an id. Keeping it
        // in m_selected means that, if the save itself then fails, the next try uses that school
        // and does not submit the name again.
        if (!school && m_manual) {
            school = co_await m_schools.submitUnlisted(typed, m_schoolType);
            if (self)
                m_selected = school;
        }
        const QString shownName = school ? school->name : m_query->text();
        // Exactly one of the two gets a value: the id when there is a school, otherwise the
        // trimmed text.
        const std::optional<QString> schoolId = school ? std::optional(school->id) : std::nullopt;
        const std::optional<QString> typedName = school ? std::nullopt : std::optional(typed);
        auto saving = m_schools.saveSchool(schoolId, typedName, m_schoolType);
        co_await saving;
        if (!self)
            co_return;
        showSnack(QStringLiteral("School saved: ") + shownName, std::chrono::seconds(2));
        // Forgotten here and set again by loadProfile() if the profile still carries a typed name.
        // m_saving stays on during that reload, so the button keeps showing "Saving…".
        m_storedTypedName.reset();
        co_await loadProfile();
    } catch (...) {
        if (self)
            showSnack(QStringLiteral("Failed to save school: ") + rest_requests::caughtErrorText(),
                      std::chrono::seconds(4));
    }
    if (!self)
        co_return;
    // Reached after success and after a caught error alike, so a failed save leaves the button
    // usable for another try.
    m_saving = false;
    refresh();
}

QCoro::Task<> SchoolPickerSection::clearSchool()
{
    const QPointer<SchoolPickerSection> self(this);
    try {
        co_await m_schools.clearSchool();
    } catch (...) {
        // On failure the section keeps its selection and profile, matching a school that has not
        // been cleared.
        co_return;
    }
    if (!self)
        co_return;
    // m_detected is kept, so a detected school hidden by the selection is offered again.
    // m_schoolType keeps its value too.
    m_selected.reset();
    m_storedTypedName.reset();
    m_manual = false;
    m_profile.reset();
    m_query->clear();
    refresh();
}

// Rebuilds what is shown from the members, so call it after changing any of them. It sets no text
// on m_query, and therefore does not set off onQueryChanged() again.
void SchoolPickerSection::refresh()
{
    const bool university = m_schoolType == kUniversity;
    // Shows the stored school when nothing else represents it. After loadProfile() a listed school
    // is in the selected chip and a typed name is in the field; closing that chip or going back to
    // search brings this one up.
    const bool showCurrent = m_profile && m_profile->hasSchool() && !m_selected && !m_manual;
    m_currentChip->setVisible(showCurrent);
    if (showCurrent)
        m_currentName->setText(QStringLiteral("🏫  ") +
                               (m_profile->school ? m_profile->school->name
                                                  : m_profile->schoolNameRaw.value_or(QString())));
    m_detectedBanner->setVisible(m_detected && !m_selected);
    // The name is placed inside rich text, so it is escaped: an & in it is shown as a character
    // instead of being read as the start of an entity.
    if (m_detected)
        m_detectedText->setText(QStringLiteral("Detected from your email: <b>%1</b>")
                                    .arg(m_detected->name.toHtmlEscaped()));
    m_selectedChip->setVisible(m_selected.has_value());
    if (m_selected)
        m_selectedName->setText(
            (m_selected->isVerified ? QStringLiteral("✔  ") : QStringLiteral("🏫  ")) +
            m_selected->name);
    m_unselected->setVisible(!m_selected);
    m_university->setChecked(university);
    m_highSchool->setChecked(!university);
    if (m_manual)
        m_query->setPlaceholderText(university ? QStringLiteral("Enter your university name")
                                               : QStringLiteral("Enter your school name"));
    else
        m_query->setPlaceholderText(university ? QStringLiteral("Search universities…")
                                               : QStringLiteral("Search high schools…"));
    // Typing a name by hand also passes through onQueryChanged() and sets m_searching, so m_manual
    // is tested here and for the suggestion box below.
    m_searchRing->setVisible(m_searching && !m_manual);
    m_guidance->setVisible(m_manual);
    m_backToSearch->setVisible(m_manual);
    m_notListed->setVisible(!m_manual);
    m_notListed->setText(university ? QStringLiteral("My university isn't listed")
                                    : QStringLiteral("My school isn't listed"));

    QLayout* list = m_suggestionBox->layout();
    // takeAt() hands over the layout item but not its widget, so the two are freed separately.
    while (QLayoutItem* item = list->takeAt(0)) {
        // Deleted later because refresh() can be running inside the click of one of these buttons,
        // through selectSchool(); deleting it at once would destroy the sender during its own
        // signal.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const School& school : std::as_const(m_suggestions)) {
        QString text = school.name;
        if (school.country)
            text += u'\n' + *school.country;
        auto* entry = new QPushButton(text, m_suggestionBox);
        entry->setFlat(true);
        accountlook::style(entry, accountlook::Sheet::suggestion);
        if (school.isVerified)
            entry->setIcon(makeIcon(u"check_circle", accountlook::brand(), 16));
        // Captures a copy of the school, since selectSchool() clears m_suggestions and a reference
        // into the list would then dangle.
        connect(entry, &QPushButton::clicked, this, [this, school] { selectSchool(school); });
        list->addWidget(entry);
    }
    m_suggestionBox->setVisible(!m_manual && !m_suggestions.isEmpty());

    // Also offered for a selection that has not been saved yet.
    m_clear->setVisible((m_profile && m_profile->hasSchool()) || m_selected);
    m_clear->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && canSaveSchool(m_selected.has_value(), m_query->text()));
    m_save->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save school"));
}

} // namespace tavora::account
