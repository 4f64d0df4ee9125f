/*
 * Maps each Sheet value to a Qt style sheet string and supplies the colours that painting code
 * asks for. style() is the way in for widgets: it fetches the text from landingSheet and sets it
 * on the widget. The colour functions take no part in that path; they keep no state and build a
 * QColor on each call. The two halves still share one amber, written here as hex text, as rgba
 * text and as numbers, so a change of hue has to reach every spelling.
 */
#include "landing_look.h"

#include <QWidget>

namespace tavora::landing::landinglook {

namespace {

// Has to match amber(): F5, 9E, 0B in hex is 245, 158, 11. The back button's hover rule and the
// prompt button repeat the hex text, while the disabled amber button and the web card repeat the
// decimal triple.
constexpr auto kLandingAmberCss = "#F59E0B";

// The disabled rule changes only the background and the text colour; radius, font and padding
// still come from the general QPushButton rule.
QString landingAmberButtonCss()
{
    return QStringLiteral(
               "QPushButton { background: %1; color: #1F1303; border: none; border-radius: 12px;"
               " font-size: 14px; font-weight: 700; padding: 10px; }"
               "QPushButton:disabled { background: rgba(245,158,11,0.28); color: "
               "rgba(255,255,255,0.5); }")
        .arg(QLatin1String(kLandingAmberCss));
}

// The switch has no default, so a compiler that checks enum switches can point out a new Sheet
// value that has no case yet.
QString landingSheet(Sheet sheet)
{
    switch (sheet) {
    // The child selectors reach the viewport directly inside the scroll area and the content
    // widget inside that, since either one could paint a ground of its own.
    case Sheet::transparentScroll:
        return QStringLiteral(
            "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    // Declarations without a selector apply to the widget and also to its children, as they do in
    // the other text sheets.
    case Sheet::eyebrow:
        return QStringLiteral("color: %1; font-size: 12px; font-weight: 700; letter-spacing: 3px;")
            .arg(QLatin1String(kLandingAmberCss));
    case Sheet::headline:
        return QStringLiteral("color: white; font-size: 44px; font-weight: 800;");
    case Sheet::lead:
        return QStringLiteral("color: rgba(255,255,255,0.62); font-size: 16px;");
    case Sheet::footnote:
        return QStringLiteral("color: rgba(255,255,255,0.45); font-size: 13px;");
    case Sheet::backButton:
        return QStringLiteral(
            "QPushButton { color: white; background: transparent; border: none; font-size: 14px;"
            " font-weight: 600; padding: 8px 10px; } QPushButton:hover { color: #F59E0B; }");
    case Sheet::iconTile:
        return QStringLiteral("background: rgba(255,255,255,0.08); border-radius: 12px;");
    case Sheet::platformBadge:
        return QStringLiteral("background: %1; color: #1F1303; font-size: 10px; font-weight: 800;"
                              " letter-spacing: 1px; border-radius: 9px; padding: 3px 8px;")
            .arg(QLatin1String(kLandingAmberCss));
    case Sheet::cardTitle:
        return QStringLiteral("color: white; font-size: 20px; font-weight: 700;");
    case Sheet::cardSubtitle:
        return QStringLiteral("color: rgba(255,255,255,0.55); font-size: 13px;");
    case Sheet::amberButton:
        return landingAmberButtonCss();
    // The id selector matches by object name: without the name "downloadWebCard" the rule has no
    // effect, and with it the fill and border stay off the labels inside.
    case Sheet::webCard:
        return QStringLiteral("#downloadWebCard { background: rgba(245,158,11,0.08); "
                              "border: 1px solid rgba(245,158,11,0.25);"
                              " border-radius: 18px; }");
    case Sheet::webCardText:
        return QStringLiteral(
            "color: white; font-size: 14px; background: transparent; border: none;");
    // %1 stands twice in the text, and a single arg() call fills both places, so the text and the
    // border get the same amber.
    case Sheet::webButton:
        return QStringLiteral("QPushButton { color: %1; background: transparent; border: "
                              "1px solid %1; border-radius: 12px;"
                              " font-size: 14px; font-weight: 600; padding: 8px 14px; }")
            .arg(QLatin1String(kLandingAmberCss));
    case Sheet::promptBanner:
        return QStringLiteral("#downloadPromptBanner { background: #151923; border-radius: 18px;"
                              " border: 1px solid rgba(255,255,255,0.08); }");
    case Sheet::promptTitle:
        return QStringLiteral("color: white; font-size: 15px; font-weight: 700;");
    case Sheet::promptLine:
        return QStringLiteral("color: rgba(255,255,255,0.6); font-size: 12px;");
    case Sheet::promptButton:
        return QStringLiteral(
            "QPushButton { background: #F59E0B; color: #1F1303; border: none; border-radius: 12px;"
            " font-weight: 700; padding: 8px 14px; }");
    // Alpha is on the 0 to 255 scale in the two top bar sheets, so 184 is about 0.72, where the
    // other sheets write a fraction.
    case Sheet::topBarText:
        return QStringLiteral(
            "QPushButton { color: rgba(255,255,255,184); font-size: 14px; font-weight: 500;"
            " border: none; padding: 6px 10px; background: transparent; }"
            "QPushButton:hover { color: white; }");
    case Sheet::topBarClose:
        return QStringLiteral("QPushButton { background: rgba(255,255,255,26); "
                              "border: 1px solid rgba(255,255,255,38);"
                              " border-radius: 19px; }");
    }
    // Reached only by a value outside the enum; setting the empty string leaves the widget without
    // a sheet of its own.
    return {};
}

} // namespace

QColor amber()
{
    return QColor(0xF5, 0x9E, 0x0B);
}

QColor amberLight()
{
    return QColor(0xFF, 0xD0, 0x60);
}

QColor onDark()
{
    return Qt::white;
}

QColor downloadBackground()
{
    return QColor(0x0B, 0x0D, 0x14);
}

QColor rose()
{
    return QColor(0xF4, 0x3F, 0x5E);
}

QColor violet()
{
    return QColor(0x8B, 0x5C, 0xF6);
}

QColor emerald()
{
    return QColor(0x10, 0xB9, 0x81);
}

QColor sky()
{
    return QColor(0x38, 0xBD, 0xF8);
}

// Alpha is out of 255: the highlighted card is about 8 % white, a plain one about 4 %.
QColor cardFill(bool highlighted)
{
    return highlighted ? QColor(255, 255, 255, 20) : QColor(255, 255, 255, 10);
}

// The highlighted edge is fully opaque amber, the plain one white at about 10 %.
QColor cardEdge(bool highlighted)
{
    return highlighted ? amber() : QColor(255, 255, 255, 26);
}

QColor sceneGround()
{
    return Qt::black;
}

// The four scene text colours are one white that differs only in alpha: 200, 235, 168 and 140 of
// 255, or about 78, 92, 66 and 55 %.
QColor sceneEyebrow()
{
    return QColor(255, 255, 255, 200);
}

QColor sceneTitle()
{
    return QColor(255, 255, 255, 235);
}

QColor sceneBody()
{
    return QColor(255, 255, 255, 168);
}

QColor sceneNote()
{
    return QColor(255, 255, 255, 140);
}

QColor amberPillInk()
{
    return QColor(0x3B, 0x21, 0x06);
}

// The cast truncates: 0.67 * 255 is 170.85, which gives an alpha of 170.
QColor finalVeil()
{
    return QColor(0, 0, 0, int(0.67 * 255));
}

QColor productShadeTop()
{
    return QColor(6, 8, 16, 200);
}

QColor productShadeBottom()
{
    return QColor(0, 0, 0, 240);
}

// Black at zero alpha, so a blend from here to storyShadeBottom changes only in opacity and not in
// hue.
QColor storyShadeClear()
{
    return QColor(0, 0, 0, 0);
}

QColor storyShadeBottom()
{
    return QColor(0, 0, 0, 225);
}

QColor storyShadeLeft()
{
    return QColor(0, 0, 0, 170);
}

// Replaces whatever sheet the widget had, so two Sheet values can't be combined on one widget. The
// widget must not be null.
void style(QWidget* widget, Sheet sheet)
{
    widget->setStyleSheet(landingSheet(sheet));
}

} // namespace tavora::landing::landinglook
