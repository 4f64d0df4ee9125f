#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace tavora::landing {

// "SCROLL" over a chevron at the bottom of the first scene, bobbing and pulsing gently; a
// click steps to the next scene.
class C6ScrollHint : public QAbstractButton {
    Q_OBJECT
public:
    explicit C6ScrollHint(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {80, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_pulse;
};

} // namespace tavora::landing
