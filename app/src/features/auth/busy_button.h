#pragma once

#include <QPushButton>

namespace tavora::auth {

class BusyRing;

// The white submit button of the sign-in screens: while busy it is disabled and shows a
// spinning ring instead of its label.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString& label, int radius, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setLabel(const QString& label);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_label;
    BusyRing* m_ring;
    bool m_busy = false;
};

} // namespace tavora::auth
