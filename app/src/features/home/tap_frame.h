#pragma once

#include <QFrame>
#include <functional>

namespace tavora::home {

// A box that acts on a left click released inside it.
class TapFrame : public QFrame {
    Q_OBJECT
public:
    explicit TapFrame(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace tavora::home
