#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "focus_anim.h"
#include "focus_look.h"
#include "focus_painters.h"

namespace tavora::focus {

// What the middle of the focus page shows; all of it comes from the window's session.
struct StageState {
    QString phase = QStringLiteral("work");
    std::chrono::milliseconds remaining{0};
    double progress = 0;
    int completedFocusCount = 0;
    bool running = false;
    FocusAnim anim = FocusAnim::ring;
    BreakStyle breakStyle = BreakStyle::rings;
};

// The round play/pause button in the phase's gradient.
class PlayButton : public QAbstractButton {
public:
    explicit PlayButton(QWidget* parent = nullptr);
    void setState(const QString& phase, bool running, bool shadow);
    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_phase = QStringLiteral("work");
    bool m_running = false;
    bool m_shadow = true;
};

// The middle section: the ring with the countdown inside it, or the animation's square with
// the countdown below it, then the play and skip controls. The ring's head pulses and the
// break scenes move while the stage is on screen; nothing animates while it is hidden.
class FocusStage : public QWidget {
public:
    explicit FocusStage(QWidget* parent = nullptr);

    void setState(const StageState& state);
    void setColours(const PageColours& colours);
    const StageState& state() const { return m_state; }

    PlayButton* playButton() const { return m_play; }
    QAbstractButton* skipButton() const { return m_skip; }
    // The square's rectangle (ring or scene) in the stage.
    QRect squareRect() const;
    bool isAnimating() const { return m_frames.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool showsScene() const;
    bool needsFrames() const;
    void updateTimer();
    void layoutControls();
    int contentHeight(int side) const;
    void paintCountdown(QPainter& painter, const QRectF& area, bool inRing);

    StageState m_state;
    PageColours m_colours;
    PlayButton* m_play;
    QAbstractButton* m_skip;
    QTimer m_frames;
    QElapsedTimer m_clock;
    qint64 m_sceneStartMs = 0;
    QPixmap m_frame;
    int m_frameKey = -1;
    QPixmap m_ringLayer;
    SceneGround m_ground;
    QString m_ringKey;
};

} // namespace tavora::focus
