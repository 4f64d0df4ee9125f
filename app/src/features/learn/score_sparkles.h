#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace tavora::learn {

// The glow and sparkles that flash over the test when its score rises. Takes no clicks.
class ScoreSparkles : public QWidget {
    Q_OBJECT
public:
    explicit ScoreSparkles(QWidget* parent = nullptr);

    // Starts the sparkles afresh and fades the layer in; fadeOut() hides it again.
    void burst();
    void fadeOut();
    int burstCount() const { return m_bursts; }
    double targetOpacity() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeTo(double target);

    QVariantAnimation m_fade;
    QVariantAnimation m_grow;
    double m_opacity = 0;
    double m_target = 0;
    int m_bursts = 0;
};

} // namespace tavora::learn
