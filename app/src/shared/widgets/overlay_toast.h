#pragma once

#include <QWidget>
#include <chrono>
#include <optional>

#include "src/core/clock.h"

namespace tavora {

// A short message floating over a window's centre ("Copied", "Saved offline"): it takes no
// clicks and goes away by itself. A new message replaces the one showing.
class OverlayToast : public QWidget {
    Q_OBJECT
public:
    OverlayToast(QWidget* window, Clock& clock);

    static OverlayToast* of(const QWidget* widget);

    void showToast(const QString& text, const QString& iconName = {},
                   std::chrono::milliseconds duration = std::chrono::milliseconds(1800));
    void hideToast();
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Clock& m_clock;
    std::optional<Clock::TimerId> m_timer;
    QString m_text;
    QString m_iconName;
};

} // namespace tavora
