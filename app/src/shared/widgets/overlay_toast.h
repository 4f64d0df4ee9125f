#pragma once

#include <QWidget>
#include <chrono>
#include <optional>

#include "src/core/clock.h"

namespace tavora {

// How a toast looks: the dark pill over the centre, or a light one `bottomOffset` above the
// bottom edge; `emphasis` follows the text in semibold.
struct ToastLook {
    bool light = false;
    std::optional<int> bottomOffset;
    QString emphasis;
};

// A short message floating over a window's centre ("Copied", "Saved offline"): it takes no
// clicks and goes away by itself. A new message replaces the one showing.
class OverlayToast : public QWidget {
    Q_OBJECT
public:
    OverlayToast(QWidget* window, Clock& clock);

    static OverlayToast* of(const QWidget* widget);

    void showToast(const QString& text, const QString& iconName = {},
                   std::chrono::milliseconds duration = std::chrono::milliseconds(1800),
                   ToastLook look = {});
    void hideToast();
    QString text() const { return m_text + m_look.emphasis; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QFont emphasisFont() const;
    int emphasisWidth() const;

    Clock& m_clock;
    std::optional<Clock::TimerId> m_timer;
    QString m_text;
    QString m_iconName;
    ToastLook m_look;
};

} // namespace tavora
