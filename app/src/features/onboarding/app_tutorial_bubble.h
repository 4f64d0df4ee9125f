#pragma once

#include <QMargins>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace tavora::onboarding {

struct AppTutorialStep;

// The editor tour's card: a coloured header ("3 of 14  ·  title", close), the body with its
// key hint, and "End tour" with "Next", "Finish" or "Skip step ›". Dragged by its header.
class AppTutorialBubble : public QWidget {
    Q_OBJECT
public:
    explicit AppTutorialBubble(QWidget* parent = nullptr);

    void showStep(const AppTutorialStep& step, int index, int total);
    // The card as tall as its content, up to `maxHeight` (the body scrolls beyond).
    int heightFor(int maxHeight) const;
    // Places the card; the widget is larger by the room its shadow takes around it.
    void setCardGeometry(const QRect& card);
    QRect cardGeometry() const { return geometry().marginsRemoved(kShadowRoom); }
    static constexpr QMargins kShadowRoom{14, 8, 14, 22};

    QLabel* header() const { return m_header; }
    QLabel* body() const { return m_body; }
    QLabel* hint() const { return m_hint; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* endButton() const { return m_end; }
    QToolButton* closeButton() const { return m_close; }

signals:
    void nextClicked();
    void closeClicked();
    void dragged(QPoint delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_headerStrip;
    QLabel* m_header;
    QToolButton* m_close;
    QScrollArea* m_scroll;
    QLabel* m_body;
    QLabel* m_hint;
    QPushButton* m_end;
    QPushButton* m_next;
    QPushButton* m_skip;
    QHBoxLayout* m_buttons = nullptr;
    QPoint m_lastDrag;
};

} // namespace tavora::onboarding
