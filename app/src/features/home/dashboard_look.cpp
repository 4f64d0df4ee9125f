/*
 * Turns a dashboard style into concrete colours and box style sheets. The style held by the look
 * picks the branch in each method, and the result goes out as a colour or is set straight on the
 * widget.
 */
#include "dashboard_look.h"

#include <QWidget>

namespace tavora::home {

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor DashboardLook::accent() const
{
    switch (m_style) {
    case DashboardStyle::flat:
        return flatText();
    case DashboardStyle::warm:
        return QColor(0xFFC8922A);
    case DashboardStyle::glass:
        break;
    }
    return QColor(0xFF356CFF);
}

void DashboardLook::styleBox(QWidget* box, int radius, int alphaPercent) const
{
    // The rule selects by object name, so an unnamed box needs one; a name already set is kept.
    if (box->objectName().isEmpty())
        box->setObjectName(QStringLiteral("dashboardBox"));
    const QString selector = QStringLiteral("#") + box->objectName();
    QString rule;
    switch (m_style) {
    case DashboardStyle::flat:
        rule = QStringLiteral("background: white; border: 1px solid #D4D1CB; border-radius: 3px;");
        break;
    case DashboardStyle::warm:
        rule = QStringLiteral("background: white; border: 1px solid rgba(200, 170, 106, 100); "
                              "border-radius: %1px;")
                   .arg(radius);
        break;
    case DashboardStyle::glass:
        // Percent becomes a 0 to 255 alpha in whole numbers: 72 gives 72 * 255 / 100 = 183.
        rule = QStringLiteral("background: rgba(255, 255, 255, %1); border: 1px solid rgba(255, "
                              "255, 255, 153); border-radius: %2px;")
                   .arg(alphaPercent * 255 / 100)
                   .arg(radius);
        break;
    }
    // Without this attribute a plain QWidget subclass does not paint a style sheet background.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(selector + QStringLiteral(" { ") + rule + QStringLiteral(" }"));
}

} // namespace tavora::home
