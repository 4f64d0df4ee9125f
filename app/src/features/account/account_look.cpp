/*
 * Turns the account screens' colour roles and style parts into QColor values and Qt style sheet
 * text. style() looks a Sheet up in a fixed table, while the other style functions build their
 * sheet from a size, a tone or a flag. No state is kept here, so a widget changes its look only
 * when it is styled again. Setting a sheet replaces the widget's former one, so two of these calls
 * on one widget do not add up.
 */
#include "account_look.h"

#include <QWidget>

namespace tavora::account::accountlook {

// Several of these colours are repeated as text in the sheets below, here as #0F172A and rgba(15,
// 23, 42, ...). Change both together, or labels and icons drift apart.
QColor ink()
{
    return QColor(0xFF0F172A);
}

// Repeated in styleDesignOption() as #4B6FFF and, for the pale fill, as rgba(75, 111, 255, 25).
QColor accent()
{
    return QColor(0xFF4B6FFF);
}

QColor brand()
{
    return QColor(0xFF356CFF);
}

QColor signedIn()
{
    return QColor(0xFF1EB980);
}

QColor danger()
{
    return QColor(0xFFD32F2F);
}

QColor mutedIcon()
{
    return QColor(0xFF5A6885);
}

QColor unselectedMark()
{
    return QColor(0xFFCBD5E1);
}

QColor remindersOn()
{
    return QColor(0xFF4B6FE4);
}

QColor detected()
{
    return QColor(0xFF7C4DFF);
}

namespace {

// The switch has no default, which lets a compiler warn about a Sheet without a case. The return
// after it serves values outside the enum and leaves the widget unstyled.
QString accountSheet(Sheet sheet)
{
    switch (sheet) {
    case Sheet::sectionTitle:
        return QStringLiteral("color: #0F172A;");
    case Sheet::divider:
        return QStringLiteral("color: rgba(15, 23, 42, 30);");
    case Sheet::deleteButton:
        return QStringLiteral("QPushButton { color: #D32F2F; border: 1px solid "
                              "#D32F2F; border-radius: 8px; padding: 8px; "
                              "background: transparent; }");
    case Sheet::accountState:
        return QStringLiteral("font-weight: 700; color: #0F172A;");
    case Sheet::legalHeader:
        return QStringLiteral("color: #8A94A6; font-size: 11px; font-weight: 600; "
                              "letter-spacing: 1px;");
    case Sheet::legalDivider:
        return QStringLiteral("color: rgba(15, 23, 42, 25);");
    case Sheet::legalTitle:
        return QStringLiteral("font-size: 20px; font-weight: 600;");
    case Sheet::legalEntryName:
        return QStringLiteral("font-size: 15px; color: #0F172A;");
    case Sheet::legalEntrySubtitle:
        return QStringLiteral("font-size: 12px; color: #6B7280;");
    case Sheet::settingsSection:
    case Sheet::schoolHeading:
        return QStringLiteral("font-weight: bold; font-size: 14px;");
    case Sheet::settingsCaption:
    case Sheet::schoolCaption:
        return QStringLiteral("color: #6B7280;");
    case Sheet::emailError:
        return QStringLiteral("color: #D32F2F;");
    case Sheet::emailSuccess:
        return QStringLiteral("color: #1E8E5A;");
    case Sheet::storedEmail:
        return QStringLiteral("QLineEdit { padding-right: 30px; }");
    // The empty sheet takes back the padding that storedEmail gave the same field.
    case Sheet::plainEmail:
        return {};
    case Sheet::schoolGuidance:
        return QStringLiteral("color: #6B7280; font-size: 12px;");
    case Sheet::detectedBanner:
        // An object name selector keeps the background and radius off the child widgets, but the
        // widget must carry exactly this name or nothing is drawn.
        return QStringLiteral(
            "#detectedSchoolBanner { background: rgba(124, 77, 255, 22); border-radius: 10px; }");
    case Sheet::suggestions:
        return QStringLiteral(
            "#schoolSuggestions { border: 1px solid #DDE3EE; border-radius: 10px; }");
    case Sheet::suggestion:
        return QStringLiteral("text-align: left; padding: 8px;");
    case Sheet::currentSchoolChip:
        return QStringLiteral(
            "#currentSchoolChip { background: rgba(53, 108, 255, 25); border-radius: 10px; }");
    case Sheet::selectedSchoolChip:
        return QStringLiteral(
            "#selectedSchoolChip { background: rgba(30, 185, 128, 30); border-radius: 10px; }");
    }
    return {};
}

} // namespace

void style(QWidget* widget, Sheet sheet)
{
    widget->setStyleSheet(accountSheet(sheet));
}

void styleMutedText(QWidget* label, int pixelSize)
{
    label->setStyleSheet(
        QStringLiteral("color: rgba(15, 23, 42, 160); font-size: %1px;").arg(pixelSize));
}

void styleAvatar(QWidget* avatar, const QColor& tone)
{
    // The radius of 22 makes a circle of a 44 pixel square avatar. The signed-in tone gives
    // rgba(30, 185, 128, 38), a tint of about 15 percent behind the icon.
    avatar->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 38); border-radius: 22px;")
                              .arg(tone.red())
                              .arg(tone.green())
                              .arg(tone.blue()));
}

// Takes effect only on a widget with the object name "profileLayer", since both sheets select by
// it.
void styleProfileLayer(QWidget* layer, bool flat)
{
    layer->setStyleSheet(
        flat ? QStringLiteral("#profileLayer { background: white; border: 1px solid #D4D1CB; "
                              "border-radius: 3px; }")
             : QStringLiteral("#profileLayer { background: qlineargradient(x1:0, y1:0, x2:1, "
                              "y2:1, stop:0 #F7F9FF, stop:1 #E7EBFF); border: 1px solid white; "
                              "border-radius: 32px; }"));
}

void styleDesignOption(QWidget* button, bool selected)
{
    // The fixed text colour keeps the title readable on either background; selection changes only
    // the border and the fill.
    button->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 10px; border-radius: 12px; "
                       "border: 1px solid %1; background: %2; color: #0F172A; }")
            .arg(selected ? QStringLiteral("#4B6FFF") : QStringLiteral("rgba(15,23,42,30)"),
                 selected ? QStringLiteral("rgba(75, 111, 255, 25)")
                          : QStringLiteral("rgba(255, 255, 255, 150)")));
}

} // namespace tavora::account::accountlook
