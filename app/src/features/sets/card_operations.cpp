/*
 * Carries out the set page's card commands: delete, move, copy, reverse and import from CSV. Each
 * command resolves the set afresh by its id, applies its refusals, asks the user where needed,
 * then changes the repository and reports by snack bar or signal. The commands that wait are
 * coroutines, and this object can be destroyed with its anchor meanwhile, so they hold a QPointer
 * to it and check that before touching members again. The selection is cleared only once a command
 * has got through, so a cancelled dialog leaves it as it was.
 */
#include "card_operations.h"

#include <QFileInfo>

#include "card_selection.h"
#include "csv_card_import.h"
#include "set_page_rules.h"
#include "src/core/csv.h"
#include "src/core/log.h"
#include "src/features/library/finder_move_dialog.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::sets {

// The anchor becomes the QObject parent and so deletes this object with itself. The repository,
// chooser and selection are references that must outlive it, while sync may be null.
CardOperations::CardOperations(QWidget* anchor, FlashRepository& repository, SupabaseSync* sync,
                               FileChooser& picker, CardSelection& selection, QString setId)
    : QObject(anchor), m_anchor(anchor), m_repository(repository), m_sync(sync), m_picker(picker),
      m_selection(selection), m_setId(std::move(setId))
{
}

std::shared_ptr<FlashSet> CardOperations::set() const
{
    return m_repository.getAnySetById(m_setId);
}

// Own means that getSetById finds the set; set() goes through getAnySetById instead, so a set can
// be there without being own.
bool CardOperations::isOwn() const
{
    return m_repository.getSetById(m_setId) != nullptr;
}

void CardOperations::showMessage(const QString& text)
{
    // Without a snack bar host for the anchor the message is dropped.
    if (SnackBarHost* snacks = SnackBarHost::of(m_anchor))
        snacks->showMessage(text);
}

// True means the user has been told and the caller must stop. A missing set gives false, so
// callers test for the set themselves.
bool CardOperations::refuseIfViewOnly()
{
    const auto current = set();
    if (current && shareFlagsFor(*current, isOwn()).viewOnly) {
        showMessage(QString::fromUtf8(kViewOnlyText));
        return true;
    }
    return false;
}

bool CardOperations::refuseIfNotOwn(const QString& message)
{
    if (isOwn())
        return false;
    showMessage(message);
    return true;
}

QCoro::Task<> CardOperations::confirmDeleteCards(QSet<QString> ids)
{
    const QPointer<CardOperations> self(this);
    const auto current = set();
    // The checks stop at the first that holds, so at most one message appears.
    if (!current || ids.isEmpty() || refuseIfViewOnly() ||
        refuseIfNotOwn(QString::fromUtf8(kSharedCardsText)))
        co_return;
    auto asking =
        confirm(m_anchor, ConfirmOptions{.title = QStringLiteral("Delete cards"),
                                         .message = deleteCardsText(int(ids.size()), current->name),
                                         .confirmLabel = l10n(m_anchor)->delete_(),
                                         .destructive = true});
    const bool yes = co_await asking;
    if (!yes || !self)
        co_return;
    if (isCollaborateMode(*current) && m_sync) {
        // A received copy's rows live in the deck it came from.
        const QString deck = current->originSharedId.value_or(current->id);
        for (const QString& id : ids) {
            if (!m_sync)
                break;
            co_await m_sync->deleteCardCollaborate(id, deck);
        }
        if (!self)
            co_return;
    }
    m_repository.removeCards(m_setId, QStringList(ids.begin(), ids.end()));
    // The selected ids now name removed cards. The signal comes last, so its listeners find the
    // repository and the selection already up to date.
    m_selection.clear();
    emit cardsRemoved();
}

QCoro::Task<> CardOperations::promptMoveCards(QSet<QString> ids)
{
    const QPointer<CardOperations> self(this);
    if (!set() || ids.isEmpty() || refuseIfViewOnly() ||
        refuseIfNotOwn(QString::fromUtf8(kSharedCardsText)))
        co_return;
    const QList<library::FinderMoveEntry> targets = cardTargets(m_repository.sets(), m_setId, true);
    if (targets.isEmpty()) {
        showMessage(QStringLiteral("No personal sets to move cards to."));
        co_return;
    }
    const std::optional<QString> chosen = co_await library::showFinderMoveDialog(
        m_anchor, targets, moveCardsTitle(int(ids.size())), QStringLiteral("Move"));
    if (!chosen || !self)
        co_return;
    try {
        m_repository.moveCards(ids, m_setId, *chosen);
    } catch (const PublicContentRefusal& refusal) {
        showMessage(refusal.message());
        // Returning before the clear keeps the selection, so the user can pick another target.
        co_return;
    }
    m_selection.clear();
}

QCoro::Task<> CardOperations::promptCopyCards(QSet<QString> ids)
{
    const QPointer<CardOperations> self(this);
    // Unlike a move, a copy asks neither for an own set nor for edit rights on the source.
    if (!set() || ids.isEmpty())
        co_return;
    const QList<library::FinderMoveEntry> targets =
        cardTargets(m_repository.sets(), m_setId, false);
    if (targets.isEmpty()) {
        showMessage(QStringLiteral("Create another set to copy cards to."));
        co_return;
    }
    const std::optional<QString> chosen = co_await library::showFinderMoveDialog(
        m_anchor, targets, copyCardsTitle(int(ids.size())), QStringLiteral("Copy"));
    if (!chosen || !self)
        co_return;
    try {
        m_repository.copyCards(ids, m_setId, *chosen);
    } catch (const PublicContentRefusal& refusal) {
        showMessage(refusal.message());
        co_return;
    }
    m_selection.clear();
    showMessage(copiedText(int(ids.size())));
}

// Runs without waiting, so it needs no guard. Table cards are skipped and counted; a refused card
// stays as it is and the loop goes on.
void CardOperations::reverseCards(const QSet<QString>& ids)
{
    const auto current = set();
    if (!current || refuseIfViewOnly())
        return;
    int reversed = 0;
    int skipped = 0;
    std::optional<QString> refusal;
    // The repository replaces cards as it goes; walk a copy.
    const QList<FlashCard> cards = current->cards;
    for (const FlashCard& card : cards) {
        if (!ids.contains(card.id))
            continue;
        if (card.table) {
            ++skipped;
            continue;
        }
        const ReversedCard flipped = reverseCard(card);
        try {
            m_repository.updateCard(m_setId, card.id, flipped.question, flipped.answer,
                                    flipped.attachments, flipped.options);
        } catch (const PublicContentRefusal& error) {
            refusal = error.message();
            continue;
        }
        ++reversed;
    }
    m_selection.clear();
    // A refusal takes the place of the counts, and with several the last one is shown. The
    // selection is cleared either way.
    showMessage(refusal ? *refusal : reversedText(reversed, skipped));
}

QCoro::Task<> CardOperations::importCardsFromCsv()
{
    const QPointer<CardOperations> self(this);
    if (!set() || refuseIfNotOwn(QString::fromUtf8(kSharedAddText)))
        co_return;
    const std::optional<QString> path = co_await m_picker.chooseFile(
        m_anchor, QStringLiteral("Choose a CSV file"), QStringLiteral("CSV files (*.csv)"));
    if (!self)
        co_return;
    if (!path) {
        showMessage(QStringLiteral("No CSV selected."));
        co_return;
    }
    // Nothing here touches a member after this wait, so no further check is needed.
    co_await importFile(*path);
}

// The own-set check is made by importCardsFromCsv before the file is chosen.
QCoro::Task<> CardOperations::importFile(QString path)
{
    const QPointer<CardOperations> self(this);
    // A file of many megabytes is read and parsed off the window's thread; none: nothing to
    // import.
    auto reading = runInBackground<std::optional<CsvCards>>([path]() -> std::optional<CsvCards> {
        const std::optional<QByteArray> read = csv::readFile(path);
        if (!read)
            return std::nullopt;
        QByteArray blank = *read;
        // A UTF-8 byte order mark is not whitespace, so trimming would leave it and a file of just
        // the mark and a line break would not count as blank. Only this copy loses it; the parser
        // gets the bytes as read.
        if (blank.startsWith("\xEF\xBB\xBF"))
            blank.remove(0, 3);
        if (blank.trimmed().isEmpty())
            return std::nullopt;
        return readCsvCards(*read);
    });
    const std::optional<CsvCards> parsed = co_await reading;
    if (!self)
        co_return;
    if (!parsed) {
        showMessage(QStringLiteral("No CSV selected."));
        co_return;
    }
    const CsvCards& cards = *parsed;
    if (isFormatError(cards)) {
        // The detail goes to the log, while the user sees a general text.
        logLine(LogKind::Failure, QStringLiteral("[CSV import] ") + formatErrorDetail(cards));
        showMessage(QString::fromUtf8(kInvalidCsvText));
        co_return;
    }
    if (cards.drafts.isEmpty()) {
        showMessage(QStringLiteral("No cards found in CSV."));
        co_return;
    }
    try {
        QHash<QString, CardAttachment> images;
        // Images are asked for only when a draft names one. Choosing none leaves the map empty and
        // the import goes on.
        if (hasImageLines(cards.drafts)) {
            const QStringList chosen =
                co_await m_picker.chooseFiles(m_anchor, QStringLiteral("Choose images"),
                                              QStringLiteral("Images (*.png *.jpg *.jpeg *.webp)"));
            if (!self)
                co_return;
            for (const QString& image : chosen) {
                const QString name = QFileInfo(image).fileName();
                const CardAttachment attachment = co_await m_repository.saveAttachment(
                    name, AttachmentSide::question, image, AttachmentType::image);
                images.insert(imageKey(name), attachment);
            }
            if (!self)
                co_return;
        }
        const QList<CardRecord> records = csvRecords(cards.drafts, images);
        m_repository.addCardsToSet(records, m_setId);
        // Sent once the cards are in the repository, so listeners can read them.
        emit cardsImported();
        showMessage(importedText(int(records.size())));
    } catch (const PublicContentRefusal& refusal) {
        if (self)
            showMessage(refusal.message());
    } catch (const std::exception& error) {
        logLine(LogKind::Failure,
                QStringLiteral("[CSV import] ") + QString::fromUtf8(error.what()));
        // The error may have come after a wait, when this object can be gone; logging needs no
        // member, but the message does.
        if (self)
            showMessage(QString::fromUtf8(kCsvImportFailedText));
    }
}

} // namespace tavora::sets
