/*
 * Keeps the colours and style sheets of the auth screens in one place. Widgets get their look in
 * two ways: the style functions set a finished sheet on them, while the colour functions return
 * values for code that needs a QColor instead of a sheet. The functions hold no state, so they can
 * be called in any order, but each style call replaces the widget's previous sheet as a whole.
 * Some colours appear both as sheet text and as QColor numbers, and those pairs must be changed
 * together.
 */
#include "auth_look.h"

#include <QWidget>

namespace tavora::auth::authlook {

namespace {

// Shared by several sheets below, so a change here recolours them together; the blue is also what
// deleteAccent() returns.
constexpr auto kDeleteNavy = "#1E2742";
constexpr auto kDeleteBlue = "#3A6DFF";
constexpr auto kDeleteBody = "color: #4A5468; font-size: 14px;";

// Maps each look to its sheet text. Alpha in rgba() runs from 0 to 255, so 190 is about 75%
// opaque. Sheets without a selector also reach the widget's children, while those with one touch
// only the widgets it matches.
QString authSheet(Sheet sheet)
{
    switch (sheet) {
    case Sheet::pageTitle:
        return QStringLiteral("color: white; font-size: 26px; font-weight: 700;");
    case Sheet::panelTitle:
        return QStringLiteral("color: white; font-size: 28px; font-weight: 700;");
    case Sheet::subtitle:
        return QStringLiteral("color: rgba(255,255,255,190); font-size: 14px;");
    case Sheet::brandName:
        return QStringLiteral(
            "color: white; font-size: 22px; font-weight: 700; letter-spacing: 0.6px;");
    case Sheet::skipButton:
        return QStringLiteral("QPushButton { color: rgba(255,255,255,180); background:"
                              " transparent; border: none; font-size: 14px; }");
    case Sheet::textButton:
        return QStringLiteral(
            "QPushButton { color: rgba(255,255,255,220); background: transparent; border: none;"
            " font-size: 13px; padding: 4px; } QPushButton:disabled { color: "
            "rgba(255,255,255,90); }");
    case Sheet::cancelButton:
        return QStringLiteral(
            "QPushButton { color: rgba(255,255,255,200); background: transparent; border: none;"
            " font-size: 13px; padding: 6px; } QPushButton:disabled { color: "
            "rgba(255,255,255,90); }");
    case Sheet::recoveryError:
        return QStringLiteral("color: #FF8A80; font-size: 13px;");
    case Sheet::dividerLine:
        return QStringLiteral("background: rgba(255,255,255,60);");
    case Sheet::dividerLabel:
        return QStringLiteral("color: rgba(255,255,255,170); font-size: 12px;");
    case Sheet::legalNotice:
        return QStringLiteral("color: rgba(255,255,255,170); font-size: 11px;");
    case Sheet::fieldLabel:
        return QStringLiteral("color: rgba(255,255,255,190); font-size: 12px;");
    // The password character is given as a decimal code point: 8226 is 0x2022, the bullet.
    case Sheet::fieldEdit:
        return QStringLiteral(
            "QLineEdit { color: white; background: rgba(255,255,255,26); border: 1px solid "
            "rgba(255,255,255,60); border-radius: 14px; padding: 0 14px; font-size: 15px;"
            " lineedit-password-character: 8226; }"
            "QLineEdit:focus { border: 1px solid rgba(255,255,255,150); }");
    // Qt names a scroll area's viewport qt_scrollarea_viewport; the content widget must be named
    // glassScrollContent, or it isn't matched and may paint its own background. The handle is 10 -
    // 2 - 2 = 6 px wide, so a 3 px radius rounds its ends fully. Zero-height line controls remove
    // the arrow buttons.
    case Sheet::glassScroll:
        return QStringLiteral(
            "QScrollArea, QWidget#qt_scrollarea_viewport, QWidget#glassScrollContent"
            " { background: transparent; }"
            "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 0 2px 0; }"
            "QScrollBar::handle:vertical { background: rgba(255,255,255,64); border-radius: 3px;"
            " min-height: 40px; margin: 0 2px; }"
            "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed"
            " { background: rgba(255,255,255,128); }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
            " { background: transparent; }");
    case Sheet::deleteBack:
        return QStringLiteral("QPushButton { color: %1; border: none; font-size: 14px;"
                              " text-align: left; padding: 0; }")
            .arg(QLatin1String(kDeleteBlue));
    case Sheet::deleteBrand:
        return QStringLiteral("color: %1; font-size: 28px; font-weight: 800;")
            .arg(QLatin1String(kDeleteNavy));
    case Sheet::deleteTitle:
        return QStringLiteral("color: %1; font-size: 26px; font-weight: 700;")
            .arg(QLatin1String(kDeleteNavy));
    case Sheet::deleteLead:
        return QStringLiteral("color: #4A5468; font-size: 15px;");
    case Sheet::deleteStepBadge:
        return QStringLiteral("background: %1; color: white; border-radius: 16px;"
                              " font-weight: 700; font-size: 14px;")
            .arg(QLatin1String(kDeleteBlue));
    case Sheet::deleteStepTitle:
        return QStringLiteral("color: %1; font-weight: 700; font-size: 16px;")
            .arg(QLatin1String(kDeleteNavy));
    case Sheet::deleteBody:
        return QLatin1String(kDeleteBody);
    case Sheet::deleteHeading:
        return QStringLiteral("color: %1; font-weight: 700; font-size: 17px;")
            .arg(QLatin1String(kDeleteNavy));
    // Matches by object name, so the card widget must be called deletedDataCard. The selector also
    // keeps the border and white fill off the card's children.
    case Sheet::deleteCard:
        return QStringLiteral("#deletedDataCard { background: white; border: 1px solid"
                              " #DDE3F0; border-radius: 16px; }");
    }
    // Reached only by a value outside the cases above; an empty sheet leaves the widget without
    // styling of its own. With no default in the switch, compilers can warn when a new look has no
    // case.
    return {};
}

} // namespace

// Don't combine two looks by calling this twice on one widget: the second sheet replaces the
// first.
void style(QWidget* widget, Sheet sheet)
{
    widget->setStyleSheet(authSheet(sheet));
}

// The radius is in pixels and goes into the sheet as it is: 14 gives "border-radius: 14px". The
// disabled rule changes only the fill, to white at 200 of 255, so the label stays black.
void styleBusyButton(QWidget* button, int radius)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border:"
                                         " none; border-radius: %1px; font-size: 16px;"
                                         " font-weight: 700; }"
                                         "QPushButton:disabled { background: rgba(255,255,255,"
                                         "200); }")
                              .arg(radius));
}

QColor busyRing()
{
    return Qt::black;
}

// The primary look has a white fill and so needs dark ink; the other looks are see-through and
// take white.
QColor loginButtonInk(ButtonLook look)
{
    return look == ButtonLook::primary ? QColor(0x0B, 0x16, 0x3A) : QColor(Qt::white);
}

// Three outcomes: primary is solid white without a border, outlined is transparent with a 1 px
// line, and any other look keeps the defaults, a faint white fill without a border.
void styleLoginButton(QWidget* button, ButtonLook look)
{
    const bool primary = look == ButtonLook::primary;
    QString background = QStringLiteral("rgba(255,255,255,28)");
    QString border = QStringLiteral("none");
    if (primary)
        background = QStringLiteral("white");
    if (look == ButtonLook::outlined) {
        background = QStringLiteral("transparent");
        border = QStringLiteral("1px solid rgba(255,255,255,120)");
    }
    // The disabled label repeats the ink as a decimal triple because rgba() needs separate
    // numbers: 11,22,58 is 0x0B,0x16,0x3A from loginButtonInk(). Change both together. All four
    // values go in through one arg() call, so none is searched for placeholders itself.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: %2; border-radius: 16px;"
                       " color: %3; font-size: 15px; font-weight: 600; }"
                       "QPushButton:disabled { color: rgba(%4,110); }")
            .arg(background, border, loginButtonInk(look).name(),
                 primary ? QStringLiteral("11,22,58") : QStringLiteral("255,255,255")));
}

void styleNoticeText(QWidget* label, int textSize)
{
    label->setStyleSheet(QStringLiteral("color: white; font-size: %1px;").arg(textSize));
}

QColor noticeAccent(bool error)
{
    return error ? QColor(0xEF, 0x44, 0x44) : QColor(0x69, 0xF0, 0xAE);
}

// An error uses one red for both accent and fill; otherwise the fill is a darker green than the
// accent, (46,125,50) against (105,240,174).
QColor noticeFill(bool error)
{
    return error ? noticeAccent(true) : QColor(0x2E, 0x7D, 0x32);
}

QColor deletePageBackground()
{
    return QColor(0xF4, 0xF7, 0xFF);
}

// Parsed from the same constant the sheets use, so anything painted with it matches the back
// button's text and the step badges.
QColor deleteAccent()
{
    return QColor(QLatin1String(kDeleteBlue));
}

QColor emailDialogGround()
{
    // Opaque: without a blur, any light behind the card shows its buttons' labels through it.
    return QColor(0x14, 0x22, 0x52);
}

// The same value as the primary button's ink, but written separately, so changing one leaves the
// other as it was.
QColor backdropTop()
{
    return QColor(0x0B, 0x16, 0x3A);
}

QColor backdropMiddle()
{
    return QColor(0x13, 0x2A, 0x6B);
}

QColor backdropBottom()
{
    return QColor(0x07, 0x0E, 0x26);
}

// The three glows are translucent, unlike the backdrop colours above, and grow fainter in order:
// alpha 120, 100 and 70 of 255, or about 47%, 39% and 27%.
QColor backdropBlueGlow()
{
    return QColor(0x4F, 0x8C, 0xFF, 120);
}

QColor backdropVioletGlow()
{
    return QColor(0x9B, 0x5C, 0xFF, 100);
}

QColor backdropTealGlow()
{
    return QColor(0x2E, 0xD3, 0xC6, 70);
}

QColor onGlass()
{
    return Qt::white;
}

} // namespace tavora::auth::authlook
