/*
 * Runs the public search as numbered requests, so that only the newest one may change the results.
 * Filter changes and opening the public segment go through freshSearch(), typing goes through the
 * debounce timer, and both end in load(), as do loadMore() and retry(). A request counter is
 * shared by all of them: load() compares its own number with it before fetching and again after
 * the answer. Views learn of new state through changed() and then read the accessors.
 */
#include "search_tab_state.h"

#include <QPointer>

#include "src/core/async.h"

namespace tavora::search {

SearchTabState::SearchTabState(Fetch fetch, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        // The number is taken and cleared in one step, so a waiting search runs once, whether the
        // timer or flushDebounce() gets to it first.
        if (const auto id = std::exchange(m_pendingRequest, std::nullopt))
            detach(load(true, *id), QStringLiteral("public search"));
    });
}

void SearchTabState::selectSegment(const QString& segment)
{
    m_segment = segment;
    emit changed();
    if (segment == kSegmentPublic)
        detach(freshSearch(), QStringLiteral("public search"));
}

void SearchTabState::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // The text is kept even here, and the next fresh search sends it through currentQuery().
    if (m_segment != kSegmentPublic)
        return;
    m_debounce.stop();
    // The number is taken at the keystroke, not when the timer fires, so an answer arriving during
    // the wait is already stale. Typing "a", "ab", "abc" takes three numbers, and only the last
    // stays pending.
    m_pendingRequest = ++m_requestCounter;
    m_debounce.start();
}

void SearchTabState::flushDebounce()
{
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    if (const auto id = std::exchange(m_pendingRequest, std::nullopt))
        detach(load(true, *id), QStringLiteral("public search"));
}

void SearchTabState::setKind(std::optional<QString> kind)
{
    m_kind = std::move(kind);
    detach(freshSearch(), QStringLiteral("public search"));
}

void SearchTabState::setSubject(std::optional<QString> subject)
{
    m_subject = std::move(subject);
    detach(freshSearch(), QStringLiteral("public search"));
}

void SearchTabState::setFromMySchool(bool on)
{
    m_fromMySchool = on;
    detach(freshSearch(), QStringLiteral("public search"));
}

void SearchTabState::setSchool(std::optional<QString> id, std::optional<QString> name)
{
    // No search starts here; a new id takes effect with the next request that has the school
    // filter on.
    m_schoolId = std::move(id);
    m_schoolName = name && !name->isEmpty() ? std::move(name) : std::nullopt;
    emit changed();
}

void SearchTabState::setSharedItems(SharedItems items)
{
    m_shared = std::move(items);
    emit changed();
}

QList<SearchItem> SearchTabState::activeItems() const
{
    if (m_segment == kSegmentShared)
        return m_shared.shared;
    if (m_segment == kSegmentCollaborate)
        return m_shared.collaborate;
    if (m_segment == kSegmentPublic)
        return m_publicItems;
    return {};
}

bool SearchTabState::showsEmptyKindPicker() const
{
    // An empty list alone proves nothing: it is also empty while a fresh search runs and after one
    // fails.
    return m_segment == kSegmentPublic && !m_loading && !m_failed && m_publicItems.isEmpty();
}

PublicQuery SearchTabState::currentQuery() const
{
    PublicQuery query;
    query.kind = m_kind;
    const QString text = m_searchText.trimmed();
    if (!text.isEmpty())
        query.query = text;
    // With the filter on but no id known, the query goes out without a school.
    if (m_fromMySchool)
        query.schoolId = m_schoolId;
    query.subject = m_subject;
    return query;
}

QCoro::Task<> SearchTabState::freshSearch()
{
    // The fresh search reads the current text itself, so a waiting typed search would only repeat
    // it.
    m_debounce.stop();
    m_pendingRequest.reset();
    co_await load(true, std::nullopt);
}

QCoro::Task<> SearchTabState::loadMore()
{
    if (m_loadingMore || !m_hasMore || m_loading)
        co_return;
    co_await load(false, std::nullopt);
}

QCoro::Task<> SearchTabState::retry()
{
    if (!m_failed)
        co_return;
    // A failure leaves m_next as it was, so repeating a further page asks after the same row. The
    // query is rebuilt from the current filters and text.
    if (m_failedWasMore)
        co_await load(false, std::nullopt);
    else
        co_await load(true, std::nullopt);
}

QCoro::Task<> SearchTabState::load(bool reset, std::optional<quint64> requestId)
{
    // A further page never overtakes a fresh search.
    if (!reset && m_loading)
        co_return;
    // A further page borrows the current number, so a keystroke or fresh search that raises the
    // counter afterwards makes its answer stale. A debounced search brings the number it took when
    // typed.
    const quint64 request = !reset ? m_requestCounter
                            : requestId ? *requestId
                                        : ++m_requestCounter;
    if (request != m_requestCounter)
        co_return;
    const QPointer<SearchTabState> self(this);
    // Cursor and row count are read before the reset below clears them.
    const std::optional<PublicContentCursor> after = reset ? std::nullopt : m_next;
    const qint64 shownBefore = reset ? 0 : m_publicItems.size();
    if (reset) {
        m_loading = true;
        m_loadingMore = false; // a page still on its way belongs to the old search
        m_publicItems.clear();
        m_next.reset();
        m_hasMore = false;
        m_total = 0;
    } else {
        m_loadingMore = true;
    }
    m_failed = false;
    emit changed();

    PublicContentPage page;
    QList<SearchItem> items;
    try {
        // The try also covers turning rows into items, so one row that throws fails the whole page
        // and nothing from it is shown.
        auto fetching = m_fetch(currentQuery(), after, shownBefore);
        page = co_await fetching;
        for (const Json& row : page.decks)
            items.append(publicRowItem(row));
    } catch (...) {
        page = PublicContentPage{};
        page.failed = true;
        items.clear();
    }
    // The object may have been destroyed during the wait, so this comes before any member is read.
    if (!self)
        co_return;
    // Overtaken: the newer request owns the flags and the list.
    if (request != m_requestCounter)
        co_return;
    if (reset)
        m_loading = false;
    else
        m_loadingMore = false;
    if (page.failed) {
        m_failed = true;
        m_failedWasMore = !reset;
        emit changed();
        co_return;
    }
    if (reset)
        m_publicItems = items;
    else
        m_publicItems += items;
    // A page without a cursor keeps the previous one; after a reset that is none.
    m_next = page.next ? page.next : m_next;
    m_hasMore = page.hasMore;
    m_total = page.totalCount;
    emit changed();
}

} // namespace tavora::search
