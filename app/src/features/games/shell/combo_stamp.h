#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tavora::games {

// The stamp that celebrates a run of right answers ("NICE!", "COMBO ×5", "2048!"). It pops in,
// grows a little, then fades and rises, and removes itself after 1.1 s. It takes no input.
class ComboStamp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 1100;

    ComboStamp(const QString& label, QWidget* host);

    const QString& label() const { return m_label; }
    // At progress t: the scale, the opacity and the rise in pixels.
    static qreal scaleAt(qreal t);
    static qreal opacityAt(qreal t);
    static qreal riseAt(qreal t);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_label;
    QVariantAnimation* m_animation;
    qreal m_t = 0;
};

// Shows the stamp over the window of `context`; nothing when there is none.
ComboStamp* showComboStamp(QWidget* context, const QString& label);

} // namespace tavora::games
