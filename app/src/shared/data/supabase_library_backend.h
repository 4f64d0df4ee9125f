#pragma once

#include <QPointer>
#include <chrono>
#include <memory>

#include "src/core/clock.h"
#include "src/core/lazy_peer.h"
#include "src/shared/data/library_backend.h"

namespace tavora {

class AttachmentUploader;
class BackendClient;
class Clock;
class FlashRepository;
class ImmediateWrites;
class Preferences;
class SupabaseSync;

// The library's backend when signed-in use is possible: the engine's BackendClient and
// SupabaseSync, and the sync runner that pushes the engine's FlashRepository.
//
// The runner allows one run at a time; requests during a run cause exactly one more run.
// Runs happen only signed in and online. A failed run marks the repository offline and is
// retried after 30 s, the wait doubling up to 300 s; a successful run resets it. All waits
// go through the engine's Clock.
class SupabaseLibraryBackend final : public LibraryBackend {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFirstRetryDelay{30};
    static constexpr std::chrono::seconds kLongestRetryDelay{300};
    static constexpr std::chrono::seconds kSyncedShownFor{3};

    // The repository is the one this backend serves; it is found on first need, since it is
    // made with its backend.
    SupabaseLibraryBackend(Clock& clock, Preferences& preferences, BackendClient& client,
                           SupabaseSync& sync, std::unique_ptr<AttachmentUploader> uploader,
                           LazyPeer<FlashRepository> repository);
    ~SupabaseLibraryBackend() override;

    std::optional<QString> userId() const override;
    void requestSync() override;

    QCoro::Task<> deleteDeck(QString deckId) override;
    QCoro::Task<bool> deleteCardCollaborate(QString cardId, QString originDeckId) override;
    QCoro::Task<> setCardMnemonicImage(QString cardId, std::optional<QString> url) override;
    QCoro::Task<> setCardSavedHints(QString cardId, QStringList hints) override;
    QCoro::Task<> setCardAiVerdict(QString cardId, QString note, QString verdict) override;
    QCoro::Task<> setPublished(QString deckId, bool isPublic) override;
    QCoro::Task<> setShowInLanguageApp(QString deckId, bool show) override;
    QCoro::Task<> recordCardReview(QString cardId, QString deckId, int durationSeconds,
                                   bool isCorrect) override;
    QCoro::Task<> loadLibrary() override;
    void subscribeOwnData() override;
    QCoro::Task<QList<FlashSet>> loadSharedSets() override;
    QCoro::Task<QSet<QString>> loadActiveSharerDeckIds() override;
    void subscribeToDeckShares(std::function<void()> onChange) override;
    QCoro::Task<QList<FlashCard>> fetchLiveDeckCards(QString deckId) override;
    QCoro::Task<std::optional<AttachmentUploadResult>>
    uploadAttachment(CardAttachment attachment, QString cardId, QString deckId,
                     std::optional<QString> checksum) override;
    AuthEvent lastAuthEvent() const override { return m_lastAuthEvent; }

    // A request is being handled (runs, or the wait for its second run), or the library is
    // loading from the backend (a request made meanwhile runs after the load).
    bool isSyncing() const { return m_inFlight || m_loading; }
    // The wait before the next retry after a failure.
    std::chrono::seconds retryDelay() const { return m_retryDelay; }
    bool isRetryScheduled() const { return m_retryTimer != 0; }

signals:
    // After every single run, with whether it succeeded.
    void runFinished(bool succeeded);
    // The runs of a request are over (the extra runs included).
    void runsEnded();

private:
    QCoro::Task<> syncToCloud();
    QCoro::Task<> runSync();
    // True when any card's attachments changed.
    QCoro::Task<bool> uploadAttachmentsForSets(QList<FlashSet> sets);
    void scheduleOfflineRetry();
    // Marks the sets whose rows or labels the backend refused for their content, and clears
    // the mark of the pushed sets it took.
    void markRefusals(const QList<FlashSet>& pushed, const QHash<QString, QString>& rowsRefused,
                      const QList<FlashSet>& rewritten,
                      const QHash<QString, QString>& labelsRefused);
    // Exchanges the cards of every collaborative copy with its origin deck; a failure stays
    // with its copy.
    QCoro::Task<> syncCollaborativeCopies();
    // Brings in what collaborators did to the user's shared decks that the push does not:
    // cards they added, and cards they marked deleted. A failure stays with its deck.
    QCoro::Task<> takeCollaboratorChanges(QList<FlashSet> sets);
    QCoro::Task<> loadFlagsFromCloud();
    void backfillStatusToCloudOnce();
    FlashRepository* repository();

    Clock& m_clock;
    Preferences& m_preferences;
    BackendClient& m_client;
    SupabaseSync& m_sync;
    std::unique_ptr<AttachmentUploader> m_uploader;
    LazyPeer<FlashRepository> m_findRepository;
    QPointer<FlashRepository> m_repository;
    std::unique_ptr<ImmediateWrites> m_writes;
    AuthEvent m_lastAuthEvent = AuthEvent::initialSession;

    bool m_inFlight = false;
    bool m_rerun = false;
    bool m_loading = false;
    Clock::TimerId m_retryTimer = 0;
    Clock::TimerId m_statusTimer = 0;
    std::chrono::seconds m_retryDelay = kFirstRetryDelay;
};

} // namespace tavora
