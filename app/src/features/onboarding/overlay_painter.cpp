/*
 * Draws the tour's backdrop from a stored Scene. setScene keeps a copy and asks for a repaint;
 * paintEvent later turns that copy into layers, in order: dimming with its hole, pulse ring, then
 * arrow. The editor tour branches off early into paintEditorTour, which has its own hole, colours
 * and ring and draws no arrow.
 */
#include "overlay_painter.h"

#include <QPainter>
#include <QPainterPath>

#include "app_tour_geometry.h"
#include "onboarding_look.h"
#include "src/shared/widgets/icon_font.h"
#include "tutorial_geometry.h"

namespace tavora::onboarding {

OverlayPainter::OverlayPainter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tutorialDimming"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OverlayPainter::setScene(const Scene& scene)
{
    m_scene = scene;
    update();
}

void OverlayPainter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_scene.opacity);
    if (m_scene.editorTour) {
        paintEditorTour(painter);
        return;
    }
    // A step without dimBg gets a plain soft veil and ends here, so a spot or arrow in the scene
    // is not drawn.
    if (!m_scene.dimBg) {
        painter.fillRect(rect(), onboardinglook::softDim());
        return;
    }
    QPainterPath dim;
    // Under the odd-even rule a point inside both the outer rectangle and the hole counts twice
    // and stays unfilled, which is what cuts the hole.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(rect());
    if (m_scene.spot) {
        const QRectF hole = spotlightHole(*m_scene.spot, m_scene.circle);
        if (m_scene.circle)
            dim.addEllipse(hole);
        else
            dim.addRoundedRect(hole, 16, 16);
    }
    painter.fillPath(dim, onboardinglook::dim());
    if (m_scene.spot) {
        const double p = m_scene.pulse;
        QColor ring = onboardinglook::blue();
        // The ring fades while it grows: alpha 0.35 and width 2 at p = 0, 0.175 and 3.5 at p =
        // 0.5, invisible at p = 1, so the jump back to 0 is not seen.
        ring.setAlphaF((1 - p) * 0.35);
        painter.setPen(QPen(ring, 2 + 3 * p));
        painter.setBrush(Qt::NoBrush);
        const QRectF box = pulseRing(*m_scene.spot, m_scene.circle, p);
        if (m_scene.circle)
            painter.drawEllipse(box);
        else
            painter.drawRoundedRect(box, 16 + 4 * p, 16 + 4 * p);
    }
    if (m_scene.arrowAnchor) {
        const QRectF box =
            arrowBox(*m_scene.arrowAnchor, m_scene.arrowAbove, m_scene.arrowReach, m_scene.bounce);
        QColor glow = onboardinglook::blue();
        // Four discs, 8 down to 2 larger than the arrow on each side. Their faint alphas add up
        // where they overlap, so the glow gets stronger towards the arrow.
        for (int i = 4; i >= 1; --i) {
            glow.setAlphaF(0.08);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(box.adjusted(-2.0 * i, -2.0 * i, 2.0 * i, 2.0 * i));
        }
        QColor fill = onboardinglook::blue();
        fill.setAlphaF(0.92);
        painter.setBrush(fill);
        painter.drawEllipse(box);
        painter.setFont(iconFont(28));
        painter.setPen(onboardinglook::onBlue());
        painter.drawText(box, Qt::AlignCenter,
                         iconText(m_scene.arrowAbove ? u"expand_more" : u"expand_less"));
    }
}

void OverlayPainter::paintEditorTour(QPainter& painter)
{
    if (m_scene.dimBg) {
        QPainterPath dim;
        dim.setFillRule(Qt::OddEvenFill);
        dim.addRect(rect());
        if (m_scene.spot)
            dim.addRoundedRect(appTourHole(*m_scene.spot), kAppTourHoleRadius, kAppTourHoleRadius);
        painter.fillPath(dim, onboardinglook::editorDim());
    }
    // The ring is drawn with or without dimming, but it needs a spot to surround.
    if (!m_scene.spot)
        return;
    const AppTourRing ring = appTourRing(*m_scene.spot, m_scene.pulse);
    QColor colour = onboardinglook::editorRing();
    colour.setAlphaF(ring.opacity);
    painter.setPen(QPen(colour, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring.rect, ring.radius, ring.radius);
}

} // namespace tavora::onboarding
