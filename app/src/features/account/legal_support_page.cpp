/*
 * Builds the help and legal page, a fixed bar above a scrolling list whose entries open a link or
 * manage the AI consent. Links go through open(), which hands them to the injected opener and
 * reports a failure in a snack bar. The AI entry runs manageAiChoice(), which asks, writes the
 * answer to the consent service and calls refreshChoice() to read it back into m_choice, from
 * which showChoice() draws the entry. The constructor starts a first read without waiting for it,
 * so m_choice is empty for a while. The coroutines may outlast the page and use a QPointer to
 * tell.
 */
#include "legal_support_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account_look.h"
#include "src/core/async.h"
#include "src/shared/services/ai_data_consent_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::account {

namespace {

QLabel* header(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    label->setContentsMargins(16, 16, 16, 4);
    accountlook::style(label, accountlook::Sheet::legalHeader);
    return label;
}

QFrame* legalDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    accountlook::style(line, accountlook::Sheet::legalDivider);
    return line;
}

} // namespace

// The consent service is kept by reference and must outlive the page and its running coroutines.
// Without onBack the bar has no back button; openUrl and askConsent may be empty too, as their
// callers check.
LegalSupportPage::LegalSupportPage(AiDataConsentService& consent, Links links, UrlOpener openUrl,
                                   ConsentAsker askConsent, std::function<void()> onBack,
                                   QWidget* parent)
    : QWidget(parent), m_consent(consent), m_openUrl(std::move(openUrl)),
      m_askConsent(std::move(askConsent))
{
    setObjectName(QStringLiteral("legalSupportPage"));
    setAccessibleName(QStringLiteral("Help & Legal"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    if (onBack) {
        auto* back =
            new QPushButton(makeIcon(u"arrow_back", accountlook::ink(), 22), QString(), this);
        back->setObjectName(QStringLiteral("legalBackButton"));
        back->setFlat(true);
        back->setAccessibleName(QStringLiteral("Back"));
        connect(back, &QPushButton::clicked, this, std::move(onBack));
        bar->addWidget(back);
    }
    auto* title = new QLabel(QStringLiteral("Help & Legal"), this);
    accountlook::style(title, accountlook::Sheet::legalTitle);
    bar->addWidget(title, 1);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    // Lets the list take the viewport's width, so rows stretch across the page instead of staying
    // at their size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 24);
    items->setSpacing(0);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // Entries are added to the list's layout through addEntry.
    list->setObjectName(QStringLiteral("legalList"));

    items->addWidget(header(QStringLiteral("Support"), list));
    // The handler holds its own copy of the link, because the links parameter is gone once the
    // constructor returns.
    connect(addEntry(QStringLiteral("help"), QStringLiteral("Contact Support"),
                     QStringLiteral("Get help or report a problem"), QStringLiteral("open_in_new")),
            &QPushButton::clicked, this, [this, link = links.support] { open(link); });
    items->addWidget(legalDivider(list));
    items->addWidget(header(QStringLiteral("AI & Data"), list));
    m_aiEntry = addEntry(QStringLiteral("block"), QStringLiteral("AI data sharing"), QString(),
                         QStringLiteral("chevron_right"));
    // The child names repeat in each entry, so the search starts at this entry and not at the
    // page.
    m_aiSubtitle = m_aiEntry->findChild<QLabel*>(QStringLiteral("entrySubtitle"));
    m_aiIcon = m_aiEntry->findChild<QLabel*>(QStringLiteral("entryIcon"));
    connect(m_aiEntry, &QPushButton::clicked, this,
            [this] { detach(manageAiChoice(), QStringLiteral("AI data sharing")); });
    items->addWidget(legalDivider(list));
    items->addWidget(header(QStringLiteral("Legal"), list));
    connect(addEntry(QStringLiteral("lock"), QStringLiteral("Privacy Policy"), QString(),
                     QStringLiteral("open_in_new")),
            &QPushButton::clicked, this, [this, link = links.privacy] { open(link); });
    connect(addEntry(QStringLiteral("description"), QStringLiteral("Terms of Use"), QString(),
                     QStringLiteral("open_in_new")),
            &QPushButton::clicked, this, [this, link = links.terms] { open(link); });
    connect(addEntry(QStringLiteral("info"), QStringLiteral("Impressum"),
                     QStringLiteral("Legal notice (required under German law)"),
                     QStringLiteral("open_in_new")),
            &QPushButton::clicked, this, [this, link = links.impressum] { open(link); });
    // Pushes the rows to the top when the page is taller than the list. An entry added after this
    // would land below the gap.
    items->addStretch(1);
    // With m_choice still empty this shows the "Off" wording, so the entry has text at once; the
    // read started next corrects it.
    showChoice();
    detach(refreshChoice(), QStringLiteral("AI data sharing"));
}

// Appends a row and returns its button for the caller to connect. The title is also the accessible
// name by which entry() finds the row, so titles should be unique.
QPushButton* LegalSupportPage::addEntry(const QString& icon, const QString& title,
                                        const QString& subtitle, const QString& trailing)
{
    auto* list = findChild<QWidget*>(QStringLiteral("legalList"));
    auto* entry = new QPushButton(list);
    entry->setObjectName(QStringLiteral("legalEntry"));
    entry->setAccessibleName(title);
    entry->setFlat(true);
    entry->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the row's height has to be set by hand.
    entry->setMinimumHeight(subtitle.isEmpty() ? 52 : 64);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    auto* leading = new QLabel(entry);
    leading->setObjectName(QStringLiteral("entryIcon"));
    leading->setPixmap(makeIcon(icon, accountlook::mutedIcon(), 22).pixmap(22, 22));
    row->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(title, entry);
    accountlook::style(name, accountlook::Sheet::legalEntryName);
    texts->addWidget(name);
    auto* sub = new QLabel(subtitle, entry);
    sub->setObjectName(QStringLiteral("entrySubtitle"));
    accountlook::style(sub, accountlook::Sheet::legalEntrySubtitle);
    // The AI entry starts without a subtitle but gets one from showChoice(); its chevron keeps the
    // label visible. "Privacy Policy" has neither, so its label is hidden and the title is
    // centred.
    sub->setVisible(!subtitle.isEmpty() || trailing == u"chevron_right");
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* end = new QLabel(entry);
    end->setPixmap(makeIcon(trailing, accountlook::mutedIcon(), 18).pixmap(18, 18));
    row->addWidget(end);
    static_cast<QVBoxLayout*>(list->layout())->addWidget(entry);
    return entry;
}

// Returns the first entry with this title, or null when there is none.
QPushButton* LegalSupportPage::entry(const QString& title) const
{
    for (QPushButton* button : findChildren<QPushButton*>(QStringLiteral("legalEntry")))
        if (button->accessibleName() == title)
            return button;
    return nullptr;
}

// An empty or declined choice gives the same "Off" wording, so an undecided user sees the AI
// features as off.
void LegalSupportPage::showChoice()
{
    const bool allowed = m_choice == AiDataConsentChoice::allowed;
    m_aiSubtitle->setText(allowed ? QStringLiteral("Allowed — tap to withdraw consent")
                                  : QStringLiteral("Off — tap to review and enable AI features"));
    m_aiIcon->setPixmap(makeIcon(allowed ? u"check_circle" : u"block", accountlook::mutedIcon(), 22)
                            .pixmap(22, 22));
}

QCoro::Task<> LegalSupportPage::refreshChoice()
{
    const QPointer<LegalSupportPage> self(this);
    const AiDataConsentChoice choice = co_await m_consent.getChoice();
    // The page may have been closed during the read; its members must not be touched then.
    if (!self)
        co_return;
    m_choice = choice;
    showChoice();
}

// Offers the opposite of the current choice: withdrawal after a confirmation if allowed, otherwise
// the consent question.
QCoro::Task<> LegalSupportPage::manageAiChoice()
{
    const QPointer<LegalSupportPage> self(this);
    // A local reference keeps the service reachable after a wait, when the page and its members
    // may be gone.
    AiDataConsentService& consent = m_consent;
    // The shown choice is used if there is one; a click before the first read has finished fetches
    // it here.
    std::optional<AiDataConsentChoice> current = m_choice;
    if (!current)
        current = co_await consent.getChoice();
    if (!self)
        co_return;
    if (current == AiDataConsentChoice::allowed) {
        auto asking = confirm(
            this, ConfirmOptions{.title = QStringLiteral("Turn off AI data sharing?"),
                                 .message = QStringLiteral(
                                     "AI and translation requests will stop immediately. Your "
                                     "flashcards, notes, and other non-AI features will keep "
                                     "working."),
                                 .confirmLabel = QStringLiteral("Turn off"),
                                 .cancelLabel = QStringLiteral("Keep enabled")});
        // The withdrawal is stored even if the page has been closed by now, as it needs only the
        // local reference.
        const bool off = co_await asking;
        if (off)
            co_await consent.decline();
    } else {
        // A dismissed question and a page without an asker both give no answer, and then neither
        // branch below writes anything.
        const std::optional<AiDataConsentChoice> answer =
            m_askConsent ? co_await m_askConsent(this) : std::nullopt;
        if (answer == AiDataConsentChoice::allowed) {
            co_await consent.allow();
        } else if (answer == AiDataConsentChoice::declined) {
            co_await consent.decline();
        }
    }
    // Reads the stored choice back instead of assuming it, so the entry shows what the service
    // holds.
    if (self)
        co_await refreshChoice();
}

void LegalSupportPage::open(const QUrl& link)
{
    // A missing opener counts as a failed open. Without a snack bar host the failure passes
    // silently.
    if (m_openUrl && m_openUrl(link))
        return;
    if (SnackBarHost* snacks = SnackBarHost::of(this))
        snacks->showMessage(SnackBarMessage{.text = QStringLiteral("Could not open link"),
                                            .duration = std::chrono::seconds(4)});
}

} // namespace tavora::account
