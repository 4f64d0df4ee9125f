#pragma once

#include <QStringList>
#include <QWidget>

namespace tavora::onboarding {

// Key caps in a row joined by "+", each pressed in a loop a little after the one before.
class KeyCapRow : public QWidget {
    Q_OBJECT
public:
    explicit KeyCapRow(QWidget* parent = nullptr);

    void setLabels(const QStringList& labels);
    const QStringList& labels() const { return m_labels; }
    // The loop's value in [0, 1).
    void setPhase(double phase);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_labels;
    double m_phase = 0;
};

} // namespace tavora::onboarding
