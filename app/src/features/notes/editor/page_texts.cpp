/*
 * Caches the encoded bytes of a document's pages between saves. m_ids and m_texts are parallel
 * lists in page order, and m_changed gathers marks until texts() uses them up. texts() takes a
 * short path when the page order is unchanged and otherwise matches pages to cached texts by id;
 * both paths leave the cache equal to the list they return.
 */
#include "page_texts.h"

#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {

void PageTexts::clear()
{
    m_ids.clear();
    m_texts.clear();
    m_idsUnique = false;
    m_changed.clear();
}

void PageTexts::keep(const DocumentPages& pages, QList<QByteArray> texts)
{
    m_ids.clear();
    m_ids.reserve(qsizetype(pages.size()));
    QSet<QString> seen;
    seen.reserve(qsizetype(pages.size()));
    for (const DocumentPageData& page : pages) {
        m_ids.append(page.id);
        seen.insert(page.id);
    }
    // The set drops repeats: ids a, b, a give 2 seen against 3 kept, so the flag is false.
    m_idsUnique = seen.size() == m_ids.size();
    m_texts = std::move(texts);
}

void PageTexts::adopt(const DocumentPages& pages, const QList<QByteArray>& texts)
{
    clear();
    if (qsizetype(pages.size()) != texts.size())
        return;
    keep(pages, texts);
    // Two pages of one id cannot be told apart by it: both are encoded each time.
    if (!m_idsUnique)
        clear();
}

bool PageTexts::sameOrder(const DocumentPages& pages) const
{
    if (!m_idsUnique || qsizetype(pages.size()) != m_ids.size())
        return false;
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].id != m_ids[qsizetype(i)])
            return false;
    return true;
}

QList<QByteArray> PageTexts::texts(const DocumentPages& pages)
{
    m_lastEncoded = 0;
    if (sameOrder(pages)) {
        QList<QByteArray> out = m_texts;
        // A marked id that belongs to no page finds no match here and encodes nothing.
        for (const QString& id : std::as_const(m_changed))
            for (std::size_t i = 0; i < pages.size(); ++i)
                if (pages[i].id == id) {
                    out[qsizetype(i)] = PersistenceService::encodePage(pages[i]);
                    ++m_lastEncoded;
                    break;
                }
        m_changed.clear();
        m_texts = out;
        return out;
    }

    // Two pages of one id cannot be told apart by it: both are encoded each time.
    QHash<QString, QByteArray> known;
    known.reserve(m_ids.size());
    QSet<QString> twice;
    for (qsizetype i = 0; i < m_ids.size(); ++i)
        if (!twice.contains(m_ids[i]) && known.contains(m_ids[i])) {
            // A repeated id loses its cached text, and its entry in twice stops a third occurrence
            // from putting one back.
            known.remove(m_ids[i]);
            twice.insert(m_ids[i]);
        } else if (!twice.contains(m_ids[i])) {
            known.insert(m_ids[i], m_texts[i]);
        }
    // From here on the set holds the ids repeated among the current pages, no longer those of the
    // cache.
    twice.clear();
    QSet<QString> seen;
    for (const DocumentPageData& page : pages) {
        if (seen.contains(page.id))
            twice.insert(page.id);
        else
            seen.insert(page.id);
    }
    QList<QByteArray> out;
    out.reserve(qsizetype(pages.size()));
    for (const DocumentPageData& page : pages) {
        const auto kept = known.constFind(page.id);
        const bool fresh =
            kept == known.constEnd() || m_changed.contains(page.id) || twice.contains(page.id);
        out.append(fresh ? PersistenceService::encodePage(page) : *kept);
        m_lastEncoded += fresh ? 1 : 0;
    }
    m_changed.clear();
    keep(pages, out);
    return out;
}

} // namespace tavora::notes
