#include "src/providers/home_state.h"

#include <QHash>
#include <algorithm>
#include <exception>

#include "src/core/async.h"
#include "src/core/clock.h"
#include "src/core/log.h"
#include "src/core/text.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/services/design_preference_service.h"

namespace tavora {

namespace {

constexpr std::uint32_t kStartSetAccent = 0xFF5E8BFF;
const QString kCardsIcon = QStringLiteral("style");
const QString kAddIcon = QStringLiteral("add");
const QString kTimeoutOpener = QStringLiteral(u"\u23F1\uFE0F ");

bool isDueBy(const FlashCard& card, const QDate& today)
{
    return !card.nextReviewDate || card.nextReviewDate->date() <= today;
}

SrsPlanEntry planEntry(const FlashSet& set, int count)
{
    return SrsPlanEntry{set.id, set.name, set.color, set.emoji, count};
}

void sortByName(QList<SrsPlanEntry>& entries)
{
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const SrsPlanEntry& a, const SrsPlanEntry& b) { return lessCodeUnits(a.name, b.name); });
}

// A copy made from someone else's set that is not worked on together.
bool isReceivedCopy(const FlashSet& set)
{
    return set.originSharedId && *set.originSharedId != set.id &&
           set.sharedMode.value_or(QString()).toLower() != QStringLiteral("collaborate");
}

} // namespace

QList<HomeBackdropOption> homeBackdropOptions()
{
    return {
        {QString::fromLatin1(kDefaultBackdropId), QStringLiteral("Mirel' Aurora"),
         QStringLiteral("Aurora classic with Mirel owl illustrations"), HomeBackdropKind::aurora,
         std::nullopt},
        {QStringLiteral("mirel_pure"), QStringLiteral("Mirel pure"),
         QStringLiteral("Mirel's luminous Athenian library — warm, golden, and alive with "
                        "knowledge"),
         HomeBackdropKind::image, QStringLiteral("lib/assets/mirel_pure/bg_grand_library.jpg")},
        {QStringLiteral("mirel_minimal"), QStringLiteral("Mirel Minimal"),
         QStringLiteral("Clean, distraction-free study — no atmosphere, just the card"),
         HomeBackdropKind::coded, std::nullopt},
    };
}

bool backdropPrefersLightForeground(const HomeBackdropOption& option)
{
    return option.id == QStringLiteral("mirel_pure");
}

namespace {

HomeBackdropOption optionOrDefault(const QString& id)
{
    const QList<HomeBackdropOption> options = homeBackdropOptions();
    for (const HomeBackdropOption& option : options)
        if (option.id == id)
            return option;
    return options.first();
}

} // namespace

HomeState::HomeState(FlashRepository& repository, DesignPreferenceService& designPreferences,
                     Clock& clock, ProfileService* profile, QObject* parent)
    : QObject(parent), m_repository(repository), m_designPreferences(designPreferences),
      m_clock(clock), m_profile(profile), m_backdrop(homeBackdropOptions().first())
{
    // From the event loop, so that whoever made the state is listening by the time the
    // stored backdrop is applied.
    QMetaObject::invokeMethod(
        this, [this] { detach(_init(), QStringLiteral("HomeState._init")); }, Qt::QueuedConnection);
}

HomeState::~HomeState()
{
    dispose();
}

void HomeState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    QObject::disconnect(m_authListener);
    QObject::disconnect(m_repositoryListener);
}

void HomeState::_notify()
{
    if (!m_disposed)
        emit changed();
}

// ---- Start-up

QCoro::Task<> HomeState::_init()
{
    if (m_disposed)
        co_return;
    const ObjectGuard alive(this);

    auto loadingBackdrop = m_designPreferences.loadBackdropId();
    const std::optional<QString> storedId = co_await std::move(loadingBackdrop);
    if (!alive || m_disposed)
        co_return;
    if (storedId) {
        m_backdrop = optionOrDefault(*storedId);
        emit soundThemeRequested(m_backdrop.id);
    }

    auto initializing = m_repository.ensureInitialized();
    co_await std::move(initializing);
    if (!alive || m_disposed)
        co_return;

    m_repositoryListener =
        connect(&m_repository, &FlashRepository::changed, this, &HomeState::_pullFromRepo);
    _pullFromRepo();

    if (m_repository.isCloudAuthenticated()) {
        auto loading = _boundedLoad(m_repository.loadFromCloud(),
                                    QStringLiteral("Startup cloud load failed (non-fatal): "),
                                    QStringLiteral("loadFromCloud timed out — continuing with "
                                                   "local data"),
                                    false);
        if (!co_await std::move(loading))
            co_return;
        m_repository.startOwnRealtime();
    }

    auto loadingShared = _boundedLoad(
        loadSharedSets(), QStringLiteral("Startup loadSharedSets failed (non-fatal): "),
        QStringLiteral("loadSharedSets timed out — continuing with local data"), true);
    if (!co_await std::move(loadingShared))
        co_return;

    LibraryBackend& backend = m_repository.backend();
    m_authListener =
        connect(&backend, &LibraryBackend::authStateChanged, this, &HomeState::_onAuthEvent);
    _onAuthEvent(backend.lastAuthEvent());
}

void HomeState::_onAuthEvent(AuthEvent event)
{
    if (m_disposed)
        return;
    switch (event) {
    case AuthEvent::signedIn:
        _ensurePublicEmail();
        detach(_onSignedIn(), QStringLiteral("HomeState._onSignedIn"));
        break;
    case AuthEvent::tokenRefreshed:
        m_repository.requestSync();
        break;
    default:
        break;
    }
}

void HomeState::_ensurePublicEmail()
{
    // Without an account service (a library on another backend) there is no account to
    // update.
    if (m_profile)
        detach(m_profile->ensurePublicEmail(), QStringLiteral("ProfileService.ensurePublicEmail"));
}

QCoro::Task<> HomeState::_onSignedIn()
{
    auto loading = _boundedLoad(m_repository.loadFromCloud(),
                                QStringLiteral("Post-auth cloud load failed (non-fatal): "),
                                QStringLiteral("Post-auth loadFromCloud timed out"), false);
    if (!co_await std::move(loading))
        co_return;
    m_repository.startOwnRealtime();
    auto loadingShared =
        _boundedLoad(loadSharedSets(), QStringLiteral("Post-auth loadSharedSets failed (non-fatal): "),
                     QStringLiteral("Post-auth loadSharedSets timed out"), true);
    co_await std::move(loadingShared);
}

QCoro::Task<bool> HomeState::_boundedLoad(QCoro::Task<> load, QString failureText,
                                          QString timeoutText, bool rebuildOnTimeout)
{
    const ObjectGuard alive(this);
    std::exception_ptr failure;
    bool inTime = true;
    try {
        auto bounded = withTimeout(m_clock, kCloudLoadTimeout, std::move(load));
        inTime = co_await std::move(bounded);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || m_disposed)
        co_return false;
    if (failure) {
        logPlain(failureText + describeException(failure));
    } else if (!inTime) {
        // Only the waiting stops: the load goes on and the snapshots follow when it ends.
        logPlain(kTimeoutOpener + timeoutText);
        m_cloudLoadTimedOut = true;
        if (rebuildOnTimeout)
            _pullFromRepo();
        _notify();
    }
    co_return true;
}

// ---- Snapshots

void HomeState::_pullFromRepo()
{
    if (m_disposed)
        return;
    m_folders = m_repository.folders();
    m_sets = m_repository.sets();
    m_sharedSets = m_repository.sharedSets();

    m_folderNodes.clear();
    m_folderNodes.reserve(m_folders.size());
    for (const auto& folder : std::as_const(m_folders))
        m_folderNodes.append(folder->toNode());

    logLine(LogKind::Success, QStringLiteral("HomeState._pullFromRepo: folders=%1, sets=%2, "
                                             "sharedSets=%3")
                                  .arg(m_folders.size())
                                  .arg(m_sets.size())
                                  .arg(m_sharedSets.size()));
    for (const auto& set : std::as_const(m_sharedSets))
        logPlain(QStringLiteral("  \U0001F535 Shared set: id=") + set->id +
                 QStringLiteral(", cards=") + QString::number(set->cards.size()) +
                 QStringLiteral(", sharedMode=") +
                 set->sharedMode.value_or(QStringLiteral("null")));

    m_setSummaries.clear();
    m_setSummaries.reserve(m_sets.size());
    for (const auto& set : std::as_const(m_sets))
        m_setSummaries.append(set->toSummary());

    const QSet<QString>& sharing = m_repository.activeSharerDeckIds();
    m_recentDecks.clear();
    for (const auto& set : std::as_const(m_sets))
        m_recentDecks.append(DeckInfo{
            set->name, QString::number(set->cards.size()) + QStringLiteral(" cards"), set->color,
            kCardsIcon, 0.0, set->id, sharing.contains(set->id), std::nullopt});
    if (m_recentDecks.isEmpty())
        m_recentDecks.append(
            DeckInfo{QStringLiteral("Start a set"), QStringLiteral("Create your first flashcards"),
                     kStartSetAccent, kAddIcon, 0.0, std::nullopt, false, std::nullopt});

    QList<std::shared_ptr<FlashSet>> shared = m_sharedSets;
    for (const auto& set : std::as_const(m_sets))
        if (isReceivedCopy(*set))
            shared.append(set);
    m_sharedDecks.clear();
    for (const auto& set : std::as_const(shared))
        m_sharedDecks.append(DeckInfo{
            set->name,
            QString::number(set->cards.size()) + QStringLiteral(" cards • ") +
                set->sharedMode.value_or(QStringLiteral("shared")),
            set->color, kCardsIcon, 0.0, set->id, sharing.contains(set->id), set->sharedMode});

    m_isReady = true;
    _notify();
}

std::shared_ptr<FlashFolder> HomeState::getFolderById(const QString& folderId) const
{
    return m_repository.getFolderById(folderId);
}

std::shared_ptr<FlashSet> HomeState::getSetById(const QString& setId) const
{
    return m_repository.getSetById(setId);
}

// ---- Study plan

QList<SrsPlanEntry> HomeState::srsDueToday() const
{
    const QDate today = m_clock.now().date();
    QList<SrsPlanEntry> entries;
    for (const auto& set : m_repository.sets()) {
        const auto due = std::count_if(set->cards.cbegin(), set->cards.cend(),
                                       [&](const FlashCard& card) { return isDueBy(card, today); });
        if (due > 0)
            entries.append(planEntry(*set, int(due)));
    }
    sortByName(entries);
    return entries;
}

SrsMonthlyPlan HomeState::srsMonthlyPlan() const
{
    // Counts per day and set, both in the order first met.
    OrderedMap<QDate, OrderedMap<QString, int>> counts;
    QHash<QString, std::shared_ptr<FlashSet>> setsById;
    for (const auto& set : m_repository.sets()) {
        setsById.insert(set->id, set);
        for (const FlashCard& card : set->cards) {
            if (!card.nextReviewDate)
                continue;
            const QDate day = card.nextReviewDate->date();
            if (!counts.contains(day))
                counts.insert(day, {});
            OrderedMap<QString, int>& perSet = *counts.find(day);
            perSet.insert(set->id, perSet.value(set->id, 0) + 1);
        }
    }
    SrsMonthlyPlan plan;
    for (const auto& [day, perSet] : counts) {
        QList<SrsPlanEntry> entries;
        for (const auto& [setId, count] : perSet)
            entries.append(planEntry(*setsById.value(setId), count));
        sortByName(entries);
        plan.insert(day, entries);
    }
    return plan;
}

// ---- Commands

void HomeState::selectTab(int index)
{
    m_selectedTab = index;
    if (index == 2)
        detach(loadSharedSets(), QStringLiteral("HomeState.loadSharedSets"));
    _notify();
}

void HomeState::selectBackdrop(const QString& id)
{
    const HomeBackdropOption option = optionOrDefault(id);
    if (option.id == m_backdrop.id)
        return;
    m_backdrop = option;
    emit soundThemeRequested(option.id);
    detach(m_designPreferences.saveBackdropId(option.id),
           QStringLiteral("DesignPreferenceService.saveBackdropId"));
    _notify();
}

void HomeState::dismissCloudTimeout()
{
    m_cloudLoadTimedOut = false;
    _notify();
}

QCoro::Task<> HomeState::loadSharedSets()
{
    const ObjectGuard alive(this);
    logLine(LogKind::Info, QStringLiteral("HomeState.loadSharedSets: Fetching from cloud..."));
    auto loading = m_repository.loadSharedSetsFromCloud();
    co_await std::move(loading);
    if (!alive)
        co_return;
    _pullFromRepo();
    _notify();
    logLine(LogKind::Success, QStringLiteral("HomeState.loadSharedSets complete"));
}

QCoro::Task<> HomeState::refresh()
{
    const ObjectGuard alive(this);
    auto initializing = m_repository.ensureInitialized();
    co_await std::move(initializing);
    if (!alive)
        co_return;
    _pullFromRepo();
}

// ---- Forwarded operations

std::shared_ptr<FlashFolder> HomeState::createFolder(const NewFolderFields& fields)
{
    return m_repository.createFolder(fields);
}

std::shared_ptr<FlashSet> HomeState::createSet(const QString& name, NewSetFields fields)
{
    return m_repository.createSet(name, std::move(fields));
}

void HomeState::updateFolder(const QString& folderId, const QString& name, FolderChanges changes)
{
    changes.name = name;
    m_repository.updateFolder(folderId, changes);
}

void HomeState::updateSet(const QString& name, const QString& setId, SetChanges changes)
{
    changes.name = name;
    m_repository.updateSet(setId, changes);
}

FlashCard HomeState::addCard(const QString& setId, const QString& question, const QString& answer,
                             QList<CardAttachment> attachments, QStringList options,
                             std::optional<FlashTable> table)
{
    return m_repository.addCardToSet(setId, question, answer, std::move(attachments),
                                     std::move(options), std::move(table));
}

QList<FlashCard> HomeState::addCardsToSet(const QList<CardRecord>& records, const QString& setId)
{
    return m_repository.addCardsToSet(records, setId);
}

void HomeState::deleteFolder(const QString& folderId)
{
    m_repository.deleteFolder(folderId);
    _pullFromRepo();
}

QCoro::Task<> HomeState::deleteSet(QString setId)
{
    const ObjectGuard alive(this);
    auto deleting = m_repository.deleteSet(setId);
    co_await std::move(deleting);
    if (!alive)
        co_return;
    _pullFromRepo();
}

QCoro::Task<int> HomeState::updateSharedCopy(QString localSetId, QString mode, QString originDeckId)
{
    const ObjectGuard alive(this);
    auto updating = m_repository.updateSharedCopy(localSetId, mode, originDeckId);
    const int changed = co_await std::move(updating);
    if (alive)
        _pullFromRepo();
    co_return changed;
}

bool HomeState::moveFolder(const QString& folderId, const std::optional<QString>& parentId)
{
    return m_repository.moveFolder(folderId, parentId);
}

void HomeState::moveSetToFolder(const QString& setId, const std::optional<QString>& folderId)
{
    SetChanges changes;
    changes.folderId = folderId.value_or(QString());
    m_repository.updateSet(setId, changes);
}

void HomeState::reorderSets(const QStringList& setIds)
{
    m_repository.reorderSets(setIds);
}

void HomeState::reorderFolders(const QStringList& folderIds)
{
    m_repository.reorderFolders(folderIds);
}

} // namespace tavora
