#include "toggles.h"

namespace tavora::sites {

StudyChecklist::StudyChecklist(QStringList items) : m_items(std::move(items))
{
}

void StudyChecklist::setTicked(int index, bool ticked)
{
    if (index < 0 || index >= m_items.size())
        return;
    if (ticked)
        m_ticked.insert(index);
    else
        m_ticked.remove(index);
}

void StudyChecklist::setItems(QStringList items)
{
    QSet<int> kept;
    for (const int index : std::as_const(m_ticked))
        if (index < items.size() && items.at(index) == m_items.at(index))
            kept.insert(index);
    m_ticked = std::move(kept);
    m_items = std::move(items);
}

} // namespace tavora::sites
