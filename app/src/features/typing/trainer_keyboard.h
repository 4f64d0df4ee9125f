#pragma once

#include <QHash>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "model/keyboard_layout.h"
#include "typing_look.h"

class QVariantAnimation;

namespace tavora {
class Clock;
}

namespace tavora::typing {

// The key unit of a keyboard drawn `width` wide; never negative, however narrow.
double keyboardUnit(double width);
double keyWidthFor(double unit, double keyWidth);
QColor fingerColor(Finger finger);
// Below this key unit a key shows its main character only.
inline constexpr double kCompactUnit = 30;
// `font` made smaller, down to 6 points, until `text` fits `width`.
QFont fitCaption(QFont font, const QString& text, double width);

// The on-screen keyboard: lights the key of the next character with the Shift or AltGr it
// needs, colours keys by finger, and types when clicked, with its own Shift, AltGr and
// dead-key latches.
class VirtualKeyboard : public QWidget {
    Q_OBJECT
public:
    VirtualKeyboard(const KeyboardLayout& layout, std::function<void(const QString&)> onChar,
                    std::function<void()> onDeadKey, QWidget* parent = nullptr);

    void setLayout(const KeyboardLayout& layout);
    void setTarget(std::optional<KeyTarget> target);
    void setColors(const trainerlook::TrainerColors& colors);
    // The clock the keys' change of look runs on; without one keys change at once.
    void setClock(Clock* clock);
    // Clicks the key with the id, as the mouse does.
    void tap(const QString& keyId);
    // The ids drawn lit now.
    QStringList litKeyIds() const;

    static constexpr std::chrono::milliseconds kKeyAnimation{200};
    // How far the key is on its way to its lit and latched looks now, 0 to 1.
    double litLevel(const QString& keyId) const;
    double latchLevel(const QString& keyId) const;
    bool animating() const { return !m_fades.isEmpty(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Placed {
        const KeyCap* key;
        QRectF rect;
    };
    // A key on its way from one look to another.
    struct Fade {
        double litFrom = 0, litTo = 0;
        double latchFrom = 0, latchTo = 0;
        qint64 startMicros = 0;
    };
    QList<Placed> place(double width) const;
    bool isLatched(const QString& keyId) const;
    // Starts the fades of the keys whose lit or latched state changed.
    void restyle();
    void tick();
    qint64 nowMicros() const;
    double progress(const Fade& fade) const;
    void updateKeys(const QStringList& ids);

    const KeyboardLayout* m_layout;
    Clock* m_clock = nullptr;
    QHash<QString, Fade> m_fades;
    QStringList m_shownLit;
    QStringList m_shownLatched;
    bool m_ticking = false;
    std::function<void(const QString&)> m_onChar;
    std::function<void()> m_onDeadKey;
    std::optional<KeyTarget> m_target;
    trainerlook::TrainerColors m_colors = trainerlook::trainerColors(false);
    bool m_shiftLatched = false;
    bool m_altLatched = false;
    std::optional<QString> m_pendingDead;
};

// The finger guide: two hands whose finger for the lit key glows and bobs.
class HandsView : public QWidget {
    Q_OBJECT
public:
    explicit HandsView(QWidget* parent = nullptr);
    ~HandsView() override;

    void setFinger(std::optional<FingerId> finger);
    std::optional<FingerId> finger() const { return m_finger; }
    void setColors(const trainerlook::TrainerColors& colors);
    QSize sizeHint() const override { return {324, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintHand(QPainter& painter, const QRectF& area, Hand hand) const;

    std::optional<FingerId> m_finger;
    trainerlook::TrainerColors m_colors = trainerlook::trainerColors(false);
    QVariantAnimation* m_pulse;
};

// The statistics screen's keyboard: each key coloured from green to red by the learner's
// error rate on it.
class KeyboardHeatmap : public QWidget {
    Q_OBJECT
public:
    KeyboardHeatmap(const KeyboardLayout& layout,
                    std::function<std::optional<double>(const QString&)> errorRateOf,
                    std::function<qint64(const QString&)> pressesOf, QWidget* parent = nullptr);
    void setColors(const trainerlook::TrainerColors& colors);
    static QColor heat(double rate);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KeyboardLayout& m_layout;
    std::function<std::optional<double>(const QString&)> m_errorRateOf;
    std::function<qint64(const QString&)> m_pressesOf;
    trainerlook::TrainerColors m_colors = trainerlook::trainerColors(false);
};

// "strong" ▬ "weak": the heat map's legend.
class HeatLegend : public QWidget {
    Q_OBJECT
public:
    explicit HeatLegend(QWidget* parent = nullptr);
    void setColors(const trainerlook::TrainerColors& colors);
    QSize sizeHint() const override { return {170, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    trainerlook::TrainerColors m_colors = trainerlook::trainerColors(false);
};

} // namespace tavora::typing
