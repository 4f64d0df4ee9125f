/*
 * Draws a column of clickable bars and animates which one stands out. The rail creates one bar per
 * label and reports a click by its index, but a click does not change the selection: the owner has
 * to answer with setCurrent(). That call passes the new state to every bar, and those whose state
 * changed animate towards it.
 */
#include "c6_dot_rail.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "landing_look.h"

namespace tavora::landing {

namespace {

// One bar; its length and brightness follow the selection over 260 ms.
class RailBar : public QAbstractButton {
public:
    explicit RailBar(QWidget* parent) : QAbstractButton(parent)
    {
        // The clickable area is 15 by 38, much larger than the painted bar, which is 3 wide and at
        // most 26 long.
        setFixedSize(15, 38);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        m_anim.setDuration(260);
        m_anim.setEasingCurve(QEasingCurve::OutQuad);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_value = v.toDouble();
            update();
        });
    }

    void setSelected(bool selected)
    {
        // Without this return, repeating the current selection would restart the 260 ms run.
        if (selected == m_selected)
            return;
        m_selected = selected;
        m_anim.stop();
        // Starting from the present value avoids a jump when the selection changes midway: a bar
        // at 0.5 that loses it runs from 0.5 to 0.
        m_anim.setStartValue(m_value);
        m_anim.setEndValue(selected ? 1.0 : 0.0);
        m_anim.start();
    }
    // Sets the end state without animation and without asking for a repaint, which suits the
    // constructor, before the bar is first painted.
    void setSelectedNow(bool selected)
    {
        m_selected = selected;
        m_value = selected ? 1.0 : 0.0;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At value 0 the bar is 10 long with opacity 0.28, at 1 it is 26 long and opaque, and at
        // 0.5 it is 18 long with 0.64.
        const double h = 10 + 16 * m_value;
        QColor c = landinglook::onDark();
        c.setAlphaF(float(0.28 + 0.72 * m_value));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF((width() - 3) / 2.0, (height() - h) / 2, 3, h), 2, 2);
    }

private:
    QVariantAnimation m_anim;
    bool m_selected = false;
    double m_value = 0;
};

} // namespace

C6DotRail::C6DotRail(const QStringList& labels, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("landingDotRail"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* bar = new RailBar(this);
        bar->setObjectName(QStringLiteral("landingDot%1").arg(i));
        bar->setToolTip(labels.at(i));
        bar->setAccessibleName(labels.at(i));
        // The first bar starts selected to agree with m_current, which starts at 0.
        bar->setSelectedNow(i == 0);
        connect(bar, &QAbstractButton::clicked, this, [this, i] { emit barClicked(i); });
        column->addWidget(bar);
        m_bars.append(bar);
    }
    adjustSize();
}

// An index outside the list deselects every bar, yet current() still returns it. The cast holds
// because the constructor appends nothing but RailBar objects.
void C6DotRail::setCurrent(int index)
{
    m_current = index;
    for (int i = 0; i < m_bars.size(); ++i)
        static_cast<RailBar*>(m_bars.at(i))->setSelected(i == index);
}

} // namespace tavora::landing
