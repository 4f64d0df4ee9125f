#pragma once

#include <QAbstractButton>

namespace tavora::home {

// The top bar's round help button that starts the home tour.
class TutorialButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TutorialButton(bool lightForeground, QWidget* parent = nullptr);

    void setLightForeground(bool light);
    bool lightForeground() const { return m_light; }

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_light;
};

} // namespace tavora::home
