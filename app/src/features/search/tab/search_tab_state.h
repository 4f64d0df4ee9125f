#pragma once

// The Search tab's behaviour without widgets: the segment, the query with its debounce, the
// filters, and the public results paged after the last row shown. Answers of requests that a
// newer one overtook are dropped; a failed request keeps what is shown and offers a retry;
// "Load more" moves on only when its page arrived.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "search_items.h"
#include "src/shared/data/public_content.h"

namespace tavora::search {

struct PublicQuery {
    std::optional<QString> kind;
    std::optional<QString> query;
    std::optional<QString> schoolId;
    std::optional<QString> subject;
    bool operator==(const PublicQuery&) const = default;
};

class SearchTabState : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<QCoro::Task<PublicContentPage>(
        PublicQuery query, std::optional<PublicContentCursor> after, qint64 shownBefore)>;
    static constexpr int kDebounceMs = 180;

    explicit SearchTabState(Fetch fetch, QObject* parent = nullptr);

    const QString& segment() const { return m_segment; }
    // Choosing "Public" starts a fresh search; the others load nothing.
    void selectSegment(const QString& segment);

    // The search field's text; outside "Public" it changes nothing else.
    void setSearchText(const QString& text);
    const QString& searchText() const { return m_searchText; }
    // Runs a waiting debounced search now (tests, and Enter in the field).
    void flushDebounce();
    bool debouncePending() const { return m_debounce.isActive(); }

    void setKind(std::optional<QString> kind);
    const std::optional<QString>& kind() const { return m_kind; }
    void setSubject(std::optional<QString> subject);
    const std::optional<QString>& subject() const { return m_subject; }
    void setFromMySchool(bool on);
    bool fromMySchool() const { return m_fromMySchool; }
    void setSchool(std::optional<QString> id, std::optional<QString> name);
    const std::optional<QString>& schoolName() const { return m_schoolName; }

    void setSharedItems(SharedItems items);
    QList<SearchItem> activeItems() const;
    const QList<SearchItem>& publicItems() const { return m_publicItems; }

    QCoro::Task<> freshSearch();
    QCoro::Task<> loadMore();
    // Runs the request that failed again.
    QCoro::Task<> retry();

    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    qint64 total() const { return m_total; }
    // The last request failed; retry() repeats it.
    bool failed() const { return m_failed; }
    // The public segment shows the empty-kind picker.
    bool showsEmptyKindPicker() const;
    bool showsLoadMore() const { return m_segment == kSegmentPublic && !m_failed &&
                                        (m_hasMore || m_loadingMore); }
    quint64 requestCounter() const { return m_requestCounter; }

signals:
    void changed();

private:
    QCoro::Task<> load(bool reset, std::optional<quint64> requestId);
    PublicQuery currentQuery() const;

    Fetch m_fetch;
    QTimer m_debounce;
    QString m_segment = kSegmentShared;
    QString m_searchText;
    std::optional<quint64> m_pendingRequest;
    std::optional<QString> m_kind;
    std::optional<QString> m_subject;
    bool m_fromMySchool = false;
    std::optional<QString> m_schoolId;
    std::optional<QString> m_schoolName;
    SharedItems m_shared;
    QList<SearchItem> m_publicItems;
    std::optional<PublicContentCursor> m_next;
    quint64 m_requestCounter = 0;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    qint64 m_total = 0;
    bool m_failed = false;
    bool m_failedWasMore = false;
};

} // namespace tavora::search
