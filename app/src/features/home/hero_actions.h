#pragma once

#include <QFrame>
#include <functional>

#include "dashboard_look.h"

class QPushButton;

namespace tavora::home {

class TapFrame;

// The Today tab's two action tiles, the join tile above the create tile. The join tile opens
// the code dialog on a click anywhere; the create tile acts only through its "New" button.
class HeroGlassActions : public QFrame {
    Q_OBJECT
public:
    HeroGlassActions(const DashboardLook& look, bool compact,
                     std::function<void(const QString& code)> onJoin,
                     std::function<void()> onCreate, QWidget* parent = nullptr);

    TapFrame* joinTile() const { return m_joinTile; }
    QWidget* createTile() const { return m_createTile; }
    QPushButton* newButton() const { return m_new; }
    // Shows the join dialog; a complete code goes to onJoin after the dialog has closed.
    void openJoinDialog();

private:
    std::function<void(const QString&)> m_onJoin;
    TapFrame* m_joinTile = nullptr;
    QFrame* m_createTile = nullptr;
    QPushButton* m_new = nullptr;
};

} // namespace tavora::home
