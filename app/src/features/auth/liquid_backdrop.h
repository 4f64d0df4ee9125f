#pragma once

#include <QWidget>

namespace tavora::auth {

// The backdrop of the sign-in screens: a dark blue diagonal gradient with three soft glows.
// Decoration only; the screen's content lies in its layout.
class LiquidBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LiquidBackdrop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavora::auth
