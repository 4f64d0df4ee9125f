/*
 * Gives the app one object for library sync, publishing, public content, sharing and
 * collaboration, while the work itself happens in parts that share one SyncContext. The
 * constructor builds the context first and the parts over it. Apart from deleteDeck, the methods
 * that answer a task are plain functions: they move their arguments on and hand back the callee's
 * task unawaited, so its outcome reaches the caller's co_await with no coroutine in between.
 * deleteDeck sends its own request, and subscribeToDeckShares starts work that the caller cannot
 * await. The static helpers need neither a session nor an instance.
 */
#include "src/shared/data/supabase_sync.h"

#include <stdexcept>
#include <utility>

#include "src/core/async.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/sync/artifact_publishing.h"
#include "src/shared/data/sync/collaboration.h"
#include "src/shared/data/sync/deck_sharing.h"
#include "src/shared/data/sync/library_edits.h"
#include "src/shared/data/sync/library_transfer.h"
#include "src/shared/data/sync/own_data_channel.h"
#include "src/shared/data/sync/public_content_reader.h"

namespace tavora {

// One part per responsibility, all over the runner's one context.
struct SupabaseSync::Parts {
    // Every part gets the same context reference, so the context has to exist before the parts and
    // outlive them. A new part is added both as a member below and in this initializer list, in
    // the same order, since members are built in declaration order.
    explicit Parts(SyncContext& context)
        : library(context), edits(context), ownData(context), sharing(context),
          collaboration(context), publishing(context), publicContent(context)
    {
    }

    LibraryTransfer library;
    LibraryEdits edits;
    OwnDataChannel ownData;
    DeckSharing sharing;
    Collaboration collaboration;
    ArtifactPublishing publishing;
    PublicContentReader publicContent;
};

// The members are built in the order the header declares them: client reference, context, parts.
// Parts keeps using m_context, so moving m_parts ahead of it would hand out a reference to an
// object not yet built. The context receives *this while m_parts is still unset, so its
// constructor must not call back into the forwarding methods. The client is held by reference here
// and must outlive this object.
SupabaseSync::SupabaseSync(Clock& clock, BackendClient& client, LazyPeer<RealtimeClient> realtime,
                           LazyPeer<ArtifactUnpublisher> unpublisher)
    : m_client(client),
      m_context(*this, clock, client, std::move(realtime), std::move(unpublisher)),
      m_parts(std::make_unique<Parts>(m_context))
{
}

// Defaulted here rather than in the header because unique_ptr can only delete Parts where the
// struct is complete. The parts are destroyed before the context they refer to, in reverse order
// of declaration.
SupabaseSync::~SupabaseSync() = default;

std::optional<QString> SupabaseSync::userId() const
{
    // Asked of the context on each call and not cached here, so two calls around a suspension can
    // give different answers. isAuthenticated() goes through this as well.
    return m_context.userId();
}

// ---- library

QCoro::Task<PullResult> SupabaseSync::syncToCloud(QList<FlashFolder> folders, QList<FlashSet> sets)
{
    return m_parts->library.syncToCloud(std::move(folders), std::move(sets));
}

QCoro::Task<LibraryPush> SupabaseSync::pushLibrary(QList<FlashFolder> folders, QList<FlashSet> sets)
{
    return m_parts->library.pushLibrary(std::move(folders), std::move(sets));
}

QCoro::Task<CloudLibrary> SupabaseSync::loadFromCloud()
{
    return m_parts->library.loadFromCloud();
}

QCoro::Task<QSet<QString>> SupabaseSync::fetchExistingDeckIds(QStringList deckIds)
{
    return m_parts->library.fetchExistingDeckIds(std::move(deckIds));
}

// A real coroutine, unlike its neighbours, and it uses m_client directly instead of a part. The
// exception for a signed-out user is therefore stored in the task and surfaces when the caller
// awaits it, not at the call itself.
QCoro::Task<> SupabaseSync::deleteDeck(QString deckId)
{
    // Checked before anything is built or sent, so a signed-out call makes no request.
    if (!isAuthenticated())
        throw std::runtime_error("deleteDeck: not authenticated");
    // Arguments of a database function are matched by name, so this key has to equal the parameter
    // name declared in the backend.
    Json arguments = Json::object();
    arguments["p_deck_id"] = toJson(deckId);
    // One call to a backend function takes the place of separate deletes from here, so this client
    // has no sequence of its own that could stop halfway.
    auto pending = m_client.rpc(QStringLiteral("delete_deck_cascade"), std::move(arguments));
    co_await pending;
}

QCoro::Task<> SupabaseSync::deleteCard(QString cardId)
{
    return m_parts->edits.deleteCard(std::move(cardId));
}

QCoro::Task<bool> SupabaseSync::deleteFolder(QString folderId)
{
    return m_parts->edits.deleteFolder(std::move(folderId));
}

QCoro::Task<> SupabaseSync::setCardFlag(QString cardId, bool flagged)
{
    return m_parts->edits.setCardFlag(std::move(cardId), flagged);
}

QCoro::Task<std::optional<QSet<QString>>> SupabaseSync::loadFlaggedCardIds()
{
    return m_parts->edits.loadFlaggedCardIds();
}

QCoro::Task<OrderedMap<QString, bool>>
SupabaseSync::sendFlagChanges(OrderedMap<QString, bool> changes)
{
    // The changes arrive by value, so the caller's own queue may go on changing while the sending
    // is suspended. The answer is meant to be passed to dropSentFlagChanges afterwards to bring
    // that queue up to date.
    return m_parts->edits.sendFlagChanges(std::move(changes));
}

void SupabaseSync::dropSentFlagChanges(OrderedMap<QString, bool>& queue,
                                       const OrderedMap<QString, bool>& sent)
{
    // Edits the caller's queue in place. It compares with the values that were sent, so `sent`
    // should be the answer of sendFlagChanges and not the queue as it stands now.
    LibraryEdits::dropSentFlagChanges(queue, sent);
}

QCoro::Task<QHash<QString, QString>> SupabaseSync::syncCardAttachments(QList<FlashSet> sets)
{
    return m_parts->edits.syncCardAttachments(std::move(sets));
}

QCoro::Task<> SupabaseSync::subscribeToOwnData(OwnDataHandlers handlers)
{
    return m_parts->ownData.subscribe(std::move(handlers));
}

bool SupabaseSync::hasOwnDataChannel() const
{
    // The constness of this method does not reach through the unique_ptr: m_parts-> gives a
    // mutable Parts even here, so the compiler will not stop a const method from changing a part.
    return m_parts->ownData.isHeld();
}

QCoro::Task<> SupabaseSync::upsertFolder(FlashFolder folder)
{
    return m_parts->library.upsertFolder(std::move(folder));
}

QCoro::Task<> SupabaseSync::upsertDeck(FlashSet set)
{
    return m_parts->library.upsertDeck(std::move(set));
}

QCoro::Task<> SupabaseSync::batchUpsertCards(QList<Json> rows)
{
    // Goes to the context and not to the library part, because the context is what all parts
    // share. A change to it can therefore affect more than the library push.
    return m_context.batchUpsertCards(std::move(rows));
}

Json SupabaseSync::buildCardRow(const QString& deckId, const FlashCard& card) const
{
    // Takes references, unlike the coroutines, because it answers at once: nothing is suspended
    // that could outlive the caller's arguments.
    return m_parts->library.buildCardRow(deckId, card);
}

QCoro::Task<QHash<QString, QList<CardAttachment>>>
SupabaseSync::loadAttachmentsForCards(QStringList cardIds, QString deckId)
{
    // Served by the shared context, like batchUpsertCards.
    return m_context.loadAttachmentsForCards(std::move(cardIds), std::move(deckId));
}

QCoro::Task<QList<FlashCard>> SupabaseSync::fetchCards(QString deckId, QStringList cardIds)
{
    return m_parts->library.fetchCards(std::move(deckId), std::move(cardIds));
}

// ---- publishing and public content

QCoro::Task<QString> SupabaseSync::publishArtifact(ArtifactPublication publication)
{
    return m_parts->publishing.publishArtifact(std::move(publication));
}

QCoro::Task<> SupabaseSync::unpublishArtifact(QString sourceId, QString sourceType)
{
    return m_parts->publishing.unpublishArtifact(std::move(sourceId), std::move(sourceType));
}

QCoro::Task<> SupabaseSync::unpublishArtifactById(QString artifactId)
{
    return m_parts->publishing.unpublishArtifactById(std::move(artifactId));
}

QCoro::Task<QList<Json>> SupabaseSync::loadPublishedArtifactRevisions(QString documentId)
{
    return m_parts->publishing.loadPublishedArtifactRevisions(std::move(documentId));
}

QCoro::Task<std::optional<QString>> SupabaseSync::loadPublishedArtifactShareUrl(QString folderId)
{
    return m_parts->publishing.loadPublishedArtifactShareUrl(std::move(folderId));
}

QCoro::Task<QSet<QString>> SupabaseSync::loadMyPublishedArtifactKeys()
{
    return m_parts->publishing.loadMyPublishedArtifactKeys();
}

QString SupabaseSync::publicArtifactShareUrl(const QString& artifactId) const
{
    return m_parts->publishing.publicArtifactShareUrl(artifactId);
}

QUrl SupabaseSync::publicArtifactUrl(const QString& objectPath) const
{
    return m_parts->publishing.publicArtifactUrl(objectPath);
}

QCoro::Task<PublicContentPage>
SupabaseSync::fetchPublicContent(std::optional<QString> contentType, int page,
                                 std::optional<QString> query, std::optional<QString> schoolId,
                                 std::optional<QString> subject,
                                 std::optional<PublicContentCursor> after, std::int64_t shownBefore)
{
    // An absent filter is passed on as none, which is distinct from an empty string. The defaults
    // for `after` and `shownBefore` exist only in the header, so the part always receives all
    // seven values.
    return m_parts->publicContent.fetchPublicContent(std::move(contentType), page, std::move(query),
                                                     std::move(schoolId), std::move(subject),
                                                     std::move(after), shownBefore);
}

QCoro::Task<QList<Json>> SupabaseSync::fetchPublicDeckCards(QString deckId)
{
    return m_parts->publicContent.fetchPublicDeckCards(std::move(deckId));
}

QCoro::Task<std::optional<Json>> SupabaseSync::fetchPublicArtifact(QString artifactId)
{
    return m_parts->publicContent.fetchPublicArtifact(std::move(artifactId));
}

QCoro::Task<QByteArray> SupabaseSync::downloadPublicArtifact(QString objectPath, qint64 maxBytes)
{
    // Handled by the publishing part, although fetchPublicArtifact, which reads the publication
    // itself, belongs to the public content part. The size limit is passed on unchecked; its
    // default is set in the header.
    return m_parts->publishing.downloadPublicArtifact(std::move(objectPath), maxBytes);
}

QCoro::Task<> SupabaseSync::copyDeckAttachmentObject(QString bucket, QString sourceKey,
                                                     QString destinationKey, QString sourceDeckId)
{
    // All four arguments are strings, so a swapped source and destination would still compile. The
    // order is bucket, source key, destination key, source deck.
    return m_parts->publicContent.copyDeckAttachmentObject(std::move(bucket), std::move(sourceKey),
                                                           std::move(destinationKey),
                                                           std::move(sourceDeckId));
}

QCoro::Task<> SupabaseSync::reportPublicDeck(QString deckId, QString details, QString reason)
{
    // The details come before the reason, and both are strings, so the compiler will not notice
    // them being exchanged.
    return m_parts->publicContent.reportPublicDeck(std::move(deckId), std::move(details),
                                                   std::move(reason));
}

QCoro::Task<> SupabaseSync::blockPublicDeckOwner(QString ownerId)
{
    return m_parts->publicContent.blockPublicDeckOwner(std::move(ownerId));
}

// ---- sharing and collaboration

QCoro::Task<QList<FlashSet>> SupabaseSync::loadSharedSets()
{
    return m_parts->sharing.loadSharedSets();
}

QCoro::Task<QSet<QString>> SupabaseSync::loadActiveSharerDeckIds()
{
    return m_parts->sharing.loadActiveSharerDeckIds();
}

// Returns before the channel is open, so hasDeckSharesChannel() may still answer false right after
// this call.
void SupabaseSync::subscribeToDeckShares(std::function<void()> onChange)
{
    // Signed out, the call ends before it reaches the sharing part: `onChange` is dropped and a
    // channel already held is left as it was.
    if (!isAuthenticated())
        return;
    // The caller gets no task, so the running subscription is handed to detach under a name that
    // identifies it.
    detach(m_parts->sharing.subscribeToDeckShares(std::move(onChange)),
           QStringLiteral("subscribeToDeckShares"));
}

bool SupabaseSync::hasDeckSharesChannel() const
{
    return m_parts->sharing.hasDeckSharesChannel();
}

QCoro::Task<std::optional<QString>>
SupabaseSync::createShareInvitation(QString deckId, QString mode, bool receiverCanEdit,
                                    bool receiverChangesSync, bool testShowAnswers)
{
    return m_parts->sharing.createShareInvitation(
        std::move(deckId), std::move(mode), receiverCanEdit, receiverChangesSync, testShowAnswers);
}

QCoro::Task<EmailShareOutcome> SupabaseSync::shareDeckByEmail(QString deckId, QString email,
                                                              QString mode)
{
    return m_parts->sharing.shareDeckByEmail(std::move(deckId), std::move(email), std::move(mode));
}

QCoro::Task<std::optional<FlashSet>> SupabaseSync::acceptShareInvitation(QString token)
{
    return m_parts->sharing.acceptShareInvitation(std::move(token));
}

QCoro::Task<QList<FlashCard>> SupabaseSync::fetchDeckCards(QString deckId)
{
    return m_parts->sharing.fetchDeckCards(std::move(deckId));
}

QCoro::Task<> SupabaseSync::pushCardChanges(QList<FlashCard> cards, QString deckId)
{
    return m_parts->collaboration.pushCardChanges(std::move(cards), std::move(deckId));
}

QCoro::Task<QList<FlashCard>> SupabaseSync::pullCollaborateChanges(QString deckId)
{
    return m_parts->collaboration.pullCollaborateChanges(std::move(deckId));
}

QCoro::Task<PullResult> SupabaseSync::pushAndPullCollaborate(QList<FlashCard> localCards,
                                                             QString originDeckId)
{
    // The local cards are moved into the part, so a caller that still needs its list must pass a
    // copy.
    return m_parts->collaboration.pushAndPullCollaborate(std::move(localCards),
                                                         std::move(originDeckId));
}

QCoro::Task<bool> SupabaseSync::deleteCardCollaborate(QString cardId, QString originDeckId)
{
    return m_parts->collaboration.deleteCardCollaborate(std::move(cardId), std::move(originDeckId));
}

QCoro::Task<std::optional<CollaborateOrigin>>
SupabaseSync::fetchCollaborateOrigin(QString originDeckId)
{
    return m_parts->collaboration.fetchCollaborateOrigin(std::move(originDeckId));
}

bool SupabaseSync::isNewerThan(const FlashCard& card,
                               const QHash<QString, std::optional<Timestamp>>& counterparts)
{
    // The map can say two things that must stay apart: a card id that is missing altogether, and
    // one that is present with no time.
    return Collaboration::isNewerThan(card, counterparts);
}

CollaboratePlan SupabaseSync::planCollaboratePush(const QList<FlashCard>& localCards,
                                                  const CollaborateOrigin& origin)
{
    // Works only on the two values given and sends nothing, so the plan is as current as the
    // origin passed in. Fetch it with fetchCollaborateOrigin shortly before planning, as rows
    // changed after that read are not seen.
    return Collaboration::planCollaboratePush(localCards, origin);
}

} // namespace tavora
