#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tavora::sets {

// The set page's card selection: whether selection mode is on and which cards are selected,
// in the order they were selected.
class CardSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isActive() const { return m_active; }
    const QStringList& selectedIds() const { return m_selected; }
    bool contains(const QString& id) const { return m_selected.contains(id); }
    bool hasSelection() const { return !m_selected.isEmpty(); }
    // A copy taken when an operation starts, so clearing meanwhile does not change its cards.
    QSet<QString> snapshot() const { return {m_selected.begin(), m_selected.end()}; }

    void start(const QString& id);
    void toggle(const QString& id);
    void toggleMode();
    void clear();
    // Keeps only ids in `ids`; the mode goes off when forced or nothing is left. No signal:
    // the caller rebuilds in the same step.
    void prune(const QSet<QString>& ids, bool forceOff);

signals:
    void changed();

private:
    bool m_active = false;
    QStringList m_selected;
};

} // namespace tavora::sets
