#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/providers/home_state.h"
#include "src/shared/data/storage/home_cache.h"
#include "src/shared/models/models.h"

namespace tavora {
class FlashRepository;
class WindowTree;
} // namespace tavora

namespace tavora::home {

// The Today tab's figures from the home cache while the window's library still loads, and the
// home's actions that need the library, held until it is in. Once the home state is ready the
// cache's figures are dropped and never shown again; an action taken meanwhile (the latest)
// runs then, under a spinner until it does. A load that fails drops the figures and the action
// alike: neither stands for a library that is not there.
class HomeCacheView : public QObject {
    Q_OBJECT
public:
    explicit HomeCacheView(QObject* parent = nullptr);
    // Starts reading the cache of the library file at `libraryPath` for `userId` on the pool;
    // `library`, when given, is the window's, whose load the view watches once it follows.
    HomeCacheView(QString libraryPath, std::optional<QString> userId,
                  FlashRepository* library = nullptr, QObject* parent = nullptr);

    // Follows the window's home state; later calls change nothing.
    void follow(HomeState& home);
    // A cache that arrives once the library is in is dropped.
    void take(HomeCache cache);
    // The cache's figures stand for the library: read, fresh, and the library not in yet.
    bool showsFigures() const;

    const QList<DeckInfo>& recentDecks() const { return m_recent; }
    const QList<DeckInfo>& sharedDecks() const { return m_shared; }
    QList<SrsPlanEntry> srsDueToday(const QDate& today) const;
    SrsMonthlyPlan srsMonthlyPlan() const;

    // Runs `action` at once when the library is in (or nothing is followed); otherwise keeps it,
    // replacing one kept before, and runs it in a turn of its own after the library's arrival.
    void whenLibraryReady(std::function<void()> action);
    bool isWaiting() const { return bool(m_pending); }

signals:
    // The cache's figures came, or went before the library's own came.
    void figuresChanged();
    void waitingChanged(bool waiting);

private:
    QCoro::Task<> read(QString libraryPath, std::optional<QString> userId);
    QCoro::Task<> watchLoad(FlashRepository& library);
    bool libraryReady() const;
    void onHomeChanged();
    void onLoadFailed();

    QPointer<HomeState> m_home;
    QPointer<FlashRepository> m_library;
    std::optional<HomeCache> m_cache;
    QList<DeckInfo> m_recent;
    QList<DeckInfo> m_shared;
    std::function<void()> m_pending;
    bool m_loadFailed = false;
};

// The window's view, following its home state; none in an engine without the home feature.
HomeCacheView* homeCacheOf(WindowTree& window);

// `action` through the window's view, or at once without one.
void whenLibraryReady(HomeCacheView* view, std::function<void()> action);

} // namespace tavora::home
