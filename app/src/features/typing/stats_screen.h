#pragma once

#include <QList>
#include <QPair>
#include <QWidget>
#include <chrono>

#include "model/progress_store.h"

class QVBoxLayout;

namespace tavora::typing {

struct TrainerSession;

// "1h 5m", "42s", "3m 7s".
QString formatStatsTime(std::chrono::milliseconds time);
// Keys pressed at least 4 times with misses, the highest error rate first, at most 8.
QList<QPair<QString, double>> weakestKeys(const AggregateStats& stats);

// A course's progress: figure tiles, the speed trend, the weakest keys, the error heat map
// and the stars of every unit.
class StatsScreen : public QWidget {
    Q_OBJECT
public:
    explicit StatsScreen(TrainerSession& session, QWidget* parent = nullptr);
    // The six tiles' values, in order.
    QStringList tileValues() const { return m_tileValues; }
    bool showsEmptyHint() const { return m_empty; }

private:
    void rebuild();

    TrainerSession& m_session;
    QWidget* m_bodyHost;
    QVBoxLayout* m_body = nullptr;
    QStringList m_tileValues;
    bool m_empty = false;
};

} // namespace tavora::typing
