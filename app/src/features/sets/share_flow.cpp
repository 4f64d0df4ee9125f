/*
 * Takes a set from the choice of a share mode to the finished share, as a chain of coroutines.
 * run() may first make a new set from picked cards, then opens the mode sheet and hands the chosen
 * title to performShare(), which pushes the set and branches to publishing, a link or an email.
 * The link and email paths both end in present(), which copies the link and shows it. The flow is
 * a child of its anchor widget, so both can vanish during a wait; code after a wait tests the
 * guarded pointers before it uses members.
 */
#include "share_flow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "collaborate_sync.h"
#include "set_page_rules.h"
#include "sets_look.h"
#include "share_options.h"
#include "src/core/log.h"
#include "src/features/ai/ai_feature.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/l10n_ext.h"
#include "src/core/preferences.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_font.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets {

namespace {

// The comparison uses the lower-cased title, so "Publish" gives "public". A title without a case
// of its own, such as "Share", falls through to the general share icon.
QString shareModeIcon(const QString& title)
{
    const QString mode = title.toLower();
    if (mode == u"view")
        return QStringLiteral("visibility");
    if (mode == u"collaborate")
        return QStringLiteral("groups");
    if (mode == u"publish")
        return QStringLiteral("public");
    return QStringLiteral("share");
}

// A click on the tile ends the sheet with the option's title, and that title is the mode string
// the rest of the flow works with. The info button is a child button with its own click handler,
// so reading the explanation does not choose the mode.
QWidget* modeTile(const ShareModeOption& option, Sheet* sheet, int imageSize, QWidget* parent)
{
    auto* tile = new QPushButton(parent);
    tile->setObjectName(QStringLiteral("shareMode_") + option.title);
    tile->setFlat(true);
    tile->setCursor(Qt::PointingHandCursor);
    styleShareModeTile(tile);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 4, 8);
    auto* icon = new QLabel(tile);
    icon->setPixmap(makeIcon(shareModeIcon(option.title), QColor(kSetAccent), imageSize)
                        .pixmap(imageSize, imageSize));
    // Mouse events pass through the icon to the tile, so the whole surface reacts as one button.
    // The two text labels below need the same.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(option.title, tile);
    styleSetText(title, SetText::rowTitle);
    auto* description = new QLabel(option.description, tile);
    description->setWordWrap(true);
    styleSetText(description, SetText::rowText);
    for (QLabel* text : {title, description}) {
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(text);
    }
    row->addLayout(texts, 1);
    auto* about = new QPushButton(makeIcon(u"info", QColor(kSetMutedInk), 18), QString(), tile);
    about->setObjectName(QStringLiteral("shareModeInfo"));
    about->setFlat(true);
    about->setToolTip(QStringLiteral("What \"") + option.title + QStringLiteral("\" does"));
    // The option is captured by value because the list it comes from is a local of openModeSheet()
    // and is gone by the time of a click. With the sheet as context, the connection ends when the
    // sheet is destroyed.
    QObject::connect(about, &QPushButton::clicked, sheet, [sheet, option] {
        auto* dialog = new DialogCard(sheet, option.title, option.description);
        dialog->addButton(QStringLiteral("Got it"), true, true);
        dialog->open();
    });
    row->addWidget(about);
    // A button's size ignores its layout's wrapped lines: room for three of them.
    tile->setMinimumHeight(84);
    QObject::connect(tile, &QPushButton::clicked, sheet,
                     [sheet, title = option.title] { sheet->done(title); });
    return tile;
}

} // namespace

// Parenting to the anchor bounds the flow's life: it is deleted with the anchor at the latest. The
// repository and the preferences are kept as plain references and must outlive the flow, while the
// anchor and the sync are guarded pointers that turn null.
ShareFlow::ShareFlow(QWidget* anchor, FlashRepository& repository, SupabaseSync& sync, QUrl site,
                     Preferences& preferences)
    : QObject(anchor), m_anchor(anchor), m_repository(repository), m_sync(&sync),
      m_sharing(repository, sync, std::move(site)), m_preferences(preferences)
{
}

// Returns the dialog already open, and the caller awaits its result. A tile ends it with "link" or
// "email"; Cancel ends it with an invalid QVariant, which performShare() reads as no choice.
DialogCard* ShareFlow::openMethodDialog(QWidget* anchor)
{
    const auto l10nTexts = l10n(anchor);
    auto* dialog = new DialogCard(anchor, l10nTexts->shareHowTitle(), QString());
    dialog->setObjectName(QStringLiteral("shareMethodDialog"));
    // The method strings are results as well as parts of object names. performShare() compares
    // with "link" and sends any other non-empty value to the email path, so a third method needs a
    // branch there too.
    const struct {
        const char* method;
        const char* icon;
        const char* title;
        const char* subtitle;
    } methods[] = {
        {"link", "link", "Share with link", "Anyone with the link"},
        {"email", "mail", "Share via email", "Enter recipient's email"},
    };
    for (const auto& entry : methods) {
        auto* tile = new QPushButton(dialog->card());
        tile->setObjectName(QStringLiteral("shareMethod_") + QString::fromLatin1(entry.method));
        tile->setAccessibleName(QString::fromUtf8(entry.title));
        tile->setCursor(Qt::PointingHandCursor);
        styleShareMethodTile(tile);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        auto* icon = new QLabel(tile);
        icon->setPixmap(
            makeIcon(QString::fromLatin1(entry.icon), QColor(kSetAccent), 24).pixmap(24, 24));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(QString::fromUtf8(entry.title), tile);
        styleSetText(title, SetText::rowTitle);
        auto* subtitle = new QLabel(QString::fromUtf8(entry.subtitle), tile);
        subtitle->setObjectName(QStringLiteral("shareMethodSubtitle"));
        styleSetText(subtitle, SetText::rowText);
        for (QLabel* label : {icon, title, subtitle})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addWidget(icon);
        row->addLayout(texts, 1);
        // A button's own size hint does not count the child layout, so the height is taken from
        // the row. The icon alone needs 24 plus margins of 10 and 10, that is 44, and two text
        // lines can need more. The labels do not wrap, so the hint holds at any width.
        tile->setMinimumHeight(row->sizeHint().height());
        // The method is turned into a string of its own inside the handler, which runs after this
        // function and its local table are gone.
        QObject::connect(
            tile, &QPushButton::clicked, dialog,
            [dialog, method = QString::fromLatin1(entry.method)] { dialog->done(method); });
        dialog->body()->addWidget(tile);
    }
    dialog->addButton(l10nTexts->cancel(), QVariant(), false);
    dialog->open();
    return dialog;
}

// Returns the open sheet, whose result is a mode title or nothing. madeFromCards changes the
// heading, adds a line of explanation, enlarges the icons from 22 to 28 and offers the modes of a
// fresh set.
Sheet* ShareFlow::openModeSheet(QWidget* anchor, const FlashSet& set, bool madeFromCards)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shareSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 16);
    // Created before the tiles because their click handlers need the sheet they close, although
    // the content is handed over only at the end.
    auto* sheet = new Sheet(anchor);
    auto* title =
        new QLabel(madeFromCards ? QStringLiteral("Share ") + set.name
                                 : QStringLiteral("Share \"") + set.name + QStringLiteral("\""),
                   content);
    title->setObjectName(QStringLiteral("shareSheetTitle"));
    styleSetText(title, SetText::sheetTitle);
    column->addWidget(title);
    if (madeFromCards) {
        auto* line = new QLabel(QStringLiteral("Choose how you want to share “") + set.name +
                                    QStringLiteral("”."),
                                content);
        styleSetText(line, SetText::note);
        column->addWidget(line);
    }
    // The cards' sheet lists every mode but Test, Collaborate included: the set is new.
    const QList<ShareModeOption> offered =
        madeFromCards ? ShareOptions::offeredModes(FlashSet{}) : ShareOptions::offeredModes(set);
    for (const ShareModeOption& option : offered)
        column->addWidget(modeTile(option, sheet, madeFromCards ? 28 : 22, content));
    // Given once filled: a plain sheet takes its content's height.
    sheet->setContent(content);
    sheet->open();
    return sheet;
}

// The arguments are taken by value since they must survive the waits inside the coroutine frame.
// With no card ids the first block is skipped and the given set is shared itself.
QCoro::Task<> ShareFlow::run(QString setId, QStringList cardIds)
{
    // This guard is a local of the coroutine frame, so it can still be read after the flow is
    // destroyed. A member could not serve for that test.
    const QPointer<ShareFlow> self(this);
    bool madeFromCards = false;
    if (!cardIds.isEmpty()) {
        const auto source = m_repository.getAnySetById(setId);
        if (!source || !m_anchor)
            co_return;
        // The number also picks the ending: 1 gives "1 selected card?" and 3 gives "3 selected
        // cards?".
        const qsizetype count = cardIds.size();
        ConfirmOptions options;
        options.title = l10n(m_anchor)->createSharedSetTitle();
        options.message = QStringLiteral("Create \"") + SetSharing::setFromCardsName(*source) +
                          QStringLiteral("\" with ") + QString::number(count) +
                          QStringLiteral(" selected card") +
                          (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral("?");
        options.confirmLabel = l10n(m_anchor)->createSet();
        auto asking = confirm(m_anchor, options);
        const bool yes = co_await asking;
        // The order matters: m_anchor is a member and may be read only once self has shown that
        // the flow still exists. A refusal stops here, before any set has been made.
        if (!yes || !self || !m_anchor)
            co_return;
        const auto made =
            m_sharing.makeSetFromCards(setId, QSet<QString>(cardIds.cbegin(), cardIds.cend()));
        if (!made)
            co_return;
        // From here on the id means the new set, so the lookup, the sheet and the share below
        // leave the source set alone.
        setId = made->id;
        madeFromCards = true;
    }
    // Looked up at this point for both paths: the id may have just changed, and the set may have
    // gone while the question was open.
    const auto set = m_repository.getAnySetById(setId);
    if (!set || !m_anchor)
        co_return;
    logLine(LogKind::Info, QStringLiteral("Share sheet for deck ") + set->id);
    Sheet* sheet = openModeSheet(m_anchor, *set, madeFromCards);
    const QVariant chosen = co_await sheet->result();
    // An invalid result means the sheet was closed without a choice, and the run ends without a
    // message.
    if (!self || !chosen.isValid())
        co_return;
    auto sharing = performShare(setId, chosen.toString());
    co_await sharing;
}

// The mode is the tile's title, compared in lower case. Publish needs no method, Collaborate goes
// by email without asking, and the others ask first. For example, "Share" opens the method dialog,
// and "link" there leads to shareByLink().
QCoro::Task<> ShareFlow::performShare(QString setId, QString mode)
{
    const QPointer<ShareFlow> self(this);
    logLine(LogKind::Info,
            QStringLiteral("Share of deck ") + setId + QStringLiteral(" in mode ") + mode);
    // Tested before the push and before further dialogs, so a signed-out user gets only this
    // message.
    if (!m_sharing.isSignedIn()) {
        showMessage(QStringLiteral("You must be logged in to share."));
        co_return;
    }
    // The push is awaited before the branches, so publishing and sharing start only after it has
    // ended.
    auto pushing = m_sharing.pushSet(setId);
    co_await pushing;
    if (!self || !m_anchor)
        co_return;
    const QString lower = mode.toLower();
    if (lower == u"publish") {
        auto toggling = togglePublish(setId);
        co_await toggling;
        co_return;
    }
    // This default stands for Collaborate, which skips the dialog below; for the other modes the
    // user's pick replaces it.
    QString method = QStringLiteral("email");
    if (lower != u"collaborate") {
        DialogCard* dialog = openMethodDialog(m_anchor);
        const QVariant picked = co_await dialog->result();
        if (!self || !m_anchor)
            co_return;
        if (!picked.isValid() || picked.toString().isEmpty()) {
            logLine(LogKind::Info, QStringLiteral("Share method dialog cancelled"));
            co_return;
        }
        method = picked.toString();
    }
    if (method == u"link") {
        auto sharing = shareByLink(setId, mode);
        co_await sharing;
    } else {
        auto sharing = shareByEmail(setId, mode);
        co_await sharing;
    }
}

// Asks for the address, brings a received collaborative copy up to date if needed, then shares and
// presents the outcome. Collaborate is not offered for received copies, so such a set arrives here
// with another mode, such as "Share".
QCoro::Task<> ShareFlow::shareByEmail(QString setId, QString mode)
{
    const QPointer<ShareFlow> self(this);
    PromptOptions options;
    options.title = l10n(m_anchor)->shareWithWhomTitle();
    options.message =
        QStringLiteral("Enter the email address of the person you want to share with:");
    options.placeholder = QStringLiteral("friend@example.com");
    options.confirmLabel = l10n(m_anchor)->share();
    // An empty field may be submitted; the test after the wait treats it, or one with only spaces,
    // like a cancelled prompt.
    options.allowEmpty = true;
    auto asking = prompt(m_anchor, options);
    const std::optional<QString> address = co_await asking;
    if (!self || !m_anchor || !address || address->trimmed().isEmpty())
        co_return;
    // All three conditions must hold: the set is found, it came from someone else's deck, and it
    // is in collaborate mode. A user's own set goes straight to sharing.
    if (const auto set = m_repository.getSetById(setId);
        set && ShareOptions::isReceivedCopy(*set) && isCollaborateMode(*set)) {
        // The receiver gets the shared deck's cards: this copy's changes go there first.
        QPointer<ProgressDialog> syncing = new ProgressDialog(
            m_anchor, QString(), QStringLiteral("Syncing cards before sharing…"));
        syncing->setObjectName(QStringLiteral("shareSyncDialog"));
        syncing->setDismissible(false);
        syncing->open();
        // Lives in the coroutine frame, so it stays valid while its run is awaited.
        CollaborateSync collab(m_repository, m_sync);
        auto running = collab.run(setId);
        const CollaborateRunReport report = co_await running;
        if (!self || !m_anchor)
            co_return;
        if (syncing)
            syncing->finish();
        // No message appears when the sync did not run. After a sync error the message is shown
        // and the sharing below still goes on.
        if (report.ran)
            showMessage(report.error ? QStringLiteral("Sync error: ") + *report.error
                                     : CollaborateSync::completeText(report));
    }
    QPointer<ProgressDialog> progress = new ProgressDialog(m_anchor, QString(), QString());
    progress->setDismissible(false);
    progress->open();
    auto sharing = m_sharing.shareByEmail(setId, mode, *address);
    ShareOutcome outcome = co_await sharing;
    // The dialog has its own guarded pointer, so it can be finished before the test of self and is
    // closed even if the flow has gone.
    if (progress)
        progress->finish();
    if (!self || !m_anchor)
        co_return;
    auto presenting = present(std::move(outcome));
    co_await presenting;
}

// Shares, presents the link and, after a success, explains what such a link allows. The mode goes
// on as the tile's title.
QCoro::Task<> ShareFlow::shareByLink(QString setId, QString mode)
{
    const QPointer<ShareFlow> self(this);
    // Stays null for Collaborate, so the test before finish() covers that case as well as a dialog
    // deleted during the wait.
    QPointer<ProgressDialog> progress;
    if (!ShareOptions::receiverChangesSync(mode)) {
        progress = new ProgressDialog(m_anchor, QString(), QString());
        progress->setDismissible(false);
        progress->open();
    }
    auto sharing = m_sharing.shareByLink(setId, mode);
    ShareOutcome outcome = co_await sharing;
    if (progress)
        progress->finish();
    if (!self || !m_anchor)
        co_return;
    // Read before the outcome is moved into present(), since its fields must not be relied on
    // afterwards.
    const bool shared = outcome.shared;
    auto presenting = present(std::move(outcome));
    co_await presenting;
    // present() returns only when the link dialog has closed, so the warning follows that dialog
    // instead of covering it. A failed share gets no warning.
    if (!shared || !self || !m_anchor)
        co_return;
    ai::WarningOptions warning;
    warning.confirmLabel = QStringLiteral("Got it");
    auto warning_ = ai::showDismissibleWarning(
        m_anchor, m_preferences,
        QStringLiteral("Anyone you send this link to can add their own copy of the set. The app "
                       "only tracks the most recent person who opens a given link — to manage "
                       "people individually, create a separate link for each.\n\nRemoving "
                       "access later won't delete copies people have already added."),
        QStringLiteral("tv_warn_share_link"), QStringLiteral("About this share link"), warning);
    co_await warning_;
}

// setText() reports no failure, so the text is read back and compared. Callers use the answer to
// choose between a confirmation and a hint to copy by hand.
bool ShareFlow::copyToClipboard(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}

// A failed share shows its message, if it has one, and opens no dialog. A successful one copies
// the link at once, then shows it and waits until the dialog is closed.
QCoro::Task<> ShareFlow::present(ShareOutcome outcome)
{
    if (!outcome.shared) {
        if (!outcome.message.isEmpty())
            showMessage(outcome.message);
        co_return;
    }
    const bool copied = copyToClipboard(outcome.link);
    if (!m_anchor)
        co_return;
    auto* dialog = new DialogCard(m_anchor, outcome.title, QString());
    dialog->setObjectName(QStringLiteral("shareLinkDialog"));
    if (!outcome.note.isEmpty()) {
        auto* note = new QLabel(outcome.note, dialog->card());
        note->setObjectName(QStringLiteral("shareNote"));
        // QLabel's default format guesses, so a note with markup in it could be drawn as formatted
        // text. Plain text shows the characters as they are.
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        dialog->body()->addWidget(note);
        dialog->body()->addSpacing(12);
    }
    // A long token does not wrap: the link sits in a field of its own, selectable.
    auto* shown = new QLineEdit(outcome.link, dialog->card());
    shown->setObjectName(QStringLiteral("shareLink"));
    shown->setReadOnly(true);
    // With the cursor at the end a long link would be scrolled to its tail; position 0 shows its
    // beginning.
    shown->setCursorPosition(0);
    dialog->body()->addWidget(shown);
    auto* state = new QLabel(copied ? QStringLiteral("Copied to clipboard.")
                                    : QStringLiteral("Tap “Copy link” to copy it."),
                             dialog->card());
    state->setObjectName(QStringLiteral("shareCopyState"));
    styleSetText(state, SetText::smallNote);
    dialog->body()->addWidget(state);
    const QString link = outcome.link;
    QPushButton* copy = dialog->addButton(QStringLiteral("Copy link"), QVariant(), false);
    // Copying again keeps the dialog open.
    copy->disconnect();
    const QPointer<ShareFlow> self(this);
    // The handler belongs to the dialog, which can outlast the flow, so it tests self before use
    // and holds its own copy of the link.
    connect(copy, &QPushButton::clicked, dialog, [self, link] {
        if (!self)
            return;
        if (copyToClipboard(link))
            self->showMessage(l10n(self->m_anchor)->linkCopied());
        else if (self->m_anchor)
            if (SnackBarHost* snacks = SnackBarHost::of(self->m_anchor))
                snacks->showMessage(SnackBarMessage{
                    .text = QStringLiteral(
                        "Couldn’t copy automatically — select the link and copy manually"),
                    .duration = std::chrono::seconds(4)});
    });
    dialog->addButton(QStringLiteral("Done"), true, true);
    dialog->open();
    co_await dialog->result();
}

// The stored isPublic flag decides the direction. A private set passes the content check and a
// confirmation before it is published; a public one is withdrawn at once, without a question.
QCoro::Task<> ShareFlow::togglePublish(QString setId)
{
    const QPointer<ShareFlow> self(this);
    const auto set = m_repository.getAnySetById(setId);
    if (!set)
        co_return;
    const QString name = set->name;
    if (!set->isPublic) {
        // A reported issue ends the attempt before the consent dialog, so nothing is stored or
        // published.
        if (const auto issue = PublicContentModerationService::issueIn(*set)) {
            auto refusing = info(m_anchor, QStringLiteral("This deck cannot be published"),
                                 *issue + QStringLiteral("\n\nYou can keep using it privately, "
                                                         "or edit the content before publishing."));
            co_await refusing;
            co_return;
        }
        const QString rightsKey = QStringLiteral("publish_rights_accepted");
        // A preference that was never written counts as not accepted. The consent sentence is
        // passed to the dialog only in that case; later runs pass an empty one but still ask for
        // confirmation.
        const bool accepted = m_preferences.getBool(rightsKey).value_or(false);
        auto asking = confirmWithConsent(
            m_anchor,
            ConsentOptions{
                .title = QStringLiteral("Publish to everyone?"),
                .message = QStringLiteral("\"") + name +
                           QStringLiteral("\" will be visible to all Tavora users and appear in "
                                          "search results."),
                .note = QStringLiteral(
                    "Public decks must not contain sexual exploitation, harassment, hate, threats, "
                    "scams, or content you do not have the right to share. Users can report public "
                    "decks, and violations may be removed."),
                .consent = accepted ? QString()
                                    : QStringLiteral("I confirm I have the right to share this "
                                                     "content and that it follows the Community "
                                                     "Guidelines."),
                .confirmLabel = QStringLiteral("Publish"),
            });
        const bool yes = co_await asking;
        if (!yes || !self)
            co_return;
        // Written only after a yes and before the request, so the consent stays remembered even if
        // publishing then fails.
        if (!accepted)
            m_preferences.setBool(rightsKey, true);
        // An exception from the awaited request is rethrown here and becomes a message. If the
        // flow has gone meanwhile, only the message is dropped.
        try {
            auto publishing = m_repository.publishSet(setId, true);
            co_await publishing;
            if (self)
                showMessage(QStringLiteral("\"") + name + QStringLiteral("\" is now public."));
        } catch (...) {
            if (self)
                showMessage(QStringLiteral("Failed to update: ") +
                            rest_requests::caughtErrorText());
        }
        co_return;
    }
    try {
        auto unpublishing = m_repository.publishSet(setId, false);
        co_await unpublishing;
        if (self)
            showMessage(QStringLiteral("\"") + name + QStringLiteral("\" is no longer public."));
    } catch (...) {
        if (self)
            showMessage(QStringLiteral("Failed to update: ") + rest_requests::caughtErrorText());
    }
}

// Does nothing when the anchor has gone or no snack bar host is found for it, so callers need not
// test the anchor first. They must still know that the flow itself is alive.
void ShareFlow::showMessage(const QString& text)
{
    if (!m_anchor)
        return;
    if (SnackBarHost* snacks = SnackBarHost::of(m_anchor))
        snacks->showMessage(text);
}

} // namespace tavora::sets
