#include "home_cache_view.h"

#include <QHash>
#include <QTimer>
#include <algorithm>

#include "src/core/async.h"
#include "src/core/text.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shell/shell_look.h"
#include "src/shell/window_states.h"

namespace tavora::home {

namespace {

const QString kCardsIcon = QStringLiteral("style");

SrsPlanEntry planEntry(const HomeCacheSet& set, int count)
{
    return SrsPlanEntry{set.id, set.name, set.color, set.emoji, count};
}

} // namespace

HomeCacheView::HomeCacheView(QObject* parent) : QObject(parent)
{
}

HomeCacheView::HomeCacheView(QString libraryPath, std::optional<QString> userId,
                             FlashRepository* library, QObject* parent)
    : QObject(parent), m_library(library)
{
    detach(read(std::move(libraryPath), std::move(userId)), QStringLiteral("HomeCacheView.read"));
}

QCoro::Task<> HomeCacheView::read(QString libraryPath, std::optional<QString> userId)
{
    const ObjectGuard alive(this);
    auto reading = runInBackground<std::optional<HomeCache>>(
        [libraryPath, userId] { return homecache::read(libraryPath, userId); });
    std::optional<HomeCache> cache = co_await std::move(reading);
    if (!alive || !cache)
        co_return;
    take(std::move(*cache));
}

void HomeCacheView::follow(HomeState& home)
{
    if (m_home)
        return;
    m_home = &home;
    connect(&home, &HomeState::changed, this, &HomeCacheView::onHomeChanged);
    onHomeChanged();
    if (m_library && !home.isReady())
        detach(watchLoad(*m_library), QStringLiteral("HomeCacheView.watchLoad"));
}

QCoro::Task<> HomeCacheView::watchLoad(FlashRepository& library)
{
    const ObjectGuard alive(this);
    // The home state never gets ready over a load that throws; its arrival cannot be awaited.
    bool failed = false;
    auto loading = library.ensureInitialized();
    try {
        co_await std::move(loading);
    } catch (const std::exception&) {
        failed = true;
    }
    if (alive && failed)
        onLoadFailed();
}

void HomeCacheView::onLoadFailed()
{
    if (m_loadFailed || libraryReady())
        return;
    m_loadFailed = true;
    const bool shown = showsFigures();
    m_cache.reset();
    m_recent.clear();
    m_shared.clear();
    if (std::exchange(m_pending, {}))
        emit waitingChanged(false);
    if (shown)
        emit figuresChanged();
}

bool HomeCacheView::libraryReady() const
{
    return !m_home || m_home->isReady();
}

bool HomeCacheView::showsFigures() const
{
    return m_cache && m_home && !m_home->isReady();
}

void HomeCacheView::take(HomeCache cache)
{
    if (m_loadFailed || (m_home && m_home->isReady()))
        return;
    m_recent.clear();
    m_shared.clear();
    for (const HomeCacheSet& set : std::as_const(cache.sets)) {
        const QString cards = countedNoun(set.cardCount, QStringLiteral("card"));
        m_recent.append(
            DeckInfo{set.name, cards, set.color, kCardsIcon, 0.0, set.id, false, std::nullopt});
        if (set.receivedCopy)
            m_shared.append(DeckInfo{set.name,
                                     cards + QStringLiteral(" • ") +
                                         set.sharedMode.value_or(QStringLiteral("shared")),
                                     set.color, kCardsIcon, 0.0, set.id, false, set.sharedMode});
    }
    if (m_recent.isEmpty())
        m_recent.append(DeckInfo{QStringLiteral("Start a set"),
                                 QStringLiteral("Create your first flashcards"),
                                 shelllook::startSetAccent().rgba(), QStringLiteral("add"), 0.0,
                                 std::nullopt, false, std::nullopt});
    m_cache = std::move(cache);
    if (showsFigures())
        emit figuresChanged();
}

QList<SrsPlanEntry> HomeCacheView::srsDueToday(const QDate& today) const
{
    QList<SrsPlanEntry> entries;
    if (!m_cache)
        return entries;
    const auto day = std::int32_t(today.toJulianDay());
    for (const HomeCacheSet& set : std::as_const(m_cache->sets)) {
        const auto due =
            set.unscheduled + std::count_if(set.dueDays.cbegin(), set.dueDays.cend(),
                                            [day](std::int32_t at) { return at <= day; });
        if (due > 0)
            entries.append(planEntry(set, int(due)));
    }
    sortByName(entries);
    return entries;
}

SrsMonthlyPlan HomeCacheView::srsMonthlyPlan() const
{
    SrsMonthlyPlan plan;
    if (!m_cache)
        return plan;
    // Counts per day and set, both in the order first met, as the home state counts them.
    OrderedMap<std::int32_t, OrderedMap<qsizetype, int>> counts;
    for (qsizetype at = 0; at < m_cache->sets.size(); ++at) {
        for (const std::int32_t day : m_cache->sets[at].dueDays) {
            if (!counts.contains(day))
                counts.insert(day, {});
            OrderedMap<qsizetype, int>& perSet = *counts.find(day);
            perSet.insert(at, perSet.value(at, 0) + 1);
        }
    }
    for (const auto& [day, perSet] : counts) {
        QList<SrsPlanEntry> entries;
        for (const auto& [at, count] : perSet)
            entries.append(planEntry(m_cache->sets[at], count));
        sortByName(entries);
        plan.insert(QDate::fromJulianDay(day), entries);
    }
    return plan;
}

void HomeCacheView::whenLibraryReady(std::function<void()> action)
{
    if (libraryReady()) {
        action();
        return;
    }
    if (m_loadFailed)
        return;
    const bool was = isWaiting();
    m_pending = std::move(action);
    if (!was)
        emit waitingChanged(true);
}

void HomeCacheView::onHomeChanged()
{
    if (!libraryReady())
        return;
    if (m_cache) {
        m_cache.reset();
        m_recent.clear();
        m_shared.clear();
    }
    if (!m_pending)
        return;
    // After the turn of the arrival, which rebuilds the window's snapshots.
    QTimer::singleShot(0, this, [this] {
        std::function<void()> action = std::exchange(m_pending, {});
        if (!action)
            return;
        emit waitingChanged(false);
        action();
    });
}

HomeCacheView* homeCacheOf(WindowTree& window)
{
    HomeCacheView* view = window.states().find<HomeCacheView>();
    if (view)
        view->follow(window.homeState());
    return view;
}

void whenLibraryReady(HomeCacheView* view, std::function<void()> action)
{
    if (view)
        view->whenLibraryReady(std::move(action));
    else
        action();
}

} // namespace tavora::home
