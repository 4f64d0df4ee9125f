#include "page_texts.h"

#include "src/features/notes/model/persistence_service.h"

namespace tavora::notes {

void PageTexts::clear()
{
    m_byId.clear();
    m_changed.clear();
}

void PageTexts::adopt(const DocumentPages& pages, const QList<QByteArray>& texts)
{
    clear();
    if (qsizetype(pages.size()) != texts.size())
        return;
    for (std::size_t i = 0; i < pages.size(); ++i)
        m_byId.insert(pages[i].id, texts[qsizetype(i)]);
    // Two pages of one id cannot be told apart by it: both are encoded each time.
    if (qsizetype(m_byId.size()) != texts.size())
        clear();
}

QList<QByteArray> PageTexts::texts(const DocumentPages& pages)
{
    // Two pages of one id cannot be told apart by it: both are encoded each time.
    QSet<QString> seen;
    QSet<QString> twice;
    for (const DocumentPageData& page : pages) {
        if (seen.contains(page.id))
            twice.insert(page.id);
        else
            seen.insert(page.id);
    }
    QList<QByteArray> out;
    out.reserve(qsizetype(pages.size()));
    QHash<QString, QByteArray> kept;
    kept.reserve(qsizetype(pages.size()));
    m_lastEncoded = 0;
    for (const DocumentPageData& page : pages) {
        const auto known = m_byId.constFind(page.id);
        const bool fresh =
            known == m_byId.constEnd() || m_changed.contains(page.id) || twice.contains(page.id);
        QByteArray text = fresh ? PersistenceService::encodePage(page) : *known;
        m_lastEncoded += fresh ? 1 : 0;
        if (!twice.contains(page.id))
            kept.insert(page.id, text);
        out.append(std::move(text));
    }
    m_byId = std::move(kept);
    m_changed.clear();
    return out;
}

} // namespace tavora::notes
