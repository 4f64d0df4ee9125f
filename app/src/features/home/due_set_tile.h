#pragma once

#include <QFrame>

class QLabel;

#include "dashboard_look.h"
#include "src/shared/models/models.h"

namespace tavora::home {

// One set with cards due today: its emoji on its colour, its name, "n cards due today" and
// the count in a pill.
class SrsDueSetTile : public QFrame {
    Q_OBJECT
public:
    SrsDueSetTile(const SrsPlanEntry& entry, const DashboardLook& look, QWidget* parent = nullptr);

    void setDueCount(int count);

private:
    QLabel* m_due;
    QLabel* m_pill;
};

} // namespace tavora::home
