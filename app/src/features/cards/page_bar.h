#pragma once

#include <QWidget>

class QHBoxLayout;

namespace tavora {
class AdaptiveNavToggleButton;
}

namespace tavora::cards {

// The 56-high title row of the feature's full pages: a back arrow, the title, then actions
// added to row(). A page inside the shell's navigation overlay has the overlay's menu button
// before its back arrow, the two in a leading area 120 wide.
class PageBar : public QWidget {
    Q_OBJECT
public:
    enum class Leading { backOnly, navigationAndBack };

    PageBar(const QString& title, QWidget* parent, Leading leading = Leading::backOnly);

    QHBoxLayout* row() const { return m_row; }
    QWidget* backButton() const { return m_back; }
    AdaptiveNavToggleButton* navToggle() const { return m_navToggle; }

signals:
    void back();

private:
    QHBoxLayout* m_row;
    QWidget* m_back;
    AdaptiveNavToggleButton* m_navToggle = nullptr;
};

} // namespace tavora::cards
