/*
 * Paints shortcut labels as key caps, centred in the widget. sizeHint and paintEvent measure with
 * the same font and capWidth, so the painted row fits the size given to the layout. There is no
 * timer here: the animation moves when setPhase is called.
 */
#include "key_cap_row.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "onboarding_look.h"
#include "tutorial_geometry.h"

namespace tavora::onboarding {

namespace {

constexpr int kCapHeight = 36;
constexpr int kPlusWidth = 26;

QFont capFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(15);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

int capWidth(const QFontMetrics& metrics, const QString& label)
{
    // A short label gets a square cap: 10 pixels of text plus 24 is 34, so 36 is used. A text of
    // 40 gives 64.
    return std::max(kCapHeight, metrics.horizontalAdvance(label) + 24);
}

} // namespace

KeyCapRow::KeyCapRow(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KeyCapRow::setLabels(const QStringList& labels)
{
    m_labels = labels;
    // A row without labels hides itself, and new labels show it again.
    setVisible(!labels.isEmpty());
    // The width depends on the labels, so the layout has to ask for sizeHint again.
    updateGeometry();
    update();
}

void KeyCapRow::setPhase(double phase)
{
    m_phase = phase;
    update();
}

QSize KeyCapRow::sizeHint() const
{
    const QFontMetrics metrics(capFont(font()));
    int width = 0;
    for (int i = 0; i < m_labels.size(); ++i)
        width += capWidth(metrics, m_labels.at(i)) + (i > 0 ? kPlusWidth : 0);
    // The 8 extra pixels leave room below the caps for the shadow and the press movement.
    return {width, kCapHeight + 8};
}

void KeyCapRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = capFont(this->font());
    const QFontMetrics metrics(font);
    double x = (width() - sizeHint().width()) / 2.0;
    for (int i = 0; i < m_labels.size(); ++i) {
        if (i > 0) {
            QFont plus = font;
            plus.setPixelSize(14);
            painter.setFont(plus);
            painter.setPen(onboardinglook::quiet());
            painter.drawText(QRectF(x, 0, kPlusWidth, kCapHeight), Qt::AlignCenter,
                             QStringLiteral("+"));
            x += kPlusWidth;
        }
        const QString& label = m_labels.at(i);
        const int w = capWidth(metrics, label);
        // Each cap is offset by 0.15 of the loop from the one before, so the third gets 0.3.
        const KeyCapPose pose = keyCapPose(m_phase, 0.15 * i);
        const QRectF cap(x, 0, w, kCapHeight);
        painter.save();
        // Moving the centre to the origin and back makes the cap shrink around its own middle.
        painter.translate(cap.center() + QPointF(0, pose.drop));
        painter.scale(pose.scale, pose.scale);
        painter.translate(-cap.center());
        QPainterPath shape;
        shape.addRoundedRect(cap, 8, 8);
        // A pressed cap has a shorter shadow, 1 pixel instead of 3, so it looks closer to the
        // surface.
        painter.fillPath(shape.translated(0, pose.drop > 0 ? 1 : 3),
                         onboardinglook::keyCapShadow());
        painter.fillPath(shape, onboardinglook::keyCap());
        painter.setPen(QPen(onboardinglook::keyCapEdge(), 1));
        painter.drawPath(shape);
        painter.setFont(font);
        painter.setPen(onboardinglook::keyCapInk());
        painter.drawText(cap, Qt::AlignCenter, label);
        painter.restore();
        x += w;
    }
}

} // namespace tavora::onboarding
