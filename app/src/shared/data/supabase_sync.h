#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/lazy_peer.h"
#include "src/core/ordered_map.h"
#include "src/core/timestamp.h"
#include "src/shared/data/library_rows.h"
#include "src/shared/data/public_content.h"
#include "src/shared/data/realtime_channel.h"
#include "src/shared/data/rest_requests.h"
#include "src/shared/data/sync/artifact_unpublisher.h"
#include "src/shared/data/sync/sync_context.h"
#include "src/shared/data/sync/sync_types.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora {

class BackendClient;
class Clock;

// The engine's table traffic of the flashcard library: push with the last-writer rule, the
// full load, deletes, flags, attachment rows and the own-data realtime channel. Every call
// reads the signed-in user from the engine's BackendClient at its start. The row shapes are
// LibraryRows'; they are reachable here too (SupabaseSync::cardFromRow).
//
// The work is done by parts in sync/, one per responsibility, which share a SyncContext;
// this class keeps the one API over them.
//
// Coroutine arguments are taken by value: callers may pass temporaries that die while the
// call is suspended.
class SupabaseSync : public QObject, public LibraryRows {
    Q_OBJECT
public:
    // Ids per "in" filter: long lists would make request lines too long for servers and
    // proxies, so they go out in several requests.
    static constexpr qsizetype kInListChunk = rest_requests::kInListChunk;

    // The realtime client and the unpublisher are found when first needed; either may be
    // none, and then the channels stay closed and deletions withdraw nothing.
    SupabaseSync(Clock& clock, BackendClient& client, LazyPeer<RealtimeClient> realtime,
                 LazyPeer<ArtifactUnpublisher> unpublisher);
    ~SupabaseSync() override;

    // The id of the client's current session's user; none when signed out. No request.
    std::optional<QString> userId() const;
    bool isAuthenticated() const { return userId().has_value(); }

    // Pushes the folders and sets (with their cards) that are newer here than in the backend
    // and reads back the cards whose backend row is at least as new. Signed out it sends
    // nothing and answers an empty result. A refused upsert is thrown.
    QCoro::Task<PullResult> syncToCloud(QList<FlashFolder> folders, QList<FlashSet> sets);
    // The same, reporting the sets whose rows the backend refused for their content instead
    // of throwing: the other sets are pushed as usual.
    QCoro::Task<LibraryPush> pushLibrary(QList<FlashFolder> folders, QList<FlashSet> sets);
    // Throws "User not authenticated" signed out, and any failure of the reads.
    QCoro::Task<CloudLibrary> loadFromCloud();
    // The given ids that still have a deck row; all of them signed out or on a failure, so a
    // failure never makes a set look deleted.
    QCoro::Task<QSet<QString>> fetchExistingDeckIds(QStringList deckIds);

    // Throw signed out ("deleteDeck: not authenticated", "deleteCard: not authenticated") and
    // on a refusal.
    QCoro::Task<> deleteDeck(QString deckId);
    QCoro::Task<> deleteCard(QString cardId);
    // Never fails; true once the row is gone, false signed out or when the delete failed.
    QCoro::Task<bool> deleteFolder(QString folderId);

    // Throws on a refusal; signed out it does nothing.
    QCoro::Task<> setCardFlag(QString cardId, bool flagged);
    // The ids of the user's flagged cards; none signed out or when the read fails, so that
    // the caller keeps its local flags rather than clearing them.
    QCoro::Task<std::optional<QSet<QString>>> loadFlaggedCardIds();
    // Sends queued flag changes in order and answers those that reached the backend, with the
    // value sent. Never fails: a refused change is logged and left out.
    QCoro::Task<OrderedMap<QString, bool>> sendFlagChanges(OrderedMap<QString, bool> changes);
    // Removes the sent changes from the queue, except where the queue meanwhile holds another
    // value for the card: that newer value still has to go out.
    static void dropSentFlagChanges(OrderedMap<QString, bool>& queue,
                                    const OrderedMap<QString, bool>& sent);

    // Rewrites the attachment rows of the cards of the given own sets. Never fails; answers
    // the public sets whose labels the backend refuses (their rows are left as they are).
    QCoro::Task<QHash<QString, QString>> syncCardAttachments(QList<FlashSet> sets);

    // Opens the own-data channel, replacing the one held. Never fails (logged only).
    QCoro::Task<> subscribeToOwnData(OwnDataHandlers handlers);
    bool hasOwnDataChannel() const;

    // Row-level operations, also used by the sharing and collaboration traffic.
    // Upsert one row each; throw on a refusal (upsertDeck also signed out).
    QCoro::Task<> upsertFolder(FlashFolder folder);
    QCoro::Task<> upsertDeck(FlashSet set);
    // One upsert of all rows on "id"; resent without "status" when the backend lacks that
    // column. Throws on a refusal.
    QCoro::Task<> batchUpsertCards(QList<Json> rows);
    // The library push's row of one card for the signed-in user.
    Json buildCardRow(const QString& deckId, const FlashCard& card) const;
    // Attachments of the given cards of one set, by card id. Never fails (empty map).
    QCoro::Task<QHash<QString, QList<CardAttachment>>> loadAttachmentsForCards(QStringList cardIds,
                                                                               QString deckId);
    // The given cards of one set that are not deleted, with their attachments. Never fails.
    QCoro::Task<QList<FlashCard>> fetchCards(QString deckId, QStringList cardIds);

    // ---- Publishing and public content (ArtifactPublishing, PublicContentReader)

    // Stores the file in the public bucket, records the publication and a new revision, and
    // answers the share URL, which stays the same when the item is published again. Throws
    // "This export conflicts with the Community Guidelines." when the title, description, file
    // name or search text holds a blocked phrase, "Sign in to publish this export." signed
    // out, and a refused upload or row write.
    QCoro::Task<QString> publishArtifact(ArtifactPublication publication);
    // Takes the item's publication down: its files first, then the row. Nothing published is
    // no error. Throws "Sign in to unpublish this export." signed out, and any refusal; a
    // failed file removal leaves the item published.
    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType);
    // The same by publication id; throws "Sign in to make this private." signed out and
    // "This publication is not owned by the signed-in user." for anybody else's.
    QCoro::Task<> unpublishArtifactById(QString artifactId);
    // The revisions of a published note, newest first: id, revision, title, description,
    // file_name, mime_type, item_counts, created_at. Never fails (empty).
    QCoro::Task<QList<Json>> loadPublishedArtifactRevisions(QString documentId);
    // The share URL of the folder's publication; none signed out or when it is not published.
    // Throws when the read fails.
    QCoro::Task<std::optional<QString>> loadPublishedArtifactShareUrl(QString folderId);
    // publishedArtifactKey() of every item the user has published. Never fails (empty).
    QCoro::Task<QSet<QString>> loadMyPublishedArtifactKeys();
    // No request.
    QString publicArtifactShareUrl(const QString& artifactId) const;
    QUrl publicArtifactUrl(const QString& objectPath) const;

    // One page of public sets and publications. Never fails: an error reads as no rows, with
    // `failed` set. With `after` (the `next` of the page before, `shownBefore` its rows and
    // those before them) the page starts after that row and `page` counts from there.
    QCoro::Task<PublicContentPage>
    fetchPublicContent(std::optional<QString> contentType, int page, std::optional<QString> query,
                       std::optional<QString> schoolId, std::optional<QString> subject,
                       std::optional<PublicContentCursor> after = std::nullopt,
                       std::int64_t shownBefore = 0);
    // The cards (with card_attachments) of a public set, newest first; none when the set is
    // not public, also for its owner, or when the signed-in user blocked its owner. Throws
    // when a read fails.
    QCoro::Task<QList<Json>> fetchPublicDeckCards(QString deckId);
    // Copies the file of an attachment of a card of `sourceDeckId` inside `bucket` to a key
    // of the user's; the storage refuses any other file. Throws signed out and on a refusal.
    QCoro::Task<> copyDeckAttachmentObject(QString bucket, QString sourceKey,
                                           QString destinationKey, QString sourceDeckId);
    // The publication as its preview reads it; none once it is taken down or on any error.
    QCoro::Task<std::optional<Json>> fetchPublicArtifact(QString artifactId);
    // The bytes of a published file; throws when the storage refuses, and BackendError
    // "too_large" as soon as more than `maxBytes` arrive.
    QCoro::Task<QByteArray> downloadPublicArtifact(QString objectPath,
                                                   qint64 maxBytes = kPublicArtifactMaxBytes);
    // One report per user and set; a second one replaces the reason, reopens it and keeps
    // the earlier details unless new ones are given. Throws "Sign in to report public
    // content." signed out, and a refusal.
    QCoro::Task<> reportPublicDeck(QString deckId, QString details, QString reason);
    // Throws "Sign in to block a user." signed out, "You cannot block yourself." for the
    // user's own id (before any request), and a refusal.
    QCoro::Task<> blockPublicDeckOwner(QString ownerId);

    // ---- Shared sets, invitations and collaboration (DeckSharing, Collaboration)

    using OriginCardState = tavora::OriginCardState;
    using CollaborateOrigin = tavora::CollaborateOrigin;
    using CollaboratePlan = tavora::CollaboratePlan;
    using EmailShareOutcome = tavora::EmailShareOutcome;

    // Sets shared with the user, keyed by their share rows. Empty signed out or on a failure.
    QCoro::Task<QList<FlashSet>> loadSharedSets();
    // Decks of the user with an active share. Empty signed out or on a failure.
    QCoro::Task<QSet<QString>> loadActiveSharerDeckIds();
    // Opens the "public:deck_shares" channel for rows made out to the user, replacing the one
    // held; every change calls `onChange`. Never fails (logged only).
    void subscribeToDeckShares(std::function<void()> onChange);
    bool hasDeckSharesChannel() const;
    // An invitation link's token (made by the backend); none on any failure.
    QCoro::Task<std::optional<QString>> createShareInvitation(QString deckId, QString mode,
                                                              bool receiverCanEdit,
                                                              bool receiverChangesSync,
                                                              bool testShowAnswers);
    // Shares the deck with the account of that address: a share row made out to it.
    QCoro::Task<EmailShareOutcome> shareDeckByEmail(QString deckId, QString email, QString mode);
    // Claims the invitation for the user; the shared set, or none when the token is unknown or
    // inactive or anything fails. Never throws.
    QCoro::Task<std::optional<FlashSet>> acceptShareInvitation(QString token);
    // All card rows of a deck, marked-deleted ones too. Empty signed out or on a failure.
    QCoro::Task<QList<FlashCard>> fetchDeckCards(QString deckId);

    // Writes the cards into the origin deck in its owner's name. Throws when the origin deck
    // cannot be read or the upsert is refused; attachment row failures are only logged.
    QCoro::Task<> pushCardChanges(QList<FlashCard> cards, QString deckId);
    // The deck's cards that are not marked deleted. Throws on a failure; empty signed out.
    QCoro::Task<QList<FlashCard>> pullCollaborateChanges(QString deckId);
    // Pushes the given cards, pulls the deck and answers {origin id: pulled cards newer than
    // the given ones}, or an empty map. Throws when the push or the pull fails.
    QCoro::Task<PullResult> pushAndPullCollaborate(QList<FlashCard> localCards,
                                                   QString originDeckId);
    // Marks the origin deck's card row deleted; false signed out or on a failure.
    QCoro::Task<bool> deleteCardCollaborate(QString cardId, QString originDeckId);
    // The deck's owner and card rows; none when the deck cannot be read (gone, or the share
    // ended). Throws on other failures. Also read for the user's own shared decks, whose rows
    // collaborators change.
    QCoro::Task<std::optional<CollaborateOrigin>> fetchCollaborateOrigin(QString originDeckId);

    // True when `card` has no counterpart, or both have a time and the card's is later.
    static bool isNewerThan(const FlashCard& card,
                            const QHash<QString, std::optional<Timestamp>>& counterparts);
    // Chooses what a collaboration pass pushes: cards newer than their origin row, and cards
    // the origin never had. A card whose row is gone or marked deleted since is not pushed
    // (that would undo another's deletion) but reported in deletedInOrigin. Local changes are
    // stamped with local times, rows' times are UTC: a card still carrying a row's time came
    // from the origin, so without a row it was deleted there.
    static CollaboratePlan planCollaboratePush(const QList<FlashCard>& localCards,
                                               const CollaborateOrigin& origin);

private:
    struct Parts;

    BackendClient& m_client;
    SyncContext m_context;
    std::unique_ptr<Parts> m_parts;
};

} // namespace tavora
