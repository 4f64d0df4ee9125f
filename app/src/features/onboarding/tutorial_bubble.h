#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace tavora::onboarding {

class KeyCapRow;
struct TutorialStep;

// The tour's speech bubble: counter, Skip, title, body, key caps and the Next button, with a
// tail towards the target. The only part of the overlay that takes input; it can be dragged.
class TutorialBubble : public QWidget {
    Q_OBJECT
public:
    explicit TutorialBubble(QWidget* parent = nullptr);

    void showStep(const TutorialStep& step, int index, int total, bool pointsUp);
    bool pointsUp() const { return m_pointsUp; }
    // Where the tail's middle lies across the bubble; none: in its middle.
    void setTailX(std::optional<double> x);
    double tailX() const;
    KeyCapRow* keyCaps() const { return m_keyCaps; }
    QPushButton* nextButton() const { return m_next; }

signals:
    void nextClicked();
    void skipClicked();
    void dragged(QPoint delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* m_counter;
    QLabel* m_title;
    QLabel* m_body;
    KeyCapRow* m_keyCaps;
    QPushButton* m_next;
    bool m_pointsUp = false;
    std::optional<double> m_tailX;
    QPoint m_lastDrag;
};

} // namespace tavora::onboarding
