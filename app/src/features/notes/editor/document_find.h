#pragma once

#include <QString>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes {

// One block that holds the query, with the place of its first occurrence there.
struct FindMatch {
    int pageIndex = -1;
    QString pageId;
    QString blockId;
    // In text blocks the node of the occurrence, offsets into that node's text; elsewhere
    // empty, offsets into the block's searchable text.
    QString nodeId;
    int start = 0;
    int length = 0;
    bool operator==(const FindMatch&) const = default;
};

// Find in document without widgets: the query, the blocks that hold it over every page in
// page order (one match per block), and the current match. The query is plain text (no
// pattern syntax), trimmed and compared without regard to case. A search costs one pass
// over the document's text, whatever the query.
class DocumentFind {
public:
    // Longer queries are cut; the field offers no more.
    static constexpr int kMaxQueryLength = 1000;

    // The text a block is searched in: text blocks their text nodes joined by new lines;
    // code, quote and math their source; images their caption; tables the title then every
    // cell row by row, joined by spaces; nothing for the others.
    static QString blockPlainText(const BlockNode& block);
    // What is searched for: the query trimmed and cut to kMaxQueryLength.
    static QString needleOf(const QString& query);
    static std::vector<FindMatch> search(const DocumentPages& pages, const QString& query);

    // The query as typed, untrimmed (cut to kMaxQueryLength).
    const QString& query() const { return m_query; }
    const std::vector<FindMatch>& matches() const { return m_matches; }
    int currentIndex() const { return m_index; }
    const FindMatch* current() const;

    // A new search; the first match becomes current.
    void run(const DocumentPages& pages, const QString& query);
    // Both wrap around; false without matches.
    bool next();
    bool previous();
    // The same query over the changed document. The current match stays on its block when
    // that block still holds the query; else the one at its old index (the last at most).
    void refresh(const DocumentPages& pages);
    // Whether the current match still names a block of its page that holds the query at
    // its offsets.
    bool currentIsValid(const DocumentPages& pages) const;

private:
    QString m_query;
    std::vector<FindMatch> m_matches;
    int m_index = 0;
};

} // namespace tavora::notes
