#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QStackedLayout;
class QVariantAnimation;

namespace tavora {

enum class TransitionKind { None, Fade, SlideForward, SlideBack };

// Paints a change from one picture to another over its parent while the real widgets
// swap underneath; removes itself when done. Pictures keep the animation cheap and let the
// widgets change state at once.
class SnapshotTransition final : public QWidget {
    Q_OBJECT
public:
    // The pictures cover `area` of the host (none: all of it).
    SnapshotTransition(QWidget* host, QPixmap from, QPixmap to, TransitionKind kind, int durationMs,
                       const QRect& area = {});
    // Jumps to the end and removes the overlay.
    void finish();
    bool isFinished() const { return m_progress > 1.0; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_from;
    QPixmap m_to;
    TransitionKind m_kind;
    double m_progress = 0.0;
    QVariantAnimation* m_animation;
};

// Shows one of its widgets; a change cross-fades from the old to the new one.
class CrossFade : public QWidget {
    Q_OBJECT
public:
    explicit CrossFade(QWidget* parent = nullptr);

    // Takes ownership.
    void addWidget(QWidget* widget);
    void setCurrentWidget(QWidget* widget);
    QWidget* currentWidget() const;

    void setDuration(int ms) { m_durationMs = ms; }
    int duration() const { return m_durationMs; }
    bool isAnimating() const { return m_transition && !m_transition->isFinished(); }
    void skipAnimation();

signals:
    void currentChanged(QWidget* widget);

private:
    QStackedLayout* m_layout;
    int m_durationMs = 200;
    QPointer<SnapshotTransition> m_transition;
};

} // namespace tavora
