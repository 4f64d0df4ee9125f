#pragma once

#include <QSet>
#include <QStringList>

namespace tavora::sites {

// The tap-to-reveal card and the accordion: one flag, flipped by the visitor.
class RevealToggle {
public:
    bool isOpen() const { return m_open; }
    void toggle() { m_open = !m_open; }
    void setOpen(bool open) { m_open = open; }

private:
    bool m_open = false;
};

// A study checklist; ticks live in memory only.
class StudyChecklist {
public:
    explicit StudyChecklist(QStringList items = {});

    const QStringList& items() const { return m_items; }
    bool isTicked(int index) const { return m_ticked.contains(index); }
    int tickedCount() const { return int(m_ticked.size()); }
    // Indices beside the list are ignored.
    void setTicked(int index, bool ticked);

    // A rebuilt list keeps a tick only where the same text is still at the same place.
    void setItems(QStringList items);

private:
    QStringList m_items;
    QSet<int> m_ticked;
};

} // namespace tavora::sites
