/*
 * Shares a flash-card set through the backend and notes the share on the local set. Both share
 * calls take the same path: look the set up, check input and sign-in, await the backend, and only
 * after a positive answer write the mode and deck id locally through recordShare(). A refusal
 * returns an outcome whose shared flag is still false, with a message where there is something to
 * tell. Two further methods build new local sets, one from a set received for collaboration and
 * one from selected cards.
 */
#include "set_sharing.h"

#include "share_options.h"
#include "src/core/log.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::sets {

namespace {

const QString kSignedOut = QStringLiteral("You must be logged in to share.");

} // namespace

SetSharing::SetSharing(FlashRepository& repository, SupabaseSync& sync, QUrl site)
    : m_repository(repository), m_sync(sync), m_site(std::move(site))
{
}

bool SetSharing::isSignedIn() const
{
    return m_sync.userId().has_value();
}

QCoro::Task<> SetSharing::pushSet(QString setId)
{
    // A set only received from someone is found by getAnySetById() but not here, so nothing is
    // pushed for it.
    const auto set = m_repository.getSetById(setId);
    if (!set || !isSignedIn())
        co_return;
    try {
        auto pushing = m_sync.syncToCloud({}, {*set});
        co_await pushing;
    } catch (...) {
        // An exception from the push surfaces at the co_await and ends as this log line, so the
        // awaiting caller carries on without learning of it.
        logLine(LogKind::Warning,
                QStringLiteral("Pre-share push failed: ") + rest_requests::caughtErrorText());
    }
}

// The strings are taken by value because the coroutine suspends: a reference to a caller's
// temporary could dangle after the first co_await.
QCoro::Task<ShareOutcome> SetSharing::shareByEmail(QString setId, QString mode, QString email)
{
    ShareOutcome outcome;
    const auto set = m_repository.getAnySetById(setId);
    email = email.trimmed();
    // The address is trimmed first, so one of blanks only ends here too, without a message.
    if (!set || email.isEmpty())
        co_return outcome;
    if (!isSignedIn()) {
        outcome.message = kSignedOut;
        co_return outcome;
    }
    const QString deckId = ShareOptions::sharedDeckId(*set);
    const QString name = set->name;
    auto sharing = m_sync.shareDeckByEmail(deckId, email, mode);
    const SupabaseSync::EmailShareOutcome result = co_await sharing;
    switch (result) {
    case SupabaseSync::EmailShareOutcome::ownAccount:
        outcome.message = QStringLiteral("That is your own address: choose someone else's.");
        co_return outcome;
    case SupabaseSync::EmailShareOutcome::failed:
        outcome.message = QStringLiteral("Failed to share: the share could not be saved.");
        co_return outcome;
    case SupabaseSync::EmailShareOutcome::shared:
        // This is the one answer that changes the local set; after unknownUser it stays as it was.
        recordShare(setId, mode, deckId);
        break;
    case SupabaseSync::EmailShareOutcome::unknownUser:
        // Answered like a share: whether an address has an account is nobody's business.
        break;
    }
    // From here on the texts are built from the input and not from the backend's answer, so shared
    // and unknownUser read alike.
    outcome.shared = true;
    outcome.title = QStringLiteral("Shared with ") + email;
    outcome.link = ShareOptions::setLink(m_site, deckId);
    outcome.note = ShareOptions::emailShareNote(name, email, mode);
    co_return outcome;
}

QCoro::Task<ShareOutcome> SetSharing::shareByLink(QString setId, QString mode)
{
    ShareOutcome outcome;
    const auto set = m_repository.getAnySetById(setId);
    if (!set)
        co_return outcome;
    // Checked before the sign-in, so a signed-out user asking for "Collaborate" is told about
    // e-mail rather than about logging in.
    if (ShareOptions::receiverChangesSync(mode)) {
        outcome.message =
            QStringLiteral("Link sharing is disabled for collaborate. Please share via email.");
        co_return outcome;
    }
    if (!isSignedIn()) {
        outcome.message = kSignedOut;
        co_return outcome;
    }
    const QString deckId = ShareOptions::sharedDeckId(*set);
    // The backend gets the mode in lower case ("Share" goes out as "share"), while recordShare()
    // keeps the spelling it was given.
    auto inviting = m_sync.createShareInvitation(
        deckId, mode.toLower(), ShareOptions::receiverCanEdit(mode),
        ShareOptions::receiverChangesSync(mode), ShareOptions::testShowAnswers(mode));
    const std::optional<QString> token = co_await inviting;
    // An empty token counts as none. Leaving before recordShare() keeps the set free of a mode for
    // a link that does not exist.
    if (!token || token->isEmpty()) {
        logLine(LogKind::Failure, QStringLiteral("❌ Token is null, showing error"));
        outcome.message = QStringLiteral("Failed to generate invitation link.");
        co_return outcome;
    }
    recordShare(setId, mode, deckId);
    outcome.shared = true;
    outcome.title = QStringLiteral("Invitation link ready");
    outcome.link = ShareOptions::invitationLink(m_site, deckId, *token);
    co_return outcome;
}

void SetSharing::recordShare(const QString& setId, const QString& mode, const QString& deckId)
{
    // Looked up again because the backend call was awaited in between and the set may have gone
    // meanwhile.
    const auto set = m_repository.getAnySetById(setId);
    if (!set)
        return;
    // A received copy keeps the mode it was shared to the user in: passing it on as "View"
    // must not make the user's own copy view-only, nor end its collaboration.
    if (ShareOptions::isReceivedCopy(*set)) {
        m_repository.markAsActiveSharer(setId);
        return;
    }
    SetChanges changes;
    changes.sharedMode = mode;
    changes.originSharedId = deckId;
    m_repository.updateSet(setId, changes);
    m_repository.markAsActiveSharer(setId);
}

std::shared_ptr<FlashSet> SetSharing::collaborativeCopy(FlashRepository& repository,
                                                        const QString& setId)
{
    const auto received = repository.getAnySetById(setId);
    // A set that getSetById() finds is already the user's own, so passing in a copy made here
    // gives null.
    if (!received || repository.getSetById(setId) ||
        !ShareOptions::receiverChangesSync(received->sharedMode.value_or(QString())))
        return nullptr;
    const QString deckId = ShareOptions::sharedDeckId(*received);
    // The search goes by deck and not by the received set's id, so a second call returns the first
    // copy instead of making another.
    if (auto existing = repository.getSetByOrigin(deckId))
        return existing;
    NewSetFields fields;
    fields.color = received->color;
    fields.context = received->context;
    fields.emoji = received->emoji;
    fields.iconAsset = received->iconAsset;
    const auto copy = repository.createSet(received->name, fields);
    SetChanges changes;
    changes.originSharedId = deckId;
    changes.sharedMode = QStringLiteral("Collaborate");
    repository.updateSet(copy->id, changes);
    // Requested after the origin and mode are written, since these tie the empty copy to its deck.
    repository.requestSync();
    return repository.getSetById(copy->id);
}

QString SetSharing::setFromCardsName(const FlashSet& set)
{
    return QStringLiteral("Shared ") + set.name;
}

std::shared_ptr<FlashSet> SetSharing::makeSetFromCards(const QString& setId,
                                                       const QSet<QString>& cardIds)
{
    const auto source = m_repository.getAnySetById(setId);
    if (!source)
        return nullptr;
    QList<FlashCard> picked;
    for (const FlashCard& card : source->cards)
        if (cardIds.contains(card.id))
            picked.append(card);
    // Tested before createSet(), so a selection without matches leaves no empty set behind.
    if (picked.isEmpty())
        return nullptr;
    NewSetFields fields;
    fields.color = source->color;
    fields.context = source->context;
    fields.emoji = source->emoji;
    fields.iconAsset = source->iconAsset;
    // Only the cards' contents are handed over, not their ids or learning status. With Three and
    // One picked in that order, One is added first and Three then goes above it.
    auto made = m_repository.createSet(setFromCardsName(*source), fields);
    // Each card goes on top: added from the last, they keep the source's order.
    for (auto it = picked.crbegin(); it != picked.crend(); ++it)
        m_repository.addCardToSet(made->id, it->question, it->answer, it->attachments, it->options,
                                  it->table);
    return m_repository.getSetById(made->id);
}

} // namespace tavora::sets
