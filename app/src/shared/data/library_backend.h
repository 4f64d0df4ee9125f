#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/data/attachments/attachment_uploader.h"
#include "src/shared/data/auth_event.h"
#include "src/shared/models/entities.h"

namespace tavora {

// What the flashcard library needs from the backend: who is signed in, the sync request and
// the few writes that cannot wait for the next sync run. The repository is made with it;
// without one it runs signed out on a SignedOutBackend.
//
// Coroutine arguments are taken by value: callers may pass temporaries that die while the
// call is suspended.
class LibraryBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~LibraryBackend() override;

    // The signed-in user's id, read anew at every call; none when signed out.
    virtual std::optional<QString> userId() const = 0;
    bool isAuthenticated() const { return userId().has_value(); }

    // Asks for a sync run and returns at once; runs never overlap, and a request during a run
    // causes one more run. Signed out it does nothing.
    virtual void requestSync() = 0;

    // Deletes a deck with its cards. Fails when signed out or when the backend refuses.
    virtual QCoro::Task<> deleteDeck(QString deckId) = 0;
    // Marks a card of another user's deck deleted; false when signed out or on failure.
    virtual QCoro::Task<bool> deleteCardCollaborate(QString cardId, QString originDeckId) = 0;

    // Single-field card metadata updates. Never fail; nothing happens signed out.
    virtual QCoro::Task<> setCardMnemonicImage(QString cardId, std::optional<QString> url) = 0;
    virtual QCoro::Task<> setCardSavedHints(QString cardId, QStringList hints) = 0;
    virtual QCoro::Task<> setCardAiVerdict(QString cardId, QString note, QString verdict) = 0;
    // Deck flags. Fail when signed out ("Not authenticated") or when the update fails.
    virtual QCoro::Task<> setPublished(QString deckId, bool isPublic) = 0;
    virtual QCoro::Task<> setShowInLanguageApp(QString deckId, bool show) = 0;
    // One answer given while learning, for the set's study figures; the duration is limited
    // to 0..3600 s. Never fails; signed out (the default) nothing is sent.
    virtual QCoro::Task<> recordCardReview(QString cardId, QString deckId, int durationSeconds,
                                           bool isCorrect);

    // ---- Loads from the backend and channels

    // Brings the backend's copy of the library into the repository. Fails with the backend's
    // failure; the repository checks the sign-in first.
    virtual QCoro::Task<> loadLibrary() = 0;
    // Subscribes to the user's own-data channel; the repository calls it once.
    virtual void subscribeOwnData() = 0;
    // The sets others share with the user and the ids of the user's decks shared with others.
    // Both answer empty on any failure and when signed out.
    virtual QCoro::Task<QList<FlashSet>> loadSharedSets() = 0;
    virtual QCoro::Task<QSet<QString>> loadActiveSharerDeckIds() = 0;

    // Sharing. The defaults are a signed-out backend's: nothing is sent, nothing found.
    // Watches the share rows made out to the user; every change calls `onChange`.
    virtual void subscribeToDeckShares(std::function<void()> onChange);
    // The cards of another user's deck that are not marked deleted; empty on any failure.
    virtual QCoro::Task<QList<FlashCard>> fetchLiveDeckCards(QString deckId);
    // Uploads an attachment's file under the deck's storage keys unless the stored object is
    // the same; none when nothing was uploaded. Fails when the upload fails.
    virtual QCoro::Task<std::optional<AttachmentUploadResult>>
    uploadAttachment(CardAttachment attachment, QString cardId, QString deckId,
                     std::optional<QString> checksum);

    // The session's latest change; a new listener treats it as delivered at once.
    virtual AuthEvent lastAuthEvent() const = 0;

signals:
    void authStateChanged(tavora::AuthEvent event);
};

// Nobody is signed in: nothing is synced or sent, and the user-only writes fail as they
// would for a signed-out user.
class SignedOutBackend final : public LibraryBackend {
    Q_OBJECT
public:
    using LibraryBackend::LibraryBackend;
    ~SignedOutBackend() override;

    std::optional<QString> userId() const override { return std::nullopt; }
    void requestSync() override {}
    QCoro::Task<> deleteDeck(QString deckId) override;
    QCoro::Task<bool> deleteCardCollaborate(QString cardId, QString originDeckId) override;
    QCoro::Task<> setCardMnemonicImage(QString cardId, std::optional<QString> url) override;
    QCoro::Task<> setCardSavedHints(QString cardId, QStringList hints) override;
    QCoro::Task<> setCardAiVerdict(QString cardId, QString note, QString verdict) override;
    QCoro::Task<> setPublished(QString deckId, bool isPublic) override;
    QCoro::Task<> setShowInLanguageApp(QString deckId, bool show) override;
    QCoro::Task<> loadLibrary() override;
    void subscribeOwnData() override {}
    QCoro::Task<QList<FlashSet>> loadSharedSets() override;
    QCoro::Task<QSet<QString>> loadActiveSharerDeckIds() override;
    AuthEvent lastAuthEvent() const override { return AuthEvent::initialSession; }
};

// A kind of network connection, as the platform's connectivity monitor reports it.
enum class ConnectionKind { none, wifi, ethernet, mobile, vpn, bluetooth, other };

// Online means at least one connection of a kind other than none.
bool isOnlineState(const QList<ConnectionKind>& kinds);

// The platform's connectivity monitor. Provided to the engine like LibraryBackend; without
// one the repository assumes it is always online.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ConnectivityMonitor() override;

    // The connections as they are now.
    virtual QCoro::Task<QList<ConnectionKind>> currentState() = 0;

signals:
    void stateChanged(const QList<ConnectionKind>& kinds);
};

// Reports one permanent connection and never changes.
class AlwaysOnlineMonitor final : public ConnectivityMonitor {
    Q_OBJECT
public:
    using ConnectivityMonitor::ConnectivityMonitor;
    ~AlwaysOnlineMonitor() override;

    QCoro::Task<QList<ConnectionKind>> currentState() override;
};

} // namespace tavora
