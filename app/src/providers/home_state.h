#pragma once

#include <QDate>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/ordered_map.h"
#include "src/providers/window_look.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/models/folder_node.h"
#include "src/shared/models/models.h"

namespace tavora {

class Clock;
class DesignPreferenceService;
class ProfileService;

enum class HomeBackdropKind { aurora, coded, image };

// One of the app's designs: the atmosphere drawn behind every screen of a window.
struct HomeBackdropOption {
    QString id;
    QString title;
    QString description;
    HomeBackdropKind kind = HomeBackdropKind::aurora;
    std::optional<QString> assetPath;

    bool operator==(const HomeBackdropOption&) const = default;
};

inline constexpr auto kDefaultBackdropId = "aurora_mirel";

// The three designs, the default first.
QList<HomeBackdropOption> homeBackdropOptions();
// White text and icons read better over this backdrop than dark ones.
bool backdropPrefersLightForeground(const HomeBackdropOption& option);

// What one notification of the home state says changed, so that each listener repaints what
// it shows of that alone: the parts of the state, and for the library what the snapshots
// followed (LibraryChange::all() after a full rebuild).
struct HomeChange {
    enum Part : unsigned {
        library = 1u << 0,     // the snapshots and entities, as `libraryChange` says
        tab = 1u << 1,         // the selected tab
        backdrop = 1u << 2,    // the design
        cloudBanner = 1u << 3, // the flag of the offline banner
    };
    Q_DECLARE_FLAGS(Parts, Part)

    Parts parts;
    LibraryChange libraryChange; // empty unless `parts` holds library

    static HomeChange of(Part part) { return {part, {}}; }
    static HomeChange ofLibrary(LibraryChange change) { return {library, std::move(change)}; }

    bool has(Part part) const { return parts.testFlag(part); }
    bool onlyLibrary() const { return parts == Parts(library); }
    // The library part may have changed something of a set among `kinds` (or any set, as
    // LibraryChange says when it names no sets).
    bool touchesSets(LibraryChange::Kinds kinds) const
    {
        return has(library) && (libraryChange.isEverything() || (libraryChange.kinds & kinds) != 0);
    }

    bool operator==(const HomeChange&) const = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(HomeChange::Parts)

// How many snapshots HomeState has built since it was made, one per set or folder.
struct HomeSnapshotCounts {
    quint64 setSummaries = 0;
    quint64 decks = 0; // recent and shared carousel entries
    quint64 folderNodes = 0;
    quint64 rebuilds = 0; // passes over the repository's lists, whole or for a change

    quint64 total() const { return setSummaries + decks + folderNodes; }
};

// Cards per calendar day, in the order the days were first met.
using SrsMonthlyPlan = OrderedMap<QDate, QList<SrsPlanEntry>>;

// The per-window state of the home screen: read-only snapshots of the library that follow
// the repository, the selected tab and backdrop, the offline-banner flag and the study plan.
// It also runs the window's library start-up (local file first, then the backend) and
// reacts to sign-ins. Library changes are forwarded to the repository, whose notification
// comes back as a rebuild of the snapshots it names; the others are kept. Each notification
// (changed) says what changed, the library's part as precisely as the repository said it.
// The set summaries carry no card previews: the tiles show counts only.
//
// The window root creates one per window and calls dispose() when the window goes.
class HomeState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCloudLoadTimeout{15};

    // Start-up begins on the event loop's next turn and is not waited for; the state is
    // usable at once and not ready until the first snapshot is built. The services must
    // outlive the state; without `profile` no public e-mail is filled in after a sign-in.
    HomeState(FlashRepository& repository, DesignPreferenceService& designPreferences, Clock& clock,
              ProfileService* profile = nullptr, QObject* parent = nullptr);
    ~HomeState() override;

    // ---- Snapshots and flags

    int selectedTab() const { return m_selectedTab; }
    const HomeBackdropOption& backdrop() const { return m_backdrop; }
    // The backdrop alone, for pages that need nothing else of the window's state.
    WindowLook& look() const { return *m_look; }
    bool isReady() const { return m_isReady; }
    bool cloudLoadTimedOut() const { return m_cloudLoadTimedOut; }
    const QList<DeckInfo>& recentDecks() const { return m_recentDecks; }
    const QList<DeckInfo>& sharedDecks() const { return m_sharedDecks; }
    const QList<library::FolderNode>& folderNodes() const { return m_folderNodes; }
    const QList<SetSummary>& setSummaries() const { return m_setSummaries; }
    // The repository's own objects; change them only through the operations below.
    QList<std::shared_ptr<FlashFolder>> folderEntities() const { return m_folders; }
    QList<std::shared_ptr<FlashSet>> setEntities() const { return m_sets; }
    QList<std::shared_ptr<FlashSet>> sharedSetEntities() const { return m_sharedSets; }

    std::shared_ptr<FlashFolder> getFolderById(const QString& folderId) const;
    std::shared_ptr<FlashSet> getSetById(const QString& setId) const; // own sets only

    const HomeSnapshotCounts& snapshotCounts() const { return m_snapshotCounts; }

    QList<HomeBackdropOption> backdropOptions() const { return homeBackdropOptions(); }
    bool prefersLightForeground() const { return backdropPrefersLightForeground(m_backdrop); }

    // Computed on each call from the own sets' cards. A card never scheduled is due today.
    QList<SrsPlanEntry> srsDueToday() const;
    SrsMonthlyPlan srsMonthlyPlan() const;

    // ---- Commands

    // Any index is kept; 2 (Search) also starts reloading the shared sets.
    void selectTab(int index);
    // An unknown id selects the default; the current id changes nothing.
    void selectBackdrop(const QString& id);
    void dismissCloudTimeout();
    QCoro::Task<> loadSharedSets();
    QCoro::Task<> refresh();

    // ---- Forwarded to the repository (its errors reach the caller); the snapshots follow
    // before each returns

    std::shared_ptr<FlashFolder> createFolder(const NewFolderFields& fields = {});
    // A folder named and described as the library's own first one.
    std::shared_ptr<FlashFolder> createFirstFolder();
    std::shared_ptr<FlashSet> createSet(const QString& name, NewSetFields fields = {});
    void updateFolder(const QString& folderId, const QString& name, FolderChanges changes = {});
    void updateSet(const QString& name, const QString& setId, SetChanges changes = {});
    FlashCard addCard(const QString& setId, const QString& question, const QString& answer,
                      QList<CardAttachment> attachments = {}, QStringList options = {},
                      std::optional<FlashTable> table = std::nullopt);
    QList<FlashCard> addCardsToSet(const QList<CardRecord>& records, const QString& setId);
    void deleteFolder(const QString& folderId);
    QCoro::Task<> deleteSet(QString setId);
    bool moveFolder(const QString& folderId, const std::optional<QString>& parentId);
    void moveSetToFolder(const QString& setId, const std::optional<QString>& folderId);
    // Brings the sender's changes into a received copy; the number of cards changed or added.
    QCoro::Task<int> updateSharedCopy(QString localSetId, QString mode, QString originDeckId);
    void reorderSets(const QStringList& setIds);
    void reorderFolders(const QStringList& folderIds);

    // Stops listening to the repository and to sign-ins; the state no longer notifies and
    // a start-up still under way stops at its next step.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed(const tavora::HomeChange& change);
    // The backdrop id the assistant's sound theme follows: the restored one at start-up and
    // each newly selected one.
    void soundThemeRequested(const QString& backdropId);

private:
    QCoro::Task<> _init();
    QCoro::Task<> _onSignedIn();
    // Awaits one load of the start-up or a sign-in for at most kCloudLoadTimeout, logging a
    // failure or a time-out; false when the state went away meanwhile.
    QCoro::Task<bool> _boundedLoad(QCoro::Task<> load, QString failureText, QString timeoutText,
                                   bool rebuildOnTimeout);
    void _onAuthEvent(AuthEvent event);
    void _ensurePublicEmail();
    // Every snapshot anew, or only those the change touches; `alsoChanged` joins the
    // notification.
    void _pullFromRepo(HomeChange::Parts alsoChanged = {});
    void _onRepositoryChanged(const LibraryChange& change);
    void _rebuild(const LibraryChange* change, HomeChange::Parts alsoChanged = {});
    // After a forwarded operation: the snapshots follow before it returns.
    void _followNow();
    // The same, or every snapshot anew before the state listens.
    void _followOrPull();
    void _notify(const HomeChange& change);

    FlashRepository& m_repository;
    DesignPreferenceService& m_designPreferences;
    Clock& m_clock;
    ProfileService* m_profile;

    QMetaObject::Connection m_authListener;
    QMetaObject::Connection m_repositoryListener;
    bool m_disposed = false;

    int m_selectedTab = 0;
    HomeBackdropOption m_backdrop;
    WindowLook* m_look = nullptr; // a child
    bool m_isReady = false;
    bool m_cloudLoadTimedOut = false;
    QList<std::shared_ptr<FlashFolder>> m_folders;
    QList<std::shared_ptr<FlashSet>> m_sets;
    QList<std::shared_ptr<FlashSet>> m_sharedSets;
    QList<DeckInfo> m_recentDecks;
    QList<DeckInfo> m_sharedDecks;
    QList<library::FolderNode> m_folderNodes;
    QList<SetSummary> m_setSummaries;
    HomeSnapshotCounts m_snapshotCounts;
};

} // namespace tavora
