#pragma once

#include <functional>

#include "src/shared/widgets/glass_panel.h"

class QVBoxLayout;

namespace tavora::games {

// The frosted card of every mind-games screen. Its content goes into layout(); with a tap
// action the whole card is one button (click, Enter or Space when focused).
class GlassCard : public GlassPanel {
    Q_OBJECT
public:
    explicit GlassCard(int padding = 20, qreal radius = 28, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* m_layout;
    std::function<void()> m_onTap;
};

} // namespace tavora::games
