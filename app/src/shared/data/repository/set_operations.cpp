/*
 * Edits sets and their cards in the shared LibraryState and reports what changed. An edit usually
 * finds its set by id, changes the stored object in place and ends in saveAndNotify with a
 * LibraryChange naming the kinds and ids touched. New or moved cards and edited texts bound for a
 * public set pass the moderation check first, so a refusal leaves the library as it was. Some
 * coroutines follow the local change with a direct backend write, while other edits rely on the
 * sync that saveAndNotify asks for, where the updatedAt stamps decide what is sent.
 */
#include "src/shared/data/repository/set_operations.h"

#include <stdexcept>

#include "src/core/async.h"
#include "src/core/ids.h"
#include "src/core/log.h"
#include "src/shared/data/attachments/attachment_saver.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/data/repository/library_state.h"

namespace tavora {

namespace {

// Thrown by the operations that owe their caller a set or cards. Those without such a result
// return quietly for an unknown id.
std::invalid_argument setNotFound(const QString& setId)
{
    return std::invalid_argument((QStringLiteral("Set not found: ") + setId).toStdString());
}

// GCC 12 can destroy the temporaries of a co_await expression twice (a capturing lambda
// there is freed twice), so coroutines here only await tasks held in named variables. This
// turns a failure into a value for callers that go on after it.
QCoro::Task<std::optional<QString>> guarded(QCoro::Task<> task)
{
    // Empty means success. A failure without any text still holds a value, so callers must test
    // the optional and not the string.
    std::optional<QString> failure;
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        // Only std::exception and its subclasses become a value; anything else still leaves
        // through the returned task.
        failure = QString::fromUtf8(error.what());
    }
    co_return failure;
}

// The backend refuses these writes while the set is public; refused here before anything
// changes, so the edit stays with the user instead of holding back the sync.
void refuseBlockedCards(const FlashSet& set, const QList<FlashCard>& cards)
{
    // A private set takes any content.
    if (!set.isPublic)
        return;
    // The first blocked card refuses the whole list, since callers add their cards only after this
    // returns. The nullptr stands for the earlier version of the card, which a card new to the set
    // does not have.
    for (const FlashCard& card : cards)
        if (const auto issue = PublicContentModerationService::issueInCardEdit(nullptr, card))
            throw PublicContentRefusal(*issue);
}

} // namespace

// State and backend are held by reference and have to outlive this object; the saver is owned.
SetOperations::SetOperations(LibraryState& state, LibraryBackend& backend,
                             std::unique_ptr<AttachmentSaver> attachmentSaver)
    : m_state(state), m_backend(backend), m_attachmentSaver(std::move(attachmentSaver))
{
}

// Defined here because the header only declares AttachmentSaver, and the unique_ptr needs the
// complete type to delete it.
SetOperations::~SetOperations() = default;

// ---- Sets

std::shared_ptr<FlashSet> SetOperations::createSet(const QString& name, NewSetFields fields)
{
    // The id comes with the new object: nothing below assigns it, yet it becomes the key in the
    // map.
    auto set = std::make_shared<FlashSet>();
    set->name = name;
    set->context = std::move(fields.context);
    set->color = fields.color.value_or(kDefaultLibraryColor);
    set->emoji = std::move(fields.emoji);
    set->iconAsset = std::move(fields.iconAsset);
    set->folderId = std::move(fields.folderId);
    set->subject = std::move(fields.subject);
    set->tags = std::move(fields.tags);
    set->origin = std::move(fields.origin);
    set->updatedAt = m_state.now();
    m_state.sets.insert(set->id, set);
    // A folder keeps its own list of sets, so folderId alone would not make the set appear there.
    m_state.linkToFolder(set->id, set->folderId);
    LibraryChange change = LibraryChange::of(LibraryChange::setsAdded, {set->id});
    // A folderId that names no existing folder stays on the set but is not reported, as no
    // folder's list has changed.
    if (set->folderId && m_state.folders.contains(*set->folderId)) {
        change.kinds |= LibraryChange::folders;
        change.folderIds.insert(*set->folderId);
    }
    m_state.saveAndNotify(change);
    return set;
}

std::shared_ptr<FlashSet> SetOperations::duplicateSet(const QString& setId)
{
    // The source may be a received set; the copy always becomes an own one.
    const auto source = m_state.anySet(setId);
    if (!source)
        throw setNotFound(setId);
    // Publication, sharing link and origin are not passed on, so the copy does not follow its
    // source. It does land in the same folder.
    auto copy =
        createSet(source->name + QStringLiteral(" (copy)"), NewSetFields{
                                                                .color = source->color,
                                                                .context = source->context,
                                                                .emoji = source->emoji,
                                                                .folderId = source->folderId,
                                                                .iconAsset = source->iconAsset,
                                                                .subject = source->subject,
                                                                .tags = source->tags,
                                                            });
    // With cards to copy, listeners hear twice: once for the new set from createSet, once for its
    // cards from addCardsToSet. An empty source ends after the first.
    if (!source->cards.isEmpty()) {
        QList<CardRecord> records;
        // A record carries contents only. Review state, flags and hints stay behind, and newCard
        // gives each card a fresh id.
        records.reserve(source->cards.size());
        for (const FlashCard& card : std::as_const(source->cards))
            records.append(
                {card.question, card.answer, card.attachments, card.options, card.table});
        addCardsToSet(records, copy->id);
    }
    return copy;
}

void SetOperations::updateSet(const QString& setId, const SetChanges& changes)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return;
    if (set->isPublic) {
        // The changes are tried on a scratch set holding just these four fields, so a refusal
        // throws while the stored set is still untouched.
        FlashSet before;
        before.name = set->name;
        before.context = set->context;
        before.subject = set->subject;
        before.tags = set->tags;
        FlashSet after = before;
        changes.applyTo(after);
        if (const auto issue = PublicContentModerationService::issueInSetEdit(before, after))
            throw PublicContentRefusal(*issue);
    }
    changes.applyTo(*set);
    LibraryChange change = LibraryChange::of(LibraryChange::setFields, {setId});
    if (changes.isShared || changes.sharedMode || changes.originSharedId)
        change.kinds |= LibraryChange::sharing;
    if (changes.folderId) {
        // Three cases: an absent folderId skips this block, an empty one takes the set out of its
        // folder, any other moves it. For a set in f1, an empty id gives no target, reports f1 and
        // clears the set's folderId.
        const std::optional<QString> target =
            changes.folderId->isEmpty() ? std::nullopt : changes.folderId;
        // set->folderId has to hold the old folder up to the unlink below; assigned earlier, the
        // entry in the old folder's list would stay behind.
        if (target != set->folderId) {
            change.kinds |= LibraryChange::folders;
            // Both ends of the move are named, since both folders' lists change. A missing end
            // adds nothing.
            for (const std::optional<QString>& folder : {set->folderId, target})
                if (folder)
                    change.folderIds.insert(*folder);
            m_state.unlinkFromFolder(setId, set->folderId);
            set->folderId = target;
            m_state.linkToFolder(setId, target);
        }
    }
    // Only stamped edits reach the backend; callers pass the name with cosmetic edits.
    if (changes.name || changes.folderId)
        set->updatedAt = m_state.now();
    m_state.saveAndNotify(change);
}

void SetOperations::updateAverageGood(const QString& setId, std::optional<double> milliseconds)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return;
    // Left unstamped, so by the rule in updateSet the value alone does not bring the set to the
    // backend. Passing nullopt clears the average.
    set->averageGoodMs = milliseconds;
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::setFields, {setId}));
}

void SetOperations::reorderSets(const QStringList& setIds)
{
    // One time for the whole new order, taken once so that all sets moved together carry the same
    // stamp.
    const Timestamp stamp = m_state.now();
    // An unknown id is skipped but still uses up its position: for a, missing, b the two sets get
    // 0 and 2. The order holds, the numbers need not be consecutive.
    for (qsizetype position = 0; position < setIds.size(); ++position) {
        if (auto set = m_state.sets.value(setIds[position])) {
            set->sortOrder = position; // a repeated id keeps its later position
            set->updatedAt = stamp;
        }
    }
    // The map has an order of its own besides the sortOrder fields; both have to follow the list.
    m_state.sets.reorder(setIds);
    LibraryChange change = LibraryChange::of(LibraryChange::setOrder | LibraryChange::setFields);
    for (const QString& id : setIds)
        if (m_state.sets.contains(id))
            change.setIds.insert(id);
    m_state.saveAndNotify(change);
}

// The member pointer lets publishSet and setShowInLanguageApp share the lookup, the stamp and the
// save. The set is stamped and saved even when the flag already had this value.
bool SetOperations::stampFlag(const QString& setId, bool FlashSet::*flag, bool value)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return false;
    (*set).*flag = value;
    set->updatedAt = m_state.now();
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::setFields, {setId}));
    return true;
}

QCoro::Task<> SetOperations::publishSet(QString setId, bool isPublic)
{
    // A set whose last push the backend refused goes private with the push that carries its
    // held edit: the direct write would stamp the row as new as the edit, which then never
    // reaches the backend and gives way to the row at the next load.
    const bool heldEdit = !isPublic && m_state.syncRefusals.contains(setId);
    // stampFlag has to stay the first operand: || stops at the first true one, so behind the
    // sign-in test a signed-out user's change would not even be made here. The other two only
    // decide whether the direct write follows.
    if (!stampFlag(setId, &FlashSet::isPublic, isPublic) || !m_backend.isAuthenticated() ||
        heldEdit)
        co_return;
    // A failure here goes to the caller, while the flag stays changed and saved in the library.
    auto publishing = m_backend.setPublished(setId, isPublic);
    co_await std::move(publishing);
}

QCoro::Task<> SetOperations::setShowInLanguageApp(QString setId, bool show)
{
    // As in publishSet, the local change comes first and does not depend on being signed in; only
    // the direct write does.
    if (!stampFlag(setId, &FlashSet::showInLanguageApp, show) || !m_backend.isAuthenticated())
        co_return;
    auto updating = m_backend.setShowInLanguageApp(setId, show);
    co_await std::move(updating);
}

// The id is taken by value because the coroutine still needs it after it has been suspended, when
// a caller's string may be gone.
QCoro::Task<> SetOperations::deleteSet(QString setId)
{
    // Taken rather than just removed: the folder id is read from the object below, after the map
    // has let go of it.
    const std::optional<std::shared_ptr<FlashSet>> removed = m_state.sets.take(setId);
    if (!removed)
        co_return;
    m_state.unlinkFromFolder(setId, (*removed)->folderId);
    // Marks kept under the set's id would otherwise outlive it.
    m_state.syncedDeckIds.remove(setId);
    m_state.syncRefusals.remove(setId);
    LibraryChange change = LibraryChange::of(LibraryChange::setsAdded, {setId});
    if (const auto& folderId = (*removed)->folderId) {
        change.kinds |= LibraryChange::folders;
        change.folderIds.insert(*folderId);
    }
    m_state.saveAndNotify(change);

    if (!m_backend.isAuthenticated())
        co_return;
    // This object may be destroyed while the request runs. The guard is taken before the first
    // wait and asked before a member is used again.
    const ObjectGuard alive(this);
    if (m_state.online) {
        // Guarded, because a failed deletion must not end the coroutine: it still has to reach the
        // queue below.
        auto deleting = guarded(m_backend.deleteDeck(setId));
        const std::optional<QString> failure = co_await std::move(deleting);
        // Ends here when the object is gone or the backend has deleted the deck; only a failure
        // goes on.
        if (!alive || !failure)
            co_return;
        logLine(LogKind::Warning,
                QStringLiteral("deleteSet: cloud deletion failed, queuing for retry: ") + *failure);
    }
    // Reached offline without an attempt, or after a failed one. The save above ran before this
    // entry existed, so the queue needs a save of its own.
    m_state.pendingDeckDeletes.insert(setId);
    auto saving = m_state.save();
    co_await std::move(saving);
}

// ---- Cards

FlashCard::Changes SetOperations::contentChange(const QString& question, const QString& answer,
                                                std::optional<QList<CardAttachment>> attachments,
                                                std::optional<QStringList> options,
                                                std::optional<FlashTable> table) const
{
    // Question and answer are always replaced. For the others nullopt and empty differ: an empty
    // attachment list takes the files off the card, nullopt keeps them.
    FlashCard::Changes changes;
    changes.question = question;
    changes.answer = answer;
    changes.attachments = std::move(attachments);
    changes.options = std::move(options);
    changes.table = std::move(table);
    changes.updatedAt = m_state.now();
    return changes;
}

// Sends a blank card through the same change as an edit, so text, contents and time are filled in
// at one place. The library is not touched; the caller checks the card and inserts it.
FlashCard SetOperations::newCard(const QString& question, const QString& answer,
                                 QList<CardAttachment> attachments, QStringList options,
                                 std::optional<FlashTable> table) const
{
    FlashCard card;
    // Set on the blank card beforehand, since the change carries no id.
    card.id = newUuidV4();
    return card.copyWith(contentChange(question, answer, std::move(attachments), std::move(options),
                                       std::move(table)));
}

// Callers hand over the result of a lookup unchecked: null means the card was not found, and false
// tells them to send nothing to the backend. The pointer must come from a lookup with no change to
// the set's card list in between. Neither moderation nor stamping happens here; a caller that
// wants the card stamped puts updatedAt into the changes.
bool SetOperations::changeCard(const QString& setId, FlashCard* card, FlashCard::Changes changes,
                               LibraryChange::Kinds kinds)
{
    if (!card)
        return false;
    *card = card->copyWith(std::move(changes));
    m_state.saveAndNotify(LibraryChange::of(kinds, {setId}, {card->id}));
    return true;
}

FlashCard SetOperations::addCardToSet(const QString& setId, const QString& question,
                                      const QString& answer, QList<CardAttachment> attachments,
                                      QStringList options, std::optional<FlashTable> table)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        throw setNotFound(setId);
    FlashCard card =
        newCard(question, answer, std::move(attachments), std::move(options), std::move(table));
    // Checked before the prepend, so a refused card never enters the set.
    refuseBlockedCards(*set, {card});
    set->cards.prepend(card);
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::cards, {setId}, {card.id}));
    // A copy of the stored card; later edits go through the set and card ids.
    return card;
}

QList<FlashCard> SetOperations::addCardsToSet(const QList<CardRecord>& records,
                                              const QString& setId)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        throw setNotFound(setId);
    // All cards are built first and checked together, so the set receives either the whole list or
    // nothing.
    QList<FlashCard> added;
    added.reserve(records.size());
    for (const CardRecord& record : records)
        added.append(newCard(record.question, record.answer, record.attachments, record.options,
                             record.table));
    refuseBlockedCards(*set, added);
    // Prepending one at a time turns the order round: records A, B added to a set holding X give
    // B, A, X.
    for (const FlashCard& card : std::as_const(added))
        set->cards.prepend(card);
    // An empty list saves and reports nothing, though an unknown set has thrown by then.
    if (!added.isEmpty()) {
        LibraryChange change = LibraryChange::of(LibraryChange::cards, {setId});
        for (const FlashCard& card : std::as_const(added))
            change.cardIds.insert(card.id);
        m_state.saveAndNotify(change);
    }
    return added;
}

void SetOperations::copyCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                              const QString& targetSetId)
{
    if (sourceSetId == targetSetId)
        return;
    // Copying may read from a received set, but the target has to be an own one.
    const auto source = m_state.anySet(sourceSetId);
    const auto target = m_state.sets.value(targetSetId);
    if (!source || !target)
        return;
    QList<FlashCard> copies;
    // Follows the order of the source, since cardIds has none. Ids the source does not hold are
    // ignored.
    for (const FlashCard& card : std::as_const(source->cards))
        if (cardIds.contains(card.id))
            copies.append(
                newCard(card.question, card.answer, card.attachments, card.options, card.table));
    if (copies.isEmpty())
        return;
    refuseBlockedCards(*target, copies);
    // Put in front as one block, so the order stays: A, B copied to a set holding X give A, B, X.
    target->cards = copies + target->cards;
    LibraryChange change = LibraryChange::of(LibraryChange::cards, {targetSetId});
    for (const FlashCard& card : std::as_const(copies))
        change.cardIds.insert(card.id);
    m_state.saveAndNotify(change);
}

QCoro::Task<CardAttachment> SetOperations::saveAttachment(QString fileName, AttachmentSide side,
                                                          QString sourcePath, AttachmentType type)
{
    // Only the file is stored here. The result belongs to no card until it is passed to
    // addCardToSet or updateCard.
    auto saving = m_attachmentSaver->save(fileName, sourcePath, type);
    CardAttachment attachment = co_await std::move(saving);
    // The saver is not told the side, so it is filled in on what comes back.
    attachment.side = side;
    co_return attachment;
}

void SetOperations::updateCard(const QString& setId, const QString& cardId, const QString& question,
                               const QString& answer,
                               std::optional<QList<CardAttachment>> attachments,
                               std::optional<QStringList> options, std::optional<FlashTable> table)
{
    // Looks in received sets as well as own ones, so their cards can be edited too.
    FlashCard* card = m_state.anyCard(setId, cardId);
    if (!card)
        return;
    // Passing attachments counts as changing them, even when the list equals the old one.
    const LibraryChange::Kinds kinds =
        attachments ? LibraryChange::cards | LibraryChange::attachments : LibraryChange::cards;
    FlashCard::Changes changes = contentChange(question, answer, std::move(attachments),
                                               std::move(options), std::move(table));
    // Unlike a new card, an edited one is judged against its present version, using a trial copy
    // with the changes applied. The changes are copied for that and moved only afterwards, so a
    // refusal leaves the card as it was.
    if (const auto set = m_state.anySet(setId); set && set->isPublic)
        if (const auto issue =
                PublicContentModerationService::issueInCardEdit(card, card->copyWith(changes)))
            throw PublicContentRefusal(*issue);
    changeCard(setId, card, std::move(changes), kinds);
}

void SetOperations::updateCardStatus(const QString& setId, const QString& cardId, CardStatus status)
{
    // Own sets only: for a received card the lookup gives null and nothing is recorded.
    if (FlashCard* card = m_state.ownCard(setId, cardId))
        changeCard(setId, card, {.status = status, .updatedAt = m_state.now()},
                   LibraryChange::review);
}

void SetOperations::updateCardReview(const QString& setId, const QString& cardId,
                                     const Timestamp& nextReviewDate, std::int64_t reviewInterval)
{
    // The status is not among these changes and stays as it is. rateCards sets both together.
    if (FlashCard* card = m_state.ownCard(setId, cardId))
        changeCard(setId, card,
                   {.nextReviewDate = nextReviewDate,
                    .reviewInterval = reviewInterval,
                    .updatedAt = m_state.now()},
                   LibraryChange::review);
}

void SetOperations::rateCards(const QString& setId, const QList<CardRating>& ratings,
                              std::optional<double> averageGoodMs)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return;
    LibraryChange change = LibraryChange::of(LibraryChange::review, {setId});
    // The whole list of ratings shares one stamp and ends in one save, where updateCardStatus and
    // updateCardReview save for each card.
    const Timestamp stamp = m_state.now();
    for (const CardRating& rating : ratings) {
        FlashCard* card = set->findCard(rating.cardId);
        if (!card)
            continue;
        FlashCard::Changes changes{.status = rating.status, .updatedAt = stamp};
        // The interval counts only together with a date. Without one, the card keeps its old date
        // and interval, whatever the rating holds.
        if (rating.nextReviewDate) {
            changes.nextReviewDate = rating.nextReviewDate;
            changes.reviewInterval = rating.reviewInterval;
        }
        *card = card->copyWith(std::move(changes));
        change.cardIds.insert(card->id);
    }
    // An average alone is reason enough to save. With ratings for unknown cards only and no
    // average, nothing has changed and nothing is written or reported.
    if (averageGoodMs) {
        set->averageGoodMs = averageGoodMs;
        change.kinds |= LibraryChange::setFields;
    } else if (change.cardIds.isEmpty()) {
        return;
    }
    m_state.saveAndNotify(change);
}

void SetOperations::toggleFlag(const QString& setId, const QString& cardId)
{
    logPlain(QStringLiteral("🚩 toggleFlag called: setId=") + setId + QStringLiteral(" cardId=") +
             cardId);
    const auto set = m_state.anySet(setId);
    if (!set) {
        logPlain(QStringLiteral("🚩 toggleFlag: set not found for setId=") + setId);
        return;
    }
    FlashCard* card = set->findCard(cardId);
    if (!card) {
        logPlain(QStringLiteral("🚩 toggleFlag: card not found for cardId=") + cardId);
        return;
    }
    const bool before = card->isFlagged;
    // Set directly, without a new updatedAt: the flag goes out through its own queue below.
    card->isFlagged = !before;
    const auto text = [](bool flag) {
        return flag ? QStringLiteral("true") : QStringLiteral("false");
    };
    logPlain(QStringLiteral("🚩 toggleFlag: ") + text(before) + QStringLiteral(" → ") +
             text(!before) + QStringLiteral(" (queued for sync)"));
    // Queues the value reached, not the fact of a toggle, and does so before the save so that one
    // write holds both the flag and its entry.
    m_state.pendingFlagChanges.insert(cardId, !before);
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::flags, {setId}, {cardId}));
}

QCoro::Task<> SetOperations::updateCardMnemonicImage(QString setId, QString cardId,
                                                     std::optional<QString> url)
{
    FlashCard::Changes changes;
    // Always filled in, also without a url: the wrapper lets the change say that the image goes,
    // where a field left out would keep it.
    changes.mnemonicImageUrl = Clearable<QString>(url);
    if (!changeCard(setId, m_state.anyCard(setId, cardId), std::move(changes),
                    LibraryChange::attachments))
        co_return;
    // The change carries no updatedAt, and the push only sends cards newer than their rows, so
    // this write is what takes the image to the backend. If it fails, the caller gets the error
    // and the local change stays.
    auto updating = m_backend.setCardMnemonicImage(cardId, url);
    co_await std::move(updating);
}

QCoro::Task<> SetOperations::updateCardSavedHints(QString setId, QString cardId, QStringList hints)
{
    // The given list replaces the old hints as a whole. Unstamped like the mnemonic image, and
    // sent by a write of its own for the same reason.
    if (!changeCard(setId, m_state.anyCard(setId, cardId), {.savedHints = hints},
                    LibraryChange::attachments))
        co_return;
    auto updating = m_backend.setCardSavedHints(cardId, hints);
    co_await std::move(updating);
}

QCoro::Task<> SetOperations::updateCardAiVerdict(QString setId, QString cardId, QString verdict,
                                                 QString note)
{
    FlashCard::Changes changes;
    changes.aiVerdict = verdict;
    changes.aiVerdictNote = note;
    if (!changeCard(setId, m_state.anyCard(setId, cardId), std::move(changes),
                    LibraryChange::attachments))
        co_return;
    // The note comes before the verdict here, the reverse of this method's own parameters. Both
    // are strings, so the compiler would not notice a swap.
    auto updating = m_backend.setCardAiVerdict(cardId, note, verdict);
    co_await std::move(updating);
}

void SetOperations::moveCards(const QSet<QString>& cardIds, const QString& sourceSetId,
                              const QString& targetSetId)
{
    if (sourceSetId == targetSetId)
        return;
    // Both sets have to be own ones, unlike in copyCards, because the source loses its cards.
    const auto source = m_state.sets.value(sourceSetId);
    const auto target = m_state.sets.value(targetSetId);
    if (!source || !target)
        return;
    QList<FlashCard> moved;
    QList<FlashCard> kept;
    // Splits the source in one pass and keeps the order on both sides. Moving A and C out of A, B,
    // C to a set holding X leaves B behind and gives A, C, X.
    for (const FlashCard& card : std::as_const(source->cards))
        (cardIds.contains(card.id) ? moved : kept).append(card);
    if (moved.isEmpty())
        return;
    // Has to come before either list is replaced, or a refusal would leave cards missing from the
    // source.
    refuseBlockedCards(*target, moved);
    // Stamped: the push sends a card only when it is newer than its row, and the row has to
    // learn the new set, or the next load puts the card back where it was.
    const Timestamp stamp = m_state.now();
    for (FlashCard& card : moved)
        card.updatedAt = stamp;
    source->cards = std::move(kept);
    target->cards = moved + target->cards;
    // Names both sets, as each one's list has changed. The cards keep their ids and review state.
    LibraryChange change = LibraryChange::of(LibraryChange::cards, {sourceSetId, targetSetId});
    for (const FlashCard& card : std::as_const(moved))
        change.cardIds.insert(card.id);
    m_state.saveAndNotify(change);
}

void SetOperations::removeCards(const QString& setId, const QStringList& cardIds)
{
    const auto set = m_state.sets.value(setId);
    if (!set)
        return;
    const QSet<QString> ids(cardIds.begin(), cardIds.end());
    set->cards.removeIf([&ids](const FlashCard& card) { return ids.contains(card.id); });

    // The cards of a collaborative copy also live in the origin deck, so they are deleted there at
    // once instead of going through pendingCardDeletes. Signed out, such a copy takes the path
    // below.
    if (LibraryState::isCollaborativeCopy(*set) && m_backend.isAuthenticated()) {
        // Until the origin's rows say so, a pull may still hold these cards.
        const Timestamp removedAt = m_state.now();
        // applyCollaborateCards compares this time with a pulled card's own and lets only a newer
        // card back in.
        for (const QString& cardId : cardIds)
            m_state.collaborateRemovedAt.insert(cardId, removedAt);
        m_state.saveAndNotify(LibraryChange::of(LibraryChange::cards, {setId}).addCards(cardIds));
        // Started without waiting, one request per card; the removal here does not depend on their
        // outcome. The dereference relies on isCollaborativeCopy being true only for a set with an
        // originSharedId.
        for (const QString& cardId : cardIds)
            detach(m_backend.deleteCardCollaborate(cardId, *set->originSharedId),
                   QStringLiteral("deleteCardCollaborate"));
        return;
    }
    // Queued before the save, so the one write carries both the removal and the queue.
    if (!set->isShared)
        for (const QString& cardId : cardIds)
            m_state.pendingCardDeletes.insert(cardId);
    // Reports every id passed in, including those the set did not hold.
    m_state.saveAndNotify(LibraryChange::of(LibraryChange::cards, {setId}).addCards(cardIds));
}

} // namespace tavora
