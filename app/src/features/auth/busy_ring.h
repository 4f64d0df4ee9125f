#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tavora::auth {

// The small spinning ring a button shows while its action runs.
class BusyRing : public QWidget {
    Q_OBJECT
public:
    explicit BusyRing(QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QVariantAnimation* m_spin;
};

} // namespace tavora::auth
