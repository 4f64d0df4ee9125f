#pragma once

// The running mind-map tour drawn over the live editor: a pulsing ring around the spotlight
// with a bouncing arrow and a tap hint, the speech bubble, the step counter and Skip. Nothing
// is dimmed. With a spotlight, pointers inside its circle reach the editor and the rest are
// swallowed (apart from the overlay's own controls); without one the editor stays usable.

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace tavora::mindmaps {

class TutorialService;

// ---- The overlay's geometry and motion, without widgets.
inline constexpr double kBubbleWidth = 290;
inline constexpr double kKeySpotlightRadius = 32;

struct BubblePlacement {
    QPointF topLeft;
    bool above = false; // above the circle, its tail pointing down at it
};
// Where the bubble of `height` goes on a screen of `screen` for a spotlight circle (none: no
// spotlight). A window too small for the ranges keeps the lower bounds.
BubblePlacement placeBubble(QSizeF screen, std::optional<QPointF> centre, double radius,
                            bool bubbleBelow, double height);
// A drag of the bubble from `start` by `delta`, kept on screen.
QPointF dragBubble(QSizeF screen, QPointF start, QPointF delta);
// Whether a pointer at `point` passes through the spotlight to the editor.
bool insideSpotlight(QPointF centre, double radius, QPointF point);

struct KeyChipInfo {
    QString symbol;
    QString caption; // empty: none
    bool wide = false;
};
KeyChipInfo keyChipInfo(const QString& key);

struct KeyPress {
    double scale = 1;
    double offset = 0;
};
// The key chips' press for the key loop's value p in [0, 1).
KeyPress keyPressValues(double p);

struct TapHint {
    double opacity = 0;
    double scale = 1;
};
TapHint tapHintValues(double p);

// ---- The overlay.
class InteractiveTutorialLayer : public QObject {
    Q_OBJECT
public:
    // Lays the overlay over `host` (usually the editor page) while `service` runs a tour.
    InteractiveTutorialLayer(TutorialService& service, QWidget* host);
    ~InteractiveTutorialLayer() override;

    bool isShown() const;
    // In the host's coordinates; none without a spotlight.
    std::optional<QPointF> spotlightCentre() const { return m_centre; }
    double spotlightRadius() const { return m_radius; }
    BubblePlacement placement() const { return m_placement; }
    bool dragged() const { return m_drag.has_value(); }

    QWidget* bubble() const { return m_bubble; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* bodyLabel() const { return m_body; }
    QLabel* counterLabel() const { return m_counter; }
    QLabel* hintLabel() const { return m_hint; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* skipButton() const { return m_skip; }
    QWidget* keyDisplay() const { return m_keys; }
    // The widget that swallows pointers outside the spotlight.
    QWidget* blocker() const { return m_blocker; }

    // Where the host's own bars end: the counter and Skip sit below them, clear of the
    // buttons the tour points at.
    void setTopInset(int inset);

    // Moves the bubble as a pan on it does.
    void dragBubbleBy(QPointF delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onServiceChanged();
    void rebuild();
    void relayout();
    void locateAfterFrame();
    void tick();

    TutorialService& m_service;
    QPointer<QWidget> m_host;
    QWidget* m_blocker;
    QWidget* m_painter;
    QWidget* m_bubble;
    QWidget* m_strip;
    QLabel* m_title;
    QLabel* m_body;
    QWidget* m_keys;
    QLabel* m_hint;
    QPushButton* m_next;
    QLabel* m_counter;
    QPushButton* m_skip;
    QTimer* m_frames;
    QElapsedTimer m_clock;
    int m_lastIndex = -1;
    std::optional<QPointF> m_drag;
    std::optional<QPointF> m_centre;
    double m_radius = 80;
    BubblePlacement m_placement;
    bool m_locateQueued = false;
    int m_topInset = 0;
};

} // namespace tavora::mindmaps
