#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace tavora::landing {

// The column of bars at the right edge, one per scene: the current one long and white, the
// others short and faint. A bar jumps to its scene; its tooltip names the scene.
class C6DotRail : public QWidget {
    Q_OBJECT
public:
    explicit C6DotRail(const QStringList& labels, QWidget* parent = nullptr);

    void setCurrent(int index);
    int current() const { return m_current; }
    QAbstractButton* bar(int index) const { return m_bars.value(index); }

signals:
    void barClicked(int index);

private:
    QList<QAbstractButton*> m_bars;
    int m_current = 0;
};

} // namespace tavora::landing
