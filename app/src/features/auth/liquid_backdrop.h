#pragma once

#include <QWidget>

class QScrollArea;

namespace tavora::auth {

// The backdrop of the sign-in screens: a dark blue diagonal gradient with three soft glows.
// Decoration only; the screen's content lies in its layout.
class LiquidBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LiquidBackdrop(QWidget* parent = nullptr);

protected:
    // A frameless scroll area over the backdrop, showing `content` without a background.
    QScrollArea* scrollOverBackdrop(QWidget* content);
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavora::auth
