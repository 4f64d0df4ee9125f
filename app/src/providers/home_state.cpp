/*
 * Holds one window's picture of the flashcard library: the repository's lists, the display entries
 * derived from them, and the chosen tab and backdrop. Start-up runs from the event loop and goes
 * from the stored backdrop to the local library, the own cloud library, the shared sets and
 * finally sign-in events. Repository notices lead to _rebuild(), which renews the snapshots and
 * emits changed(). Commands write to the repository and then flush its waiting notice, so a
 * listening state is current when they return. Coroutines must make sure after a wait that the
 * object still exists before they touch it.
 */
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
#include "src/shell/shell_look.h"

namespace tavora {

namespace {

const QString kCardsIcon = QStringLiteral("style");
const QString kAddIcon = QStringLiteral("add");
const QString kTimeoutOpener = QStringLiteral(u"\u23F1\uFE0F ");

// Whether a card is due by the end of a day, as "its review date's day is not after it" in
// the review date's own zone, told by comparing instants: a zone conversion per card made
// the plan of a large library cost tens of milliseconds on every change.
class DueByDayEnd {
public:
    explicit DueByDayEnd(const QDate& day)
    {
        // The end is the first instant of the next day, itself excluded. For 31 January it is 1
        // February 00:00, so a card set for 31 January 23:59 is due and one set for 1 February
        // 00:00 is not.
        const QDate next = day.addDays(1);
        m_localEnd =
            Timestamp::fromParts(next.year(), next.month(), next.day()).microsecondsSinceEpoch();
        // Dates held in UTC need an end of their own: two hours ahead of UTC, the local end for 31
        // January falls at 22:00 UTC on that day, two hours before this one.
        m_utcEnd = Timestamp::fromParts(next.year(), next.month(), next.day(), 0, 0, 0, 0, 0, true)
                       .microsecondsSinceEpoch();
    }

    bool operator()(const FlashCard& card) const
    {
        // A card without a review date counts as due, though srsMonthlyPlan() leaves it out for
        // want of a day.
        if (!card.nextReviewDate)
            return true;
        return card.nextReviewDate->microsecondsSinceEpoch() <
               (card.nextReviewDate->isUtc() ? m_utcEnd : m_localEnd);
    }

private:
    std::int64_t m_localEnd = 0;
    std::int64_t m_utcEnd = 0;
};

SrsPlanEntry planEntry(const FlashSet& set, int count)
{
    return SrsPlanEntry{set.id, set.name, set.color, set.emoji, count};
}

// A copy made from someone else's set that is not worked on together.
bool isReceivedCopy(const FlashSet& set)
{
    // With an origin other than itself, a set without a mode counts as a received copy. The mode
    // is compared without regard to case, so "Collaborate" is excluded too.
    return set.originSharedId && *set.originSharedId != set.id &&
           set.sharedMode.value_or(QString()).toLower() != QStringLiteral("collaborate");
}

} // namespace

QList<HomeBackdropOption> homeBackdropOptions()
{
    // The first entry is the default: the constructor and optionOrDefault() take it by position,
    // so the list must not be empty or start with another design.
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
    m_look = new WindowLook(
        m_backdrop, [this](const QString& id) { selectBackdrop(id); }, this);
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
    // Runs more than once, as the window root calls it and the destructor does so again.
    if (m_disposed)
        return;
    // Set for good: coroutines still waiting stop at their next check and _notify() falls silent,
    // while the snapshots stay readable.
    m_disposed = true;
    QObject::disconnect(m_authListener);
    QObject::disconnect(m_repositoryListener);
}

void HomeState::_notify(const HomeChange& change)
{
    if (!m_disposed)
        emit changed(change);
}

// ---- Start-up

QCoro::Task<> HomeState::_init()
{
    if (m_disposed)
        co_return;
    const ObjectGuard alive(this);

    auto loadingBackdrop = m_designPreferences.loadBackdropId();
    const std::optional<QString> storedId = co_await std::move(loadingBackdrop);
    // `alive` has to be tested first, since reading m_disposed in a deleted object is invalid.
    if (!alive || m_disposed)
        co_return;
    // With nothing stored, the default set by the constructor stays and no signal goes out. A
    // stored id is not saved again, as it would be through selectBackdrop().
    if (storedId) {
        m_backdrop = optionOrDefault(*storedId);
        emit m_look->changed();
        emit soundThemeRequested(m_backdrop.id);
    }

    auto initializing = m_repository.ensureInitialized();
    co_await std::move(initializing);
    if (!alive || m_disposed)
        co_return;

    m_repositoryListener =
        connect(&m_repository, &FlashRepository::changed, this, &HomeState::_onRepositoryChanged);
    // The load's own notice, if it still waits for the event loop, makes the first snapshots
    // now; the start-up builds them once either way.
    m_repository.flushChanges();
    if (!m_isReady)
        _pullFromRepo();

    if (m_repository.isCloudAuthenticated()) {
        auto loading = _boundedLoad(m_repository.loadFromCloud(),
                                    QStringLiteral("Startup cloud load failed (non-fatal): "),
                                    QStringLiteral("loadFromCloud timed out — continuing with "
                                                   "local data"),
                                    false);
        // False means that this object is gone or disposed. A failed or late load gives true, so
        // start-up goes on with the local data.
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
    // Listening starts after the loads, so an event sent during them is not heard; handing over
    // the last event makes up for it. If that is signedIn, the cloud library is loaded once more.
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

// Keeps the order of start-up: own library, realtime, shared sets. The last result is not looked
// at, since no step follows it.
QCoro::Task<> HomeState::_onSignedIn()
{
    auto loading = _boundedLoad(m_repository.loadFromCloud(),
                                QStringLiteral("Post-auth cloud load failed (non-fatal): "),
                                QStringLiteral("Post-auth loadFromCloud timed out"), false);
    if (!co_await std::move(loading))
        co_return;
    m_repository.startOwnRealtime();
    auto loadingShared = _boundedLoad(
        loadSharedSets(), QStringLiteral("Post-auth loadSharedSets failed (non-fatal): "),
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
        // Kept for later, because the object must be known to be alive before the outcome is
        // handled.
        failure = std::current_exception();
    }
    if (!alive || m_disposed)
        co_return false;
    if (failure) {
        logPlain(failureText + describeException(failure));
    } else if (!inTime) {
        // Only the waiting stops: the load goes on and the snapshots follow when it ends.
        logPlain(kTimeoutOpener + timeoutText);
        // Stays set until dismissCloudTimeout(), even if the load succeeds later.
        m_cloudLoadTimedOut = true;
        if (rebuildOnTimeout)
            _pullFromRepo(HomeChange::cloudBanner);
        else
            _notify(HomeChange::of(HomeChange::cloudBanner));
    }
    co_return true;
}

// ---- Snapshots

void HomeState::_pullFromRepo(HomeChange::Parts alsoChanged)
{
    // Without a change to go by, every entry is made anew.
    _rebuild(nullptr, alsoChanged);
}

void HomeState::_onRepositoryChanged(const LibraryChange& change)
{
    // The sync state shows nowhere that follows this state.
    if (m_disposed || change.isSyncStateOnly())
        return;
    // Before the first snapshots there is nothing to reuse, so a narrow change is widened to a
    // full rebuild.
    _rebuild(m_isReady && !change.isEverything() ? &change : nullptr);
}

namespace {

// The list again in the order of `ids`: an entry the change does not touch is taken from the
// old list, the others are made anew (and counted).
template <typename T, typename Id, typename Touched, typename Make>
QList<T> reuseOrMake(const QList<T>& old, Id idOf, const QStringList& ids, Touched touched,
                     Make make, quint64& made)
{
    // With old entries A, B, C, new ids C, A, D and a change touching A, the result is C reused, A
    // and D made, and `made` grows by 2. B drops out because its id is no longer asked for.
    QHash<QString, qsizetype> oldAt;
    oldAt.reserve(old.size());
    // An entry without an id, such as the "Start a set" card, is not indexed and so never carried
    // over.
    for (qsizetype at = 0; at < old.size(); ++at)
        if (const std::optional<QString> id = idOf(old[at]))
            oldAt.insert(*id, at);
    QList<T> result;
    result.reserve(ids.size());
    for (qsizetype at = 0; at < ids.size(); ++at) {
        const auto found = oldAt.constFind(ids[at]);
        if (found != oldAt.cend() && !touched(ids[at])) {
            result.append(old[*found]);
        } else {
            // `make` gets the position in `ids`, so the caller's source list must have the same
            // order and length.
            result.append(make(at));
            ++made;
        }
    }
    return result;
}

} // namespace

void HomeState::_rebuild(const LibraryChange* change, HomeChange::Parts alsoChanged)
{
    if (m_disposed)
        return;
    ++m_snapshotCounts.rebuilds;
    m_folders = m_repository.folders();
    m_sets = m_repository.sets();
    m_sharedSets = m_repository.sharedSets();

    const auto setTouched = [change](const QString& id) {
        return !change || change->touchesSet(id);
    };
    QStringList folderIds;
    folderIds.reserve(m_folders.size());
    for (const auto& folder : std::as_const(m_folders))
        folderIds << folder->id;
    // The ids come in repository order, so a mere reorder moves the untouched nodes without making
    // them again.
    m_folderNodes = reuseOrMake(
        m_folderNodes, [](const library::FolderNode& node) { return std::optional(node.id); },
        folderIds, [change](const QString& id) { return !change || change->touchesFolder(id); },
        [this](qsizetype at) { return m_folders[at]->toNode(); }, m_snapshotCounts.folderNodes);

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

    QStringList setIds;
    setIds.reserve(m_sets.size());
    for (const auto& set : std::as_const(m_sets))
        setIds << set->id;
    m_setSummaries = reuseOrMake(
        m_setSummaries, [](const SetSummary& summary) { return summary.id; }, setIds, setTouched,
        [this](qsizetype at) { return m_sets[at]->toSummary(SummaryPreviews::none); },
        m_snapshotCounts.setSummaries);

    const QSet<QString>& sharing = m_repository.activeSharerDeckIds();
    const auto deckId = [](const DeckInfo& deck) { return deck.setId; };
    // The sharing flag is read when a deck is made; a reused deck keeps its old flag until a
    // change touches its set.
    m_recentDecks = reuseOrMake(
        m_recentDecks, deckId, setIds, setTouched,
        [this, &sharing](qsizetype at) {
            const FlashSet& set = *m_sets[at];
            return DeckInfo{set.name,
                            countedNoun(set.cards.size(), QStringLiteral("card")),
                            set.color,
                            kCardsIcon,
                            0.0,
                            set.id,
                            sharing.contains(set.id),
                            std::nullopt};
        },
        m_snapshotCounts.decks);
    // The placeholder has no set id. When the first set arrives it is not reused, so the list then
    // holds just that set's deck.
    if (m_recentDecks.isEmpty())
        m_recentDecks.append(DeckInfo{
            QStringLiteral("Start a set"), QStringLiteral("Create your first flashcards"),
            shelllook::startSetAccent().rgba(), kAddIcon, 0.0, std::nullopt, false, std::nullopt});

    // A copy of the list, so that adding received copies leaves m_sharedSets as the repository
    // gave it. These sets stay in the recent decks as well.
    QList<std::shared_ptr<FlashSet>> shared = m_sharedSets;
    for (const auto& set : std::as_const(m_sets))
        if (isReceivedCopy(*set))
            shared.append(set);
    QStringList sharedIds;
    for (const auto& set : std::as_const(shared))
        sharedIds << set->id;
    m_sharedDecks = reuseOrMake(
        m_sharedDecks, deckId, sharedIds, setTouched,
        [&shared, &sharing](qsizetype at) {
            const FlashSet& set = *shared[at];
            return DeckInfo{set.name,
                            countedNoun(set.cards.size(), QStringLiteral("card")) +
                                QStringLiteral(" • ") +
                                set.sharedMode.value_or(QStringLiteral("shared")),
                            set.color,
                            kCardsIcon,
                            0.0,
                            set.id,
                            sharing.contains(set.id),
                            set.sharedMode};
        },
        m_snapshotCounts.decks);

    m_isReady = true;
    HomeChange notice = HomeChange::ofLibrary(change ? *change : LibraryChange::all());
    notice.parts |= alsoChanged;
    _notify(notice);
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
    const DueByDayEnd dueToday(m_clock.now().date());
    QList<SrsPlanEntry> entries;
    for (const auto& set : m_repository.sets()) {
        // Overdue cards count too: with one card due yesterday, one without a date and one due
        // tomorrow, the count is 2.
        const auto due = std::count_if(set->cards.cbegin(), set->cards.cend(), dueToday);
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
    // Holds each set before its cards are counted, so the lookup by id below can't come back null.
    QHash<QString, std::shared_ptr<FlashSet>> setsById;
    for (const auto& set : m_repository.sets()) {
        setsById.insert(set->id, set);
        for (const FlashCard& card : set->cards) {
            if (!card.nextReviewDate)
                continue;
            // The day is that of the review date's own zone, and no range is applied: past and
            // far-off days get entries too.
            const QDate day = card.nextReviewDate->date();
            if (!counts.contains(day))
                counts.insert(day, {});
            OrderedMap<QString, int>& perSet = *counts.find(day);
            // Two cards on the 5th and one on the 6th in set A give a count of 2 for A under the
            // 5th and 1 under the 6th.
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
    // Choosing this tab fetches the shared sets each time, even if it is already selected. The
    // notice below does not wait for them; new sets come with a later one.
    if (index == 2)
        detach(loadSharedSets(), QStringLiteral("HomeState.loadSharedSets"));
    _notify(HomeChange::of(HomeChange::tab));
}

void HomeState::selectBackdrop(const QString& id)
{
    const HomeBackdropOption option = optionOrDefault(id);
    // Compared after the lookup, so an unknown id changes nothing while the default is in use.
    if (option.id == m_backdrop.id)
        return;
    // Stored before the signals, so listeners that read the backdrop get the new one. The save
    // runs on its own, and nothing here waits for it.
    m_backdrop = option;
    emit soundThemeRequested(option.id);
    detach(m_designPreferences.saveBackdropId(option.id),
           QStringLiteral("DesignPreferenceService.saveBackdropId"));
    if (!m_disposed)
        emit m_look->changed();
    _notify(HomeChange::of(HomeChange::backdrop));
}

void HomeState::dismissCloudTimeout()
{
    m_cloudLoadTimedOut = false;
    _notify(HomeChange::of(HomeChange::cloudBanner));
}

QCoro::Task<> HomeState::loadSharedSets()
{
    const ObjectGuard alive(this);
    logLine(LogKind::Info, QStringLiteral("HomeState.loadSharedSets: Fetching from cloud..."));
    auto loading = m_repository.loadSharedSetsFromCloud();
    co_await std::move(loading);
    // A disposed state needs no test of its own, since _rebuild() returns at once for it.
    if (!alive)
        co_return;
    // What the load changed comes through the repository's notice; only a state that does
    // not listen (yet) takes the lists itself.
    _followOrPull();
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

void HomeState::_followNow()
{
    // The connection is false before start-up has made it and after dispose(). Otherwise the flush
    // delivers a waiting notice at once, and _onRepositoryChanged() rebuilds before the command
    // returns to its caller.
    if (m_repositoryListener)
        m_repository.flushChanges();
}

void HomeState::_followOrPull()
{
    // Unlike _followNow(), this rebuilds even without a listener, so a deleted item does not
    // linger in snapshots taken before start-up connected.
    if (m_repositoryListener)
        m_repository.flushChanges();
    else
        _pullFromRepo();
}

std::shared_ptr<FlashFolder> HomeState::createFolder(const NewFolderFields& fields)
{
    auto folder = m_repository.createFolder(fields);
    _followNow();
    return folder;
}

std::shared_ptr<FlashFolder> HomeState::createFirstFolder()
{
    const auto folder = createFolder({.name = defaultFolderName()});
    // The name is passed again because updateFolder() overwrites whatever name the changes carry.
    // Each of the two calls follows the repository by itself, so listeners may see the folder
    // first without its subtitle.
    if (folder)
        updateFolder(folder->id, folder->name, {.subtitle = defaultFolderSubtitle()});
    return folder;
}

std::shared_ptr<FlashSet> HomeState::createSet(const QString& name, NewSetFields fields)
{
    auto set = m_repository.createSet(name, std::move(fields));
    _followNow();
    return set;
}

void HomeState::updateFolder(const QString& folderId, const QString& name, FolderChanges changes)
{
    changes.name = name;
    m_repository.updateFolder(folderId, changes);
    _followNow();
}

// Takes the name before the id, the reverse of updateFolder(); both are strings, so a swap
// compiles.
void HomeState::updateSet(const QString& name, const QString& setId, SetChanges changes)
{
    changes.name = name;
    m_repository.updateSet(setId, changes);
    _followNow();
}

FlashCard HomeState::addCard(const QString& setId, const QString& question, const QString& answer,
                             QList<CardAttachment> attachments, QStringList options,
                             std::optional<FlashTable> table)
{
    FlashCard card = m_repository.addCardToSet(setId, question, answer, std::move(attachments),
                                               std::move(options), std::move(table));
    _followNow();
    return card;
}

QList<FlashCard> HomeState::addCardsToSet(const QList<CardRecord>& records, const QString& setId)
{
    QList<FlashCard> cards = m_repository.addCardsToSet(records, setId);
    // One flush after the whole batch, so many cards cost one follow-up and not one each.
    _followNow();
    return cards;
}

void HomeState::deleteFolder(const QString& folderId)
{
    m_repository.deleteFolder(folderId);
    _followOrPull();
}

// The id is taken by value because the coroutine may still run after the caller's string is gone.
QCoro::Task<> HomeState::deleteSet(QString setId)
{
    const ObjectGuard alive(this);
    auto deleting = m_repository.deleteSet(setId);
    co_await std::move(deleting);
    if (!alive)
        co_return;
    _followOrPull();
}

QCoro::Task<int> HomeState::updateSharedCopy(QString localSetId, QString mode, QString originDeckId)
{
    const ObjectGuard alive(this);
    auto updating = m_repository.updateSharedCopy(localSetId, mode, originDeckId);
    const int changed = co_await std::move(updating);
    if (alive)
        _followOrPull();
    // Returned even if the state is gone: the count lives in the coroutine's own frame.
    co_return changed;
}

bool HomeState::moveFolder(const QString& folderId, const std::optional<QString>& parentId)
{
    const bool moved = m_repository.moveFolder(folderId, parentId);
    _followNow();
    return moved;
}

void HomeState::moveSetToFolder(const QString& setId, const std::optional<QString>& folderId)
{
    SetChanges changes;
    // The field is set in either case: without a folder it holds an empty id and is not left
    // unset.
    changes.folderId = folderId.value_or(QString());
    m_repository.updateSet(setId, changes);
    _followNow();
}

void HomeState::reorderSets(const QStringList& setIds)
{
    // The new order reaches the snapshots through _rebuild(), which lists entries in the
    // repository's order.
    m_repository.reorderSets(setIds);
    _followNow();
}

void HomeState::reorderFolders(const QStringList& folderIds)
{
    m_repository.reorderFolders(folderIds);
    _followNow();
}

} // namespace tavora
