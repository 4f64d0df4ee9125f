#pragma once

#include <QColor>
#include <QString>

#include "today_rules.h"

class QWidget;

namespace tavora::home {

// The colours of one dashboard style, and style sheets for its boxes. Boxes are matched by
// object name so that the rule does not reach the widgets inside them.
class DashboardLook {
public:
    explicit DashboardLook(DashboardStyle style) : m_style(style) {}
    static DashboardLook forBackdrop(const QString& backdropId)
    {
        return DashboardLook(dashboardStyleFor(backdropId));
    }

    DashboardStyle style() const { return m_style; }
    bool flat() const { return m_style == DashboardStyle::flat; }
    bool warm() const { return m_style == DashboardStyle::warm; }

    static QColor flatText() { return QColor(0xFF1A1917); }
    // The dashboard's accent; the plan card's toggle and focus button use it too.
    QColor accent() const;
    // A card or panel: white in the flat and warm styles, translucent white over glass.
    // `radius` applies to the warm and glass styles; flat boxes are nearly square.
    void styleBox(QWidget* box, int radius, int alphaPercent = 72) const;

private:
    DashboardStyle m_style;
};

// "rgba(r, g, b, a)" for style sheets.
QString cssColor(const QColor& color);

} // namespace tavora::home
