/*
 * Finishes each change to the mode and the ids before emitting changed(), so a slot reads the new
 * state.
 */
#include "card_selection.h"

namespace tavora::sets {

void CardSelection::start(const QString& id)
{
    m_active = true;
    m_selected = {id};
    emit changed();
}

void CardSelection::toggle(const QString& id)
{
    // removeOne() is false for an absent id, which is then added; unpicking the last card leaves
    // the mode on.
    if (!m_selected.removeOne(id))
        m_selected << id;
    emit changed();
}

void CardSelection::toggleMode()
{
    m_active = !m_active;
    if (!m_active)
        m_selected.clear();
    emit changed();
}

void CardSelection::clear()
{
    m_active = false;
    m_selected.clear();
    emit changed();
}

void CardSelection::prune(const QSet<QString>& ids, bool forceOff)
{
    m_selected.removeIf([&](const QString& id) { return !ids.contains(id); });
    if (forceOff || m_selected.isEmpty()) {
        m_active = false;
        m_selected.clear();
    }
}

} // namespace tavora::sets
