#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "c6_scene_animation.h"
#include "landing_look.h"

class QPainter;

namespace tavora::landing {

// One window-filling scene of the landing story, drawn by the page at the scene's pose. Only
// its button (if any) reacts to input, so the page's wheel and drag work over the whole scene.
class C6Scene : public QObject {
    Q_OBJECT
public:
    explicit C6Scene(std::optional<std::chrono::milliseconds> loopPeriod,
                     QObject* parent = nullptr);

    C6SceneAnimation& animation() { return m_animation; }
    const C6SceneAnimation& animation() const { return m_animation; }

    virtual void paint(QPainter& p, QSizeF window) = 0;
    // Starts loading what the scene paints (its picture, scaled for a window of that size when
    // one is given), so that its first paint waits less.
    virtual void prepare(QSize /*window*/ = {}) {}
    // What the scene paints has loaded (its picture decoded, or found missing); until then a
    // stand-in paints and `changed` follows the loading.
    virtual bool isReady() const { return true; }
    // The scene's button in the scene's own coordinates; empty when it has none.
    virtual QRectF actionRect(QSizeF window) const;

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    void triggerAction() const;

signals:
    void changed();

private:
    C6SceneAnimation m_animation;
    std::function<void()> m_action;
};

// The caption of a scene: eyebrow, accent bar, title, body and, optionally, the amber button.
struct C6Caption {
    QColor accent;
    QString eyebrow;
    QString title;
    QString body;
    bool hasAction = false;
};

struct C6CaptionLayout {
    double height = 0;
    QRectF action; // relative to the caption's top left
};

C6CaptionLayout layoutCaption(const C6Caption& caption, bool narrow, double width);
// Paints the caption with its bottom edge at `bottom`, faded and lifted by the entrance;
// answers its button's rectangle.
QRectF paintCaption(QPainter& p, const C6Caption& caption, bool narrow, double left, double width,
                    double bottom, double fade, double slide);

inline const QColor kAmber = landinglook::amber();
inline constexpr char16_t kPrimaryActionText[] = u"Make every study minute count  →";
inline constexpr char16_t kGoldCtaText[] = u"Start your first deck →";

// An amber pill with a soft glow: the scenes' buttons.
QSizeF amberPillSize(const QString& text, double fontSize, int weight, QSizeF padding);
void paintAmberPill(QPainter& p, const QRectF& r, const QString& text, double fontSize, int weight);

// A soft radial glow of `accent` at 14 % at `centre` fading out over `radius`.
void paintGlow(QPainter& p, QPointF centre, double radius, const QColor& accent);

} // namespace tavora::landing
