/*
 * Finds the blocks of a document that contain a query and steps through them. search() trims the
 * query, builds one matcher from it and takes the first occurrence in a block, page by page; run()
 * and refresh() store that result with a current index. Matches hold ids and offsets rather than
 * pointers into the document, so after an edit they can be out of date: currentIsValid() tests the
 * current one against the pages, and refresh() searches again while trying to stay on the same
 * block.
 */
#include "document_find.h"

#include <QStringList>
#include <algorithm>

namespace tavora::notes {
namespace {

// Simple case folding, one code point at a time, so offsets in the folded text are offsets
// in the original.
QString foldedText(QStringView text)
{
    // The output has exactly as many code units as the input. A fold that would need a different
    // number of units is dropped and the original character kept, as otherwise later offsets would
    // shift.
    QString out(text.size(), Qt::Uninitialized);
    QChar* to = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
            const char32_t fold = QChar::toCaseFolded(code);
            const bool keepsWidth = QChar::requiresSurrogates(fold);
            to[i] = keepsWidth ? QChar(QChar::highSurrogate(fold)) : c;
            to[i + 1] = keepsWidth ? QChar(QChar::lowSurrogate(fold)) : text[i + 1];
            // The low surrogate was written together with the high one, so it is skipped.
            ++i;
            continue;
        }
        const char32_t fold = QChar::toCaseFolded(char32_t(c.unicode()));
        to[i] = QChar::requiresSurrogates(fold) ? c : QChar(char16_t(fold));
    }
    return out;
}

// Knuth-Morris-Pratt over folded text: linear in text and needle whatever they hold.
class FindMatcher {
public:
    // Builds the failure table: m_fail[i] is the length of the longest proper prefix of the needle
    // that is also a suffix of its first i + 1 units. "abab" gives 0, 0, 1, 2.
    explicit FindMatcher(const QString& needle)
        : m_needle(foldedText(needle)), m_fail(m_needle.size(), 0)
    {
        for (qsizetype i = 1, k = 0; i < m_needle.size(); ++i) {
            while (k > 0 && m_needle[i] != m_needle[k])
                k = m_fail[std::size_t(k - 1)];
            if (m_needle[i] == m_needle[k])
                ++k;
            m_fail[std::size_t(i)] = k;
        }
    }

    int length() const { return int(m_needle.size()); }

    // The first offset of the needle in `text`, else -1.
    int find(QStringView text) const
    {
        if (m_needle.isEmpty() || text.size() < m_needle.size())
            return -1;
        const QString hay = foldedText(text);
        for (qsizetype i = 0, k = 0; i < hay.size(); ++i) {
            // On a mismatch the needle slides and i does not go back. For "aab" in "aaab", the
            // third a fails against b, k drops from 2 to 1 and then grows to 2 again, and the b
            // completes a match at 3 - 3 + 1 = 1.
            while (k > 0 && hay[i] != m_needle[k])
                k = m_fail[std::size_t(k - 1)];
            if (hay[i] == m_needle[k])
                ++k;
            if (k == m_needle.size())
                return int(i - k + 1);
        }
        return -1;
    }

    bool matchesAt(QStringView text, int start) const
    {
        if (m_needle.isEmpty() || start < 0 || start + m_needle.size() > text.size())
            return false;
        // Folds just the slice that is compared, not the whole text.
        return foldedText(text.mid(start, m_needle.size())) == m_needle;
    }

private:
    QString m_needle;
    // Declared after m_needle, because the constructor sizes it by the folded needle and members
    // are initialised in declaration order.
    std::vector<qsizetype> m_fail;
};

std::optional<FindMatch> firstMatchIn(const BlockNode& block, const FindMatcher& matcher)
{
    if (const TextContent* text = TextContent::of(block)) {
        for (const DocNode& node : text->document.nodes()) {
            if (!node.isTextNode())
                continue;
            const int at = matcher.find(node.text.text());
            // The page fields stay unset here; search() fills them in, as it knows the page.
            if (at >= 0)
                return FindMatch{-1, {}, block.id, node.id, at, matcher.length()};
        }
        // Text blocks end here without trying the joined text, so an occurrence that spans two
        // nodes is not a match.
        return std::nullopt;
    }
    const int at = matcher.find(DocumentFind::blockPlainText(block));
    if (at < 0)
        return std::nullopt;
    return FindMatch{-1, {}, block.id, {}, at, matcher.length()};
}

} // namespace

QString DocumentFind::blockPlainText(const BlockNode& block)
{
    return notes::blockPlainText(block);
}

QString DocumentFind::needleOf(const QString& query)
{
    // The cut comes before the trim, so leading blanks count towards the limit.
    return query.left(kMaxQueryLength).trimmed();
}

std::vector<FindMatch> DocumentFind::search(const DocumentPages& pages, const QString& query)
{
    std::vector<FindMatch> found;
    const QString needle = needleOf(query);
    if (needle.isEmpty())
        return found;
    const FindMatcher matcher(needle);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const BlockNode& block : pages[p].nodes) {
            if (std::optional<FindMatch> match = firstMatchIn(block, matcher)) {
                match->pageIndex = int(p);
                match->pageId = pages[p].id;
                found.push_back(std::move(*match));
            }
        }
    }
    return found;
}

const FindMatch* DocumentFind::current() const
{
    // m_index is 0 even without matches, so this bounds check is what makes an empty result give
    // null.
    if (m_index < 0 || m_index >= int(m_matches.size()))
        return nullptr;
    return &m_matches[std::size_t(m_index)];
}

void DocumentFind::run(const DocumentPages& pages, const QString& query)
{
    m_query = query.left(kMaxQueryLength);
    // m_query keeps its outer blanks; search() trims its own copy.
    m_matches = search(pages, m_query);
    m_index = 0;
}

bool DocumentFind::next()
{
    const int count = int(m_matches.size());
    if (count == 0)
        return false;
    m_index = (m_index + 1) % count;
    return true;
}

bool DocumentFind::previous()
{
    const int count = int(m_matches.size());
    if (count == 0)
        return false;
    // Adding count - 1 instead of subtracting 1 keeps the remainder from going negative: index 0
    // of 4 becomes 3.
    m_index = (m_index + count - 1) % count;
    return true;
}

void DocumentFind::refresh(const DocumentPages& pages)
{
    // A copy, since current() points into m_matches, which is replaced below.
    const std::optional<FindMatch> was =
        current() ? std::optional<FindMatch>(*current()) : std::nullopt;
    const int wasIndex = m_index;
    m_matches = search(pages, m_query);
    m_index = 0;
    if (m_matches.empty() || !was)
        return;
    const auto same = std::find_if(m_matches.begin(), m_matches.end(), [&](const FindMatch& m) {
        return m.pageId == was->pageId && m.blockId == was->blockId;
    });
    // If the block no longer matches, index 3 with three matches left becomes 2.
    m_index = same != m_matches.end() ? int(same - m_matches.begin())
                                      : std::min(wasIndex, int(m_matches.size()) - 1);
}

bool DocumentFind::currentIsValid(const DocumentPages& pages) const
{
    const FindMatch* match = current();
    // The page must still have the same index as well as the same id, so a match on a page that
    // has moved is not valid until refresh().
    if (!match || match->pageIndex < 0 || match->pageIndex >= int(pages.size()))
        return false;
    const DocumentPageData& page = pages[std::size_t(match->pageIndex)];
    if (page.id != match->pageId)
        return false;
    const auto block = std::find_if(page.nodes.begin(), page.nodes.end(),
                                    [&](const BlockNode& b) { return b.id == match->blockId; });
    if (block == page.nodes.end())
        return false;
    const FindMatcher matcher(needleOf(m_query));
    if (matcher.length() != match->length)
        return false;
    if (const TextContent* text = TextContent::of(*block)) {
        const DocNode* node = text->document.nodeById(match->nodeId);
        return node && node->isTextNode() && matcher.matchesAt(node->text.text(), match->start);
    }
    // An empty node id shows that the match was made in the block's plain text; one made in a text
    // node does not carry over to a block without text content.
    return match->nodeId.isEmpty() && matcher.matchesAt(blockPlainText(*block), match->start);
}

} // namespace tavora::notes
