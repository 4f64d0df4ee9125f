#pragma once

#include <QColor>
#include <QMarginsF>
#include <QWidget>

namespace tavora {

// How a glass panel is drawn: a diagonal white gradient over an optional solid base, edged
// with a hairline, optionally over a soft shadow.
struct GlassLook {
    qreal radius = 28;
    QColor top = QColor(255, 255, 255, 64);
    QColor bottom = QColor(255, 255, 255, 20);
    QColor edge = QColor(255, 255, 255, 46);
    QColor base;                                     // invalid: none
    QMarginsF inset = QMarginsF(0.5, 0.5, 0.5, 0.5); // the card within the widget
    QColor shadow;                                   // invalid: none
    qreal shadowDrop = 5;                            // how far below the card its shadow lies
};

// The frosted, translucent rounded card that holds a screen's content; the content goes into
// its layout.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    explicit GlassPanel(QWidget* parent = nullptr, int radius = 28);
    explicit GlassPanel(GlassLook look, QWidget* parent = nullptr);

    // A solid colour under the glass, for a card that lies over other content.
    void setBase(const QColor& base) { m_look.base = base; }
    const GlassLook& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GlassLook m_look;
};

} // namespace tavora
