/*
 * Turns colours, sizes and theme values into Qt style sheets for the viewer's labels, panels,
 * buttons and progress bar. Colours arrive as 0xAARRGGBB numbers and pass through one formatter.
 * Each function replaces the widget's whole style sheet, so of two calls on one widget only the
 * last takes effect. Panels and gradients tie their rule to the widget's object name, which has to
 * be set beforehand.
 */
#include "site_view_look.h"

#include <QColor>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tavora::sites {

namespace {

QString viewLookColor(std::uint32_t argb)
{
    // `fromRgba` keeps the alpha byte, which the plain QRgb constructor of QColor ignores:
    // 0xD9FFFFFF becomes "rgba(255,255,255,217)".
    const QColor color = QColor::fromRgba(argb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString siteLookSelector(const QWidget* widget)
{
    // The name is read once; renaming the widget afterwards leaves a rule that no longer matches
    // it.
    return widget->objectName().isEmpty() ? QString() : QStringLiteral("#") + widget->objectName();
}

} // namespace

void lookSiteText(QLabel* label, std::uint32_t argb, int pixelSize, int weight,
                  double letterSpacing)
{
    QString sheet = QStringLiteral("color:%1;font-size:%2px;font-weight:%3;")
                        .arg(viewLookColor(argb))
                        .arg(pixelSize)
                        .arg(weight);
    // Zero or negative spacing adds no rule and leaves the font's own spacing.
    if (letterSpacing > 0)
        sheet += QStringLiteral("letter-spacing:%1px;").arg(letterSpacing);
    label->setStyleSheet(sheet);
}

void lookSitePanel(QWidget* widget, std::uint32_t fill, int radius, SiteEdge edge,
                   std::uint32_t outline)
{
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    widget->setAttribute(Qt::WA_StyledBackground, true);
    QString sheet =
        QStringLiteral("background:%1;border-radius:%2px;").arg(viewLookColor(fill)).arg(radius);
    const QString line = QStringLiteral("1px solid ") + viewLookColor(outline);
    // At most one side gets a line; with `none` the outline colour is unused.
    switch (edge) {
    case SiteEdge::top:
        sheet += QStringLiteral("border-top:") + line + u';';
        break;
    case SiteEdge::bottom:
        sheet += QStringLiteral("border-bottom:") + line + u';';
        break;
    case SiteEdge::right:
        sheet += QStringLiteral("border-right:") + line + u';';
        break;
    case SiteEdge::none:
        break;
    }
    // Without the "#name" selector, children would inherit the fill and border too.
    widget->setStyleSheet(siteLookSelector(widget) + u'{' + sheet + u'}');
}

void lookSiteGradient(QWidget* widget, std::uint32_t start, std::uint32_t end, bool diagonal,
                      int radius)
{
    widget->setAttribute(Qt::WA_StyledBackground, true);
    // The end point is (1,1) for a diagonal and (1,0) otherwise, in fractions of the widget's box.
    widget->setStyleSheet(
        siteLookSelector(widget) +
        QStringLiteral("{color:white;border-radius:%1px;background:qlineargradient(x1:0,y1:0,"
                       "x2:1,y2:%2,stop:0 %3,stop:1 %4);}")
            .arg(radius)
            .arg(diagonal ? 1 : 0)
            .arg(viewLookColor(start), viewLookColor(end)));
}

void lookSiteNavEntry(QPushButton* button, const StudySiteThemeSpec& theme, bool selected,
                      int indent)
{
    // `indent` is the whole left padding, not an addition to the 12px: 28 gives "8px 12px 8px
    // 28px". The selected entry is filled with the theme's outline colour.
    button->setStyleSheet(
        QStringLiteral("QPushButton{text-align:left;border:none;border-radius:12px;"
                       "padding:8px 12px 8px %1px;background:%2;color:%3;font-weight:%4;}")
            .arg(indent)
            .arg(selected ? viewLookColor(theme.outline) : QStringLiteral("transparent"))
            .arg(viewLookColor(selected ? theme.accent : theme.mutedText))
            .arg(selected ? 800 : 600));
}

void lookSiteProgressBar(QProgressBar* bar, const StudySiteThemeSpec& theme)
{
    // The chunk is the filled part; it repeats the radius because it does not take over the bar's
    // rounded corners.
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:4px;}"
                                      "QProgressBar::chunk{background:%2;border-radius:4px;}")
                           .arg(viewLookColor(theme.surface), viewLookColor(theme.accent)));
}

void lookSiteClear(QWidget* widget)
{
    // With no selector this also applies to children whose own sheets set no background.
    widget->setStyleSheet(QStringLiteral("background:transparent;"));
}

} // namespace tavora::sites
